#pragma once

#include <cstdint>
#include <vector>

#include "market/cache_records.h"
#include "market/stkptr.h"

// One alarm of the alarm file: the instrument key, then the trigger flags (0: not triggered).
#pragma pack(push, 1)
struct AlarmData {
    uint8_t market;
    uint8_t cls;
    uint16_t index;
    uint32_t triggerFlags;
    uint8_t rest[56];
};
#pragma pack(pop)
static_assert(sizeof(AlarmData) == 64);

// The alarm engine, created once by the main window. Not built yet: it holds no alarms, checks
// nothing and triggers nothing; the main window's list of services still to come names it.
class TAlarm {
public:
    TAlarm() = default;
    TAlarm(const TAlarm&) = delete;
    TAlarm& operator=(const TAlarm&) = delete;

    // Reads / writes the alarm file ALARM.SET.
    bool Load();
    bool Save() const;
    // Tests one instrument's new quote against its alarms (every quote update while alarms are on).
    void CheckQuote(STKPTR stock, const REALREC* quote);
    // Clears the triggered state of every alarm (the daily reset).
    void ClearTriggered();

    const std::vector<AlarmData>& Alarms() const { return m_alarms; }

private:
    std::vector<AlarmData> m_alarms;
};
