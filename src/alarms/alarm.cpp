#include "alarms/alarm.h"

bool TAlarm::Load() { return false; }

bool TAlarm::Save() const { return false; }

void TAlarm::CheckQuote(STKPTR, const REALREC*) {}

void TAlarm::ClearTriggered()
{
    for (AlarmData& a : m_alarms)
        a.triggerFlags = 0;
}
