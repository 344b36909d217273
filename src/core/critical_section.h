#pragma once

#include <cstdint>
#include <mutex>

// A recursive lock: the thread that holds it may enter it again; it is free
// once every Enter has been matched by a Leave.
class ECriticalSection {
public:
    ECriticalSection() = default;
    ECriticalSection(const ECriticalSection&) = delete;
    ECriticalSection& operator=(const ECriticalSection&) = delete;

    // 1 after entering, 0 when entering failed (the section is then not held).
    int Enter()
    {
        try {
            m_mutex.lock();
            return 1;
        } catch (...) {
            return 0;
        }
    }
    // True when the section was free (or already held by this thread) and is now entered.
    bool TryEnter() { return m_mutex.try_lock(); }
    void Leave() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

// Scoped guard: enters the section on construction and leaves it on
// destruction, only when entering succeeded.
class EAutoLock {
public:
    explicit EAutoLock(ECriticalSection* section) : section(section)
    {
        locked = section ? section->Enter() : 0;
    }
    ~EAutoLock()
    {
        if (locked == 1)
            section->Leave();
    }
    EAutoLock(const EAutoLock&) = delete;
    EAutoLock& operator=(const EAutoLock&) = delete;

    int32_t locked = 0;
    ECriticalSection* section = nullptr;
};
