/*
 * Reports a change of UTC+8 calendar day between successive server clocks.
 */
#include "shell/midnight_reset.h"

bool TMidnightReset::Advance(uint32_t serverMinutes)
{
    const uint32_t day = CalendarDay(serverMinutes);
    const bool changed = m_known && day != m_day;
    m_day = day;
    m_known = true;
    return changed;
}
