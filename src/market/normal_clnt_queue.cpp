/*
 * Keeps requests in a circular array and moves them through two stretches: in flight from m_head
 * to m_sent, then waiting from m_sent to m_tail. Enqueue stores a request and calls Pump, which
 * hands waiting ones to the sender in order until two are in flight. Complete finishes the oldest
 * one when a reply fits it, and CheckTimeouts gives up on those unanswered too long; both then
 * call Pump to use the freed place. A slot finished behind an unanswered one keeps its place with
 * type 0 until DropFinishedHead passes it.
 */
#include "market/normal_clnt_queue.h"

#include <cstring>

#include "platform/tick.h"
#include "core/mem_alloc.h"
#include "market/wire_frame.h"
#include "market/wire_request.h"

TRequestQueue::~TRequestQueue()
{
    Clear();
}

bool TRequestQueue::IsQueuedType(uint8_t type)
{
    switch (type) {
    case 3: case 6: case 7: case 8: case 9: case 10: case 11: case 13: case 14: case 16: case 22:
    case 23: case 25: case 26: case 27: case 28: case 29: case 32: case 33: case 35: case 36:
        return true;
    default:
        return false;
    }
}

void TRequestQueue::FreeList(REQUEST& r)
{
    MemFree(r.keys);
    r.keys = nullptr;
    r.keyCount = 0;
}

void TRequestQueue::Clear()
{
    // Every slot is visited, since waiting requests still own their key lists.
    for (REQUEST& r : m_slots) {
        FreeList(r);
        r.type = 0;
    }
    m_head = m_sent = m_tail = 0;
    m_count = 0;
}

const REQUEST* TRequestQueue::Head() const
{
    for (uint8_t i = m_head; i != m_sent; ++i)
        if (m_slots[i].type != 0)
            return &m_slots[i];
    return nullptr;
}

void TRequestQueue::DropFinishedHead()
{
    while (m_head != m_sent && m_slots[m_head].type == 0) {
        ++m_head;
        --m_count;
    }
}

void TRequestQueue::DropTimedOut()
{
    const DWORD now = GetTickCount();
    for (uint8_t i = m_head; i != m_sent; ++i) {
        REQUEST& r = m_slots[i];
        // The unsigned difference survives the wrap of the tick count: sent at 0xFFFFFF00 and
        // checked at 0x100 gives 512 ms.
        if (r.type != 0 && DWORD(now - r.sentAt) > kTimeoutMs) {
            m_recentTimedOut[m_timedOut % kRecentTimedOut] = wire::ReplyCodeForType(r.type);
            FreeList(r);
            r.type = 0;
            ++m_timedOut;
        }
    }
    DropFinishedHead();
}

bool TRequestQueue::Expects(uint8_t replyCode) const
{
    // Unused entries of m_recentTimedOut are 0, so a code of 0 would match them.
    if (replyCode == 0)
        return false;
    for (uint8_t i = m_head; i != m_sent; ++i)
        if (m_slots[i].type != 0 && wire::ReplyCodeForType(m_slots[i].type) == replyCode)
            return true;
    for (const uint8_t code : m_recentTimedOut)
        if (code == replyCode)
            return true;
    return false;
}

bool TRequestQueue::Enqueue(const REQUEST& request)
{
    REQUEST r = request;
    if (!IsQueuedType(r.type)) {
        FreeList(r);
        return false;
    }
    DropFinishedHead();
    // Runs before the capacity test, so that expired requests can make room.
    DropTimedOut();
    if (m_count >= kSlots) {
        FreeList(r);
        return false;
    }
    r.code[sizeof r.code - 1] = 0;
    r.text[sizeof r.text - 1] = 0;
    r.sentAt = 0;
    m_slots[m_tail] = r;
    ++m_tail;
    ++m_count;
    Pump();
    return true;
}

void TRequestQueue::Pump()
{
    // A send failure closes the connection, which clears the queue from inside SendQueued.
    if (m_pumping || !m_sender)
        return;
    m_pumping = true;
    while (m_sent != m_tail && InFlight() < kMaxInFlight) {
        REQUEST& r = m_slots[m_sent];
        // Stamped anew at each try, so waiting for buffer room does not count towards the timeout.
        r.sentAt = GetTickCount();
        const int sent = r.type != 0 ? m_sender->SendQueued(r) : 0;
        if (sent < 0) {
            // Reset before the callback, so that an Enqueue made from it can pump.
            m_pumping = false;
            m_sender->OnSendFailed();
            return;
        }
        if (sent == IRequestSender::kNoRoom)
            break;  // stays the next to send; Pump runs again when the buffer drains
        // The wire copy is made: the lists of types 25 and 28 are not needed any more.
        FreeList(r);
        if (sent == 0)
            r.type = 0;
        ++m_sent;
        DropFinishedHead();
    }
    m_pumping = false;
}

bool TRequestQueue::Matches(const REQUEST& r, uint8_t replyCode, const REPLYID& id)
{
    // A code-2 reply echoes the message code of the request it answers (the same number as the
    // request's own reply code), 0 when it does not know.
    if (replyCode == wire::kCodeError)
        return id.requestCode == 0 || id.requestCode == wire::ReplyCodeForType(r.type);
    if (replyCode != wire::ReplyCodeForType(r.type))
        return false;
    if (id.hasInstrument) {
        if (id.market != uint8_t(r.market))
            return false;
        if (std::strncmp(id.code, r.code, 8) != 0)
            return false;
    }
    if (id.hasKind && id.kind != uint8_t(r.option))
        return false;
    if (id.hasItem && id.item != r.arg1)
        return false;
    return true;
}

bool TRequestQueue::Complete(uint8_t replyCode, const REPLYID& id)
{
    DropFinishedHead();
    if (m_head == m_sent)
        return false;
    REQUEST& r = m_slots[m_head];
    if (!Matches(r, replyCode, id))
        return false;
    // Copied and taken out of the ring before the callback, which may enqueue and so reuse the
    // slot. The copy carries no key list, as Pump freed it after sending.
    const REQUEST done = r;
    r.type = 0;
    ++m_head;
    --m_count;
    if (m_sender)
        m_sender->OnCompleted(done, replyCode);
    Pump();
    return true;
}

void TRequestQueue::CheckTimeouts()
{
    DropFinishedHead();
    DropTimedOut();
    Pump();
}
