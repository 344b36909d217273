#pragma once

#include <cstdint>

#include "platform/win_types.h"

// One queued request of the request/reply client.
struct REQUEST {
    uint8_t type;        // request type (0 = finished slot)
    uint32_t option;
    uint16_t market;
    uint16_t index;      // instrument index (0xFFFF none): the reference posted with 2624
    char code[12];       // instrument code, GBK, NUL-terminated
    uint32_t arg1;
    uint32_t arg2;
    uint32_t arg3;
    char text[80];
    uint32_t tag;        // the caller's tag (request id of the chart data agents; a ranking's sequence)
    HWND replyTarget;    // type 25: the window that gets the ranking (0: the main window)
    uint8_t* keys;       // types 25 and 28: owned list of three-byte keys (MemAlloc)
    uint16_t keyCount;
    DWORD sentAt;        // tick count when sent
};

// What a reply names of the request it answers, read from the reply body. A field that the reply
// does not carry is left unset and matches anything.
struct REPLYID {
    bool hasInstrument = false;
    uint8_t market = 0;
    char code[9] = {};
    bool hasKind = false;
    uint8_t kind = 0;        // bar file kind of a code-12 reply
    uint8_t requestCode = 0; // code 2: the message code of the request answered, 0 unknown
    bool hasItem = false;
    uint32_t item = 0;       // news text: its item number; notes list: its number (the request's arg1)
};

// The queue side of the client: builds and sends one request, and hears of finished ones.
class IRequestSender {
public:
    virtual ~IRequestSender() = default;
    static constexpr int kSent = 1;
    static constexpr int kNothingToSend = 0;  // the slot is finished
    static constexpr int kNoRoom = 2;         // the send buffer is full: try again after FD_WRITE
    static constexpr int kFailed = -1;        // the connection failed
    virtual int SendQueued(REQUEST& request) = 0;
    virtual void OnSendFailed() = 0;
    // A request was answered (code 2 or its own reply code) and left the queue.
    virtual void OnCompleted(const REQUEST& request, uint8_t replyCode) = 0;
};

// The ring of 256 requests: head (oldest unanswered), sent (next to send), tail (next free), all
// 8-bit and wrapping. At most 2 requests are in flight; an unanswered one is dropped 20 000 ms
// after it was sent (checked on Enqueue and on the client's timer). A dropped or refused request
// frees its key list.
class TRequestQueue {
public:
    static constexpr int kSlots = 256;
    static constexpr int kMaxInFlight = 2;
    static constexpr DWORD kTimeoutMs = 20000;

    explicit TRequestQueue(IRequestSender* sender) : m_sender(sender) {}
    ~TRequestQueue();
    TRequestQueue(const TRequestQueue&) = delete;
    TRequestQueue& operator=(const TRequestQueue&) = delete;

    // Takes ownership of request.keys. False when the type is not queued or the queue is full
    // (the list is freed then).
    bool Enqueue(const REQUEST& request);
    void Pump();
    // After the last frame of a reply: finishes the head when the code is 2 or the head's reply
    // code and the reply's identity matches it. True when a request was finished.
    bool Complete(uint8_t replyCode, const REPLYID& id);
    // Drops timed-out requests, then sends what may be sent.
    void CheckTimeouts();
    // Empties the queue (connection closed).
    void Clear();

    int Count() const { return m_count; }
    int InFlight() const { return uint8_t(m_sent - m_head); }
    // The oldest request in flight, or null.
    const REQUEST* Head() const;
    int TimedOutCount() const { return m_timedOut; }
    // A reply of this code answers a request in flight, or one of the last kRecentTimedOut that
    // timed out (a late reply is still filed).
    bool Expects(uint8_t replyCode) const;
    static constexpr int kRecentTimedOut = 8;

    static bool IsQueuedType(uint8_t type);
    static bool Matches(const REQUEST& request, uint8_t replyCode, const REPLYID& id);

private:
    void DropFinishedHead();
    void DropTimedOut();
    static void FreeList(REQUEST& r);

    IRequestSender* m_sender;
    REQUEST m_slots[kSlots] = {};
    uint8_t m_head = 0;
    uint8_t m_sent = 0;
    uint8_t m_tail = 0;
    int m_count = 0;
    int m_timedOut = 0;
    uint8_t m_recentTimedOut[kRecentTimedOut] = {};  // reply codes, a ring indexed by m_timedOut
    bool m_pumping = false;
};
