#include "market/quote_queue.h"

TQuoteQueue::TQuoteQueue(size_t capacity)
    : m_records(new uint8_t[(capacity ? capacity : 1) * kRecordSize]), m_capacity(capacity ? capacity : 1)
{
}

bool TQuoteQueue::Push(const uint8_t* record)
{
    if (m_count == m_capacity)
        return false;
    size_t slot = m_head + m_count;
    if (slot >= m_capacity)
        slot -= m_capacity;
    std::memcpy(m_records.get() + slot * kRecordSize, record, kRecordSize);
    ++m_count;
    return true;
}

bool TQuoteQueue::Pop(uint8_t* out)
{
    if (m_count == 0)
        return false;
    std::memcpy(out, m_records.get() + m_head * kRecordSize, kRecordSize);
    if (++m_head == m_capacity)
        m_head = 0;
    --m_count;
    return true;
}
