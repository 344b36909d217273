#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

// A bounded first-in first-out queue of fixed-size quote-update records (48 bytes each) between the
// push client, which applies quotes to the store, and the main window's quote chain. The room is
// taken once, at construction: pushing and popping allocate nothing. GUI thread only; a record is
// copied out before the callback runs, so a callback may push or pop again.
class TQuoteQueue {
public:
    static constexpr size_t kRecordSize = 48;

    explicit TQuoteQueue(size_t capacity);

    // False (nothing stored) when the queue is full.
    bool Push(const uint8_t* record);
    // The oldest record into out (kRecordSize bytes); false when the queue is empty.
    bool Pop(uint8_t* out);
    void Clear() { m_head = m_count = 0; }

    size_t Count() const { return m_count; }
    size_t Room() const { return m_capacity - m_count; }
    size_t Capacity() const { return m_capacity; }

private:
    std::unique_ptr<uint8_t[]> m_records;
    size_t m_capacity;
    size_t m_head = 0;
    size_t m_count = 0;
};
