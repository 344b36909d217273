#include "market/real_data_clnt.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/system_time.h"
#include "platform/tick.h"
#include "core/packed_time.h"
#include "market/market_env.h"
#include "market/normal_clnt.h"
#include "market/proxy_connect.h"
#include "market/reply_handler.h"
#include "market/reply_handler_quotes.h"

TRealDataClnt::TRealDataClnt()
{
    m_lastActivity = GetTickCount();
    m_lastQuote = m_lastActivity;
}

TRealDataClnt::~TRealDataClnt()
{
    m_main = 0;
    OnClose(0);
}

bool TRealDataClnt::ConnectAndLogin()
{
    const TBlockingDeadline deadline(*this, kLoginDeadlineMs);
    Close();
    if (!Create())
        return false;
    const std::string ini = m_programPath + "server.ini";
    const std::string host = ReadProfileString("Server", "dsAddr", "", ini, 16);
    const uint16_t port = uint16_t(GetPrivateProfileInt("Server", "Port2", kDefaultPushPort, ini));
    std::string error;
    if (proxy::Connect(*this, host.c_str(), port, m_programPath, error) != 0) {
        Close();
        return false;
    }
    // '@', code 202, count 1, index 0, length 4, flag 0, body u32 4.
    uint8_t frame[wire::kHeaderSize + 4];
    wire::FrameHeader h;
    h.code = 202;
    h.length = 4;
    wire::WriteHeader(h, frame);
    wire::PutU32(frame + wire::kHeaderSize, 4);
    const int sent = Send(frame, int(sizeof frame));
    if (sent <= 13 || !AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE)) {
        Close();
        return false;
    }
    m_rx.Clear();
    m_send.Clear();
    m_slow = false;
    m_readPaused = false;
    m_lastActivity = GetTickCount();
    m_lastQuote = m_lastActivity;
    return true;
}

int TRealDataClnt::FlushSend()
{
    bool sentAny = false;
    const int result = m_send.Flush(*this, &sentAny);
    if (sentAny)
        m_lastActivity = GetTickCount();
    return result;
}

int TRealDataClnt::AppendFrame(const uint8_t* frame, size_t length)
{
    if (!m_send.Append(frame, length))
        return -1;
    return FlushSend();
}

int TRealDataClnt::SendHeartbeat()
{
    uint8_t frame[wire::kHeaderSize];
    wire::WriteHeartbeat(frame);
    m_lastActivity = GetTickCount();
    if (!IsOpen() || AppendFrame(frame, sizeof frame) < 0) {
        OnClose(0);
        return 0;
    }
    return 1;
}

// Code 100, 774 bytes: 0 market u8, 1 flag u8, 2 count u16, 4-771 256 three-byte keys (market u8,
// index u16; unused ones zero), 772-773 zero.
bool TRealDataClnt::Subscribe(const STKMS* keys, int count, uint8_t marketNumber, uint8_t flag)
{
    if (!IsOpen() || m_send.Room() < wire::kHeaderSize + kSubscribeBody)
        return false;
    if (count < 0 || !keys)
        count = 0;
    if (count > kMaxSubscribed)
        count = kMaxSubscribed;
    uint8_t frame[wire::kHeaderSize + kSubscribeBody] = {};
    wire::FrameHeader h;
    h.code = 100;
    h.length = uint16_t(kSubscribeBody);
    wire::WriteHeader(h, frame);
    uint8_t* body = frame + wire::kHeaderSize;
    body[0] = marketNumber;
    body[1] = flag;
    wire::PutU16(body + 2, uint16_t(count));
    for (int i = 0; i < count; ++i) {
        body[4 + i * 3] = keys[i].market;
        wire::PutU16(body + 5 + i * 3, keys[i].index);
    }
    m_subscribed.Clear();
    for (int i = 0; i < count; ++i)
        m_subscribed.Add(keys[i]);
    m_hasSubscription = true;
    if (AppendFrame(frame, sizeof frame) < 0) {
        OnClose(0);
        return false;
    }
    return true;
}

// The 48-byte update record waits in the queue; the main window takes its own copy when it drains
// the queue, so a handler that runs late still sees its own quote. Room for a whole frame was
// checked before the frame was taken.
void TRealDataClnt::PostUpdate(const STKPTR& key, const uint8_t* record, uint32_t changeBits)
{
    uint8_t slot[kQuoteUpdateSize] = {};
    std::memcpy(slot + 4, &key, sizeof key);
    std::memcpy(slot + 8, record + reply::kQuoteDataOffset + 16, 4);  // last price
    std::memcpy(slot + 12, record + reply::kQuoteDataOffset + 20, 4); // volume
    std::memcpy(slot + 40, &changeBits, 4);
    std::memcpy(slot + 44, record + 12, 4);                           // server time
    m_quotes.Push(slot);
    PostBatch();
}

void TRealDataClnt::PostBatch()
{
    if (m_batchPosted || m_quotes.Count() == 0 || !m_main)
        return;
    m_batchPosted = PostMessage(m_main, WM_QUOTE_UPDATE, kQuoteBatchWParam, 0);
}

TRealDataClnt::DrainClock::DrainClock()
    : start(std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch()).count())
{
}

int TRealDataClnt::DrainClock::Spent() const
{
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch()).count() - start);
}

void TRealDataClnt::AfterDrain()
{
    PostBatch();
    if (!m_readPaused || !RoomForFrame() || !IsOpen())
        return;
    m_readPaused = false;
    // Frames already received come first; then the socket, whose read turns its event back on.
    if (m_rx.Pending() > 0 && !ProcessReceived()) {
        OnClose(0);
        return;
    }
    if (!m_readPaused && IsOpen())
        ReadSocket();
}

// The quote's server time keeps the store's clock; a new minute is told to the main window as
// 2026 (2, minutes since 1970-01-01 00:00 UTC). The server clock runs on UTC + 8 hours.
void TRealDataClnt::OnServerTime(uint32_t packed)
{
    if (!IsValidPackedDateTime(packed) || packed == m_lastClock)
        return;
    m_lastClock = packed;
    market::SetServerClock(packed);
    if (int(PackedDay(packed)) > MonthLength(PackedYear(packed), PackedMonth(packed)))
        return;
    const int64_t minutes = DayNumber(packed) * 1440 + int64_t(PackedHour(packed)) * 60 + PackedMinute(packed) -
                            kServerClockOffsetMinutes;
    if (m_main)
        PostMessage(m_main, WM_QUOTE_UPDATE, kServerClockWParam, LPARAM(minutes));
}

// A slow-network notice asks for the real-time messages at most once per 45 minutes, and only
// while [PARAMETER] Networkblocked of SETTING.INI is below today (year*10000 + month*100 + day).
void TRealDataClnt::OnSlowNotice()
{
    m_slow = true;
    DWORD now = GetTickCount();
    if (now == 0)
        now = 1;
    if (m_lastSlowRequest != 0 && DWORD(now - m_lastSlowRequest) < kSlowNoticeIntervalMs)
        return;
    m_lastSlowRequest = now;
    const std::string setting = m_settingFile.empty() ? market::UserFolder() + "SETTING.INI" : m_settingFile;
    const UINT blocked = GetPrivateProfileInt("PARAMETER", "Networkblocked", 0, setting);
    SYSTEMTIME st;
    GetLocalTime(&st);
    const UINT today = UINT(st.wYear) * 10000 + UINT(st.wMonth) * 100 + st.wDay;
    if (blocked < today && m_requests)
        m_requests->RequestRealTimeMessages(3);
}

int TRealDataClnt::HandleFrame(const wire::FrameHeader& h, const uint8_t* body, size_t length)
{
    if (h.marker == wire::kSlowMarker) {
        OnSlowNotice();
        return 0;
    }
    m_slow = false;
    if (h.code != 8)
        return 0;  // heartbeat answers and other notices carry nothing for the store
    m_lastQuote = GetTickCount();
    for (size_t off = 0; off + reply::kQuoteRecordSize <= length; off += reply::kQuoteRecordSize) {
        STKPTR key;
        uint32_t changed = 0;
        if (reply::ApplyQuoteRecord(body + off, key, changed)) {
            ++m_quotesApplied;
            PostUpdate(key, body + off, changed);
        }
    }
    if (length >= reply::kQuoteRecordSize)
        OnServerTime(wire::GetU32(body + length / reply::kQuoteRecordSize * reply::kQuoteRecordSize -
                                  reply::kQuoteRecordSize + 12));
    if (!RoomForFrame()) {
        m_readPaused = true;
        return wire::FrameReceiver::kPause;
    }
    return 0;
}

bool TRealDataClnt::ProcessReceived()
{
    if (!RoomForFrame()) {
        m_readPaused = true;
        return true;
    }
    const auto status = m_rx.Process([this](const wire::FrameHeader& h, const uint8_t* body, size_t length) {
        return HandleFrame(h, body, length);
    });
    return status == wire::FrameReceiver::Status::Ok || status == wire::FrameReceiver::Status::Paused;
}

bool TRealDataClnt::Consume(const uint8_t* data, size_t length)
{
    while (length > 0) {
        while (m_readPaused || !RoomForFrame()) {
            // No main window drains here: the records are taken and dropped.
            m_quotes.Clear();
            m_batchPosted = false;
            m_readPaused = false;
            if (m_rx.Pending() > 0 && !ProcessReceived())
                return false;
        }
        const size_t n = std::min(length, m_rx.FreeSize());
        if (n == 0 || !m_rx.Append(data, n) || !ProcessReceived())
            return false;
        data += n;
        length -= n;
    }
    return true;
}

void TRealDataClnt::OnRead(int error)
{
    if (error != 0) {
        OnClose(error);
        return;
    }
    if (!m_readPaused)
        ReadSocket();
}

// At most kReadsPerEvent receives; a receive turns the read event back on, so bytes left in the
// socket come back as the next event, after the GUI's other work. Nothing is read while paused.
void TRealDataClnt::ReadSocket()
{
    for (int i = 0; i < kReadsPerEvent && !m_readPaused; ++i) {
        if (m_rx.FreeSize() == 0) {
            OnClose(0);  // cannot happen with whole frames of at most 8198 bytes
            return;
        }
        const int got = Receive(m_rx.FreeSpace(), int(m_rx.FreeSize()));
        if (got == 0 || (got == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK)) {
            OnClose(0);
            return;
        }
        if (got == SOCKET_ERROR)
            return;
        m_lastActivity = GetTickCount();
        m_rx.Commit(size_t(got));
        if (!ProcessReceived() || !IsOpen()) {
            OnClose(0);
            return;
        }
    }
}

void TRealDataClnt::OnWrite(int error)
{
    if (error != 0 || FlushSend() < 0)
        OnClose(error);
}

void TRealDataClnt::OnClose(int)
{
    const bool wasOpen = IsOpen();
    if (wasOpen)
        Close();
    m_rx.Clear();
    m_send.Clear();
    m_subscribed.Clear();
    m_hasSubscription = false;
    m_slow = false;
    m_readPaused = false;  // quotes already applied stay queued for the main window
    if (wasOpen && m_main)
        PostMessage(m_main, WM_CLIENT_CLOSED, 0, 1);
}
