#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "core/mem_alloc.h"

// EArray<T>: growable array of plain records, memory from MemAlloc.
// Elements are moved with memory copies and never constructed or destroyed one
// by one, so T must be trivially copyable. Nothing throws: a failed growth is
// reported by Add (-1) or by SetSize (count cut to the capacity).
//
// Growth: Add on a full array allocates capacity + grow step elements, then the
// grow step becomes the new capacity (n, 2n, 4n, ...). An initial size <= 0
// stands for 128.
template <class T>
class EArray {
    static_assert(std::is_trivially_copyable_v<T>, "EArray holds plain records only");

public:
    explicit EArray(int32_t initialSize = 0)
    {
        if (initialSize <= 0)
            initialSize = 128;
        m_growStep = initialSize;
        m_items = static_cast<T*>(core::MemAllocArray(initialSize, sizeof(T)));
        m_capacity = m_items ? initialSize : 0;
    }

    virtual ~EArray() { MemFree(m_items); }

    EArray(const EArray&) = delete;
    EArray& operator=(const EArray&) = delete;

    EArray(EArray&& other) noexcept
        : m_items(std::exchange(other.m_items, nullptr)),
          m_capacity(std::exchange(other.m_capacity, 0)),
          m_count(std::exchange(other.m_count, 0)),
          m_growStep(other.m_growStep)
    {
    }

    EArray& operator=(EArray&& other) noexcept
    {
        if (this != &other) {
            MemFree(m_items);
            m_items = std::exchange(other.m_items, nullptr);
            m_capacity = std::exchange(other.m_capacity, 0);
            m_count = std::exchange(other.m_count, 0);
            m_growStep = other.m_growStep;
        }
        return *this;
    }

    int32_t GetCount() const { return m_count; }
    int32_t Count() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    int32_t GetCapacity() const { return m_capacity; }
    int32_t GetGrowStep() const { return m_growStep; }

    T* GetData() { return m_items; }
    const T* GetData() const { return m_items; }
    T* Items() { return m_items; }
    const T* Items() const { return m_items; }

    // No bounds test: callers keep 0 <= i < count.
    T GetAt(int32_t i) const { return m_items[i]; }
    T& operator[](int32_t i) { return m_items[i]; }
    const T& operator[](int32_t i) const { return m_items[i]; }

    T* begin() { return m_items; }
    T* end() { return m_items + m_count; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_count; }

    // Appends a copy; the new index, or -1 when growing failed (array unchanged).
    int32_t Add(const T& item)
    {
        if (m_count == m_capacity) {
            const T copy = item;  // item may live inside the block being replaced
            const int64_t newCapacity = int64_t(m_capacity) + m_growStep;
            if (!Reallocate(newCapacity))
                return -1;
            m_growStep = m_capacity;
            std::memcpy(static_cast<void*>(m_items + m_count), &copy, sizeof(T));
        } else {
            std::memmove(static_cast<void*>(m_items + m_count), &item, sizeof(T));
        }
        return m_count++;
    }

    // Sets the count; grows first to n + grow step when n exceeds the capacity
    // (on failure n is cut to the capacity). New elements are not initialised.
    void SetSize(int32_t n)
    {
        if (n < 0)
            n = 0;
        if (n > m_capacity && !Reallocate(int64_t(n) + m_growStep))
            n = m_capacity;
        m_count = n;
    }

    // Removes n elements from index i; the tail is cut when the run reaches the end.
    void RemoveAt(int32_t i, int32_t n = 1)
    {
        if (n <= 0 || i < 0 || i >= m_count)
            return;
        if (int64_t(i) + n < m_count) {
            std::memmove(static_cast<void*>(m_items + i), m_items + i + n,
                         size_t(m_count - i - n) * sizeof(T));
            m_count -= n;
        } else {
            m_count = i;
        }
    }

    // count = 0; the block stays allocated.
    void Clear() { m_count = 0; }

    // Replaces the contents with a copy of other's; false (unchanged) when memory fails.
    bool CopyFrom(const EArray& other)
    {
        if (this == &other)
            return true;
        if (other.m_count > m_capacity && !Reallocate(int64_t(other.m_count) + m_growStep))
            return false;
        if (other.m_count > 0)
            std::memcpy(static_cast<void*>(m_items), other.m_items, size_t(other.m_count) * sizeof(T));
        m_count = other.m_count;
        return true;
    }

private:
    bool Reallocate(int64_t newCapacity)
    {
        if (newCapacity > INT32_MAX)
            return false;
        T* block = static_cast<T*>(core::MemAllocArray(newCapacity, sizeof(T)));
        if (!block)
            return false;
        if (m_count > 0)
            std::memcpy(static_cast<void*>(block), m_items, size_t(m_count) * sizeof(T));
        MemFree(m_items);
        m_items = block;
        m_capacity = static_cast<int32_t>(newCapacity);
        return true;
    }

    T* m_items = nullptr;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
    int32_t m_growStep = 128;
};
