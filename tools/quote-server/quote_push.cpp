/*
 * Turns a client's subscription into frames of quote records. Subscribe replaces the key list and
 * asks for a snapshot; Collect picks the instruments whose serial has changed, Append gathers
 * their records in m_records, and Flush packs those into a frame. Each key remembers what was last
 * sent for it, so repeated calls to Collect send only changes.
 */
#include "quote_push.h"

#include <cstring>

#include "market/wire_frame.h"
#include "market/wire_request.h"
#include "quote_live.h"

void BuildQuoteRecord(const LiveInstrument& ins, uint32_t time, int second, uint8_t* out)
{
    reply::BuildQuoteRecord(ins.market, ins.index, ins.sim->code.c_str(), time, &ins.real, out, second);
}

void BuildDayValuesRecord(const LiveInstrument& ins, uint32_t time, uint8_t* out)
{
    reply::BuildDayValuesRecord(ins.market, ins.index, ins.sim->code.c_str(), time, ins.day, out);
}

bool QuotePush::Subscribe(const uint8_t* body, size_t length)
{
    // Both checks come before m_keys is touched, so a refused request leaves the former
    // subscription in force.
    if (length != kSubscribeBody)
        return false;
    const uint16_t count = wire::GetU16(body + 2);
    if (count > kMaxKeys)
        return false;
    m_keys.clear();
    // Keys are 3 bytes from offset 4, the market and then a 16-bit index: key 2 has its market at
    // 10 and its index at 11.
    for (uint16_t i = 0; i < count; ++i)
        m_keys.push_back({body[4 + i * 3], wire::GetU16(body + 5 + i * 3), 0, false, 0});
    m_cursor = 0;
    m_snapshot = true;
    return true;
}

void QuotePush::Flush(PushCompression mode, std::vector<uint8_t>& frames)
{
    if (m_records.empty())
        return;
    // Mixed goes round by frame number: frame 0 is Zlib, 1 Lite, 2 Plain, 3 Zlib again. Empty
    // flushes return earlier and do not count.
    if (mode == PushCompression::Mixed)
        mode = m_frameCount % 3 == 0 ? PushCompression::Zlib : m_frameCount % 3 == 1 ? PushCompression::Lite
                                                                                    : PushCompression::Plain;
    ++m_frameCount;
    const std::vector<uint8_t>* body = &m_records;
    if (mode == PushCompression::Lite) {
        m_lite.Compress(m_records.data(), m_records.size(), m_packed);
        // If zlib compression fails, body still points at m_records and the frame goes out plain.
        body = &m_packed;
    } else if (mode == PushCompression::Zlib && wire::CompressZlib(m_records.data(), m_records.size(), m_packed)) {
        body = &m_packed;
    }
    // A compressed body that came out larger than the frame allows goes plain.
    if (body->size() > wire::kMaxBody)
        body = &m_records;
    wire::FrameHeader h;
    h.code = 8;
    h.length = uint16_t(body->size());
    // The flag follows the body really chosen, not the mode asked for, so it stays right after
    // either fallback to plain.
    h.flag = body == &m_records ? 0 : 1;
    const size_t at = frames.size();
    frames.resize(at + wire::kHeaderSize);
    wire::WriteHeader(h, frames.data() + at);
    frames.insert(frames.end(), body->begin(), body->end());
    m_records.clear();
}

// The returned slot must be filled before the next Append, which may flush the records or move
// their storage.
uint8_t* QuotePush::Append(PushCompression mode, std::vector<uint8_t>& frames)
{
    if (m_records.size() >= size_t(kRecordsPerFrame) * kQuoteRecordSize)
        Flush(mode, frames);
    m_records.resize(m_records.size() + kQuoteRecordSize);
    return m_records.data() + m_records.size() - kQuoteRecordSize;
}

int QuotePush::Collect(const QuoteLive& live, int budget, PushCompression mode, std::vector<uint8_t>& frames)
{
    int sent = 0;
    const size_t n = m_keys.size();
    const bool snapshot = m_snapshot;
    m_snapshot = false;
    const uint32_t now = live.Now();
    const int second = QuoteClock::SecondOfMinute(live.NowMs());
    // A snapshot ignores the budget and sends every key that has an instrument. With no keys the
    // loop is not entered, so the remainder by n is never taken with zero.
    for (size_t step = 0; step < n && (snapshot || sent < budget); ++step) {
        Key& key = m_keys[(m_cursor + step) % n];
        const LiveInstrument* ins = live.Find(key.market, key.index);
        if (!ins || (!snapshot && key.sent && key.sentSerial == ins->serial))
            continue;
        // Day values go ahead of the quote in a snapshot and once per key after the day changes.
        // They take a record slot but do not count against the budget.
        if (snapshot || key.sentDay != live.World().today) {
            BuildDayValuesRecord(*ins, now, Append(mode, frames));
            key.sentDay = live.World().today;
        }
        key.sentSerial = ins->serial;
        key.sent = true;
        BuildQuoteRecord(*ins, now, second, Append(mode, frames));
        ++sent;
        // The next call resumes after the last key sent, so early keys cannot starve later ones.
        // With 10 keys, cursor 8 and budget 3, changed keys 8, 9 and 0 are sent and the cursor
        // becomes 1.
        if (!snapshot && sent == budget)
            m_cursor = (m_cursor + step + 1) % n;
    }
    Flush(mode, frames);
    return sent;
}
