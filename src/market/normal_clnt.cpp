/*
 * Logs the client in to the quote server, fetches its start-up files and tables, then switches the
 * same socket to event-driven traffic. Before StartAsync, a method sends one frame and reads the
 * reply frames itself under a deadline. Afterwards OnRead feeds received bytes to the frame
 * receiver, whole frames go to the reply handler, and the request queue calls back through
 * SendQueued and OnCompleted. Both phases share the socket and the receive buffer, so blocking
 * reads must not run once the asynchronous phase has begun. OnClose is the common end of that
 * phase and resets the state held there.
 */
#include "market/normal_clnt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/system_time.h"
#include "core/packed_time.h"
#include "market/cache_records.h"
#include "market/market_data.h"
#include "market/market_env.h"
#include "market/market_slots.h"
#include "market/news_index.h"
#include "market/proxy_connect.h"
#include "market/reply_handler_merge.h"
#include "market/reply_handler_quotes.h"
#include "market/wire_request.h"

namespace {

constexpr const char* kTextNetInit = "网络初始化失败。";
constexpr const char* kTextNetError = "网络连接发生错误。";
constexpr const char* kTextRefusedWithoutReason = "服务器拒绝了登录，未说明原因。";
// A newer version is never installed by the program itself (no downloaded program is run).
constexpr const char* kTextNewVersion = "服务器上有新版本的客户端软件（版本 %u），请手动下载并安装。  ";

// The 32-byte file name at the start of a code-206 frame, compared without regard to ASCII case
// with name (upper-case ASCII).
bool SameFileName(const uint8_t* header, std::string_view name)
{
    return GbkCompareNoCase(wire::GetText(header, 32), name) == 0;
}

// The server clock of a log-in reply (packed date-time) as a SYSTEMTIME.
bool ClockFromPacked(uint32_t packed, SYSTEMTIME& st)
{
    // On false st is left untouched, and ConnectQuoteServer then falls back to GetSystemTime.
    if (packed == 0 || !IsValidPackedDateTime(packed))
        return false;
    // The fields not assigned below (seconds, milliseconds, day of the week) stay 0.
    st = SYSTEMTIME{};
    st.wYear = uint16_t(PackedYear(packed));
    st.wMonth = uint16_t(PackedMonth(packed));
    st.wDay = uint16_t(PackedDay(packed));
    st.wHour = uint16_t(PackedHour(packed));
    st.wMinute = uint16_t(PackedMinute(packed));
    return true;
}

}  // namespace

// The client's timer: the queue's time-outs are checked every second, so that a silent server
// never stalls the queue.
class TNormalClnt::TimerTarget final : public IMessageTarget {
public:
    explicit TimerTarget(TNormalClnt* owner) : m_owner(owner) {}
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM) override
    {
        if (msg == WM_TIMER && wParam == kTimeoutTimer)
            m_owner->CheckTimeouts();
        return 0;
    }

private:
    // Not owned. The client deletes this object in its own destructor, so the pointer stays valid
    // for the target's whole life.
    TNormalClnt* m_owner;
};

// m_queue is declared before m_reply, so the queue exists when its address is handed to the reply
// handler and is destroyed after it.
TNormalClnt::TNormalClnt() : m_queue(this), m_reply(&m_queue)
{
    m_news = NewsIndex();
    m_reply.SetNewsIndex(m_news);
}

// The order matters. With m_main 0 OnClose posts nothing to the main window; OnClose needs the
// timer window to kill the timer, so it comes before the unregistering; and the target is deleted
// only once no message can reach it.
TNormalClnt::~TNormalClnt()
{
    m_main = 0;
    m_reply.SetNotifyWindow(0);
    OnClose(0);
    if (m_timerWindow)
        UnregisterMessageTarget(m_timerWindow);
    delete m_timer;
    if (market::MarketRequests() == this)
        market::SetMarketRequests(nullptr);
}

void TNormalClnt::SetProgramPath(const std::string& path)
{
    // File names are appended directly to this path, so a non-empty one must already end in '/'.
    m_programPath = path.empty() ? std::string("./") : path;
    m_reply.SetProgramPath(m_programPath);
}

// The handler and the client must hold the same index: the handler reports how many items were
// added, while OnCompleted clears the pending flag through m_news. Null is allowed on this side,
// as OnCompleted tests it.
void TNormalClnt::SetNewsIndex(TNewsIndex* index)
{
    m_news = index;
    m_reply.SetNewsIndex(index);
}

// Null counts as empty. Longer input is cut to 15 bytes for the user and 11 for the password,
// leaving room for the NUL. The values are kept because later log-ins and password changes read
// them again.
void TNormalClnt::SetLogin(const char* user, const char* password)
{
    std::snprintf(m_user, sizeof m_user, "%s", user ? user : "");
    std::snprintf(m_password, sizeof m_password, "%s", password ? password : "");
}

std::string TNormalClnt::ServerIni() const
{
    return m_programPath + "server.ini";
}

void TNormalClnt::SetError(const char* utf8)
{
    std::snprintf(m_errorText, sizeof m_errorText, "%s", utf8);
}

// A server's error text: GBK, at most 38 bytes, cut at a character boundary and at its NUL.
void TNormalClnt::SetServerError(const uint8_t* text, size_t length)
{
    std::string_view gbk = market::FieldText(reinterpret_cast<const char*>(text), length);
    // The cut is made in GBK, before the conversion. 38 bytes hold at most 19 two-byte characters,
    // which take at most 57 bytes in UTF-8, so the result fits the 128-byte error buffer whole.
    gbk = gbk.substr(0, GbkCutLength(gbk, kErrorTextSize));
    const std::string utf8 = GbkToUtf8(gbk);
    SetError(utf8.c_str());
}

// ---- blocking exchange ----

bool TNormalClnt::SendFrameBlocking(const wire::WireRequest& request)
{
    uint8_t frame[wire::kHeaderSize + wire::kMaxRequestBody];
    const size_t n = wire::BuildRequestFrame(request, frame, sizeof frame);
    // A length of 0 means that no frame could be built; nothing is sent then.
    return n != 0 && SendAll(frame, n);
}

bool TNormalClnt::ReceiveExact(uint8_t* buffer, size_t n) { return ReceiveUpTo(buffer, n) == n; }

// Reads exactly one frame: the fixed-size header first, then as many body bytes as it announces.
// Clearing the receiver at the start is what ends the life of the previous frame's body.
bool TNormalClnt::ReceiveFrame(wire::FrameHeader& header, const uint8_t*& body, size_t& length)
{
    m_rx.Clear();
    uint8_t* buffer = m_rx.FreeSpace();
    if (!ReceiveExact(buffer, wire::kHeaderSize))
        return false;
    header = wire::ReadHeader(buffer);
    // The header must pass this test before its length is used as a receive count.
    if (!wire::IsValidHeader(header, false))
        return false;
    if (!ReceiveExact(buffer + wire::kHeaderSize, header.length))
        return false;
    body = buffer + wire::kHeaderSize;
    length = header.length;
    // Expand points body and length at the unpacked data, so callers treat compressed and plain
    // frames alike.
    if (header.IsCompressed())
        return m_rx.Expander().Expand(buffer + wire::kHeaderSize, header.length, body, length);
    return true;
}

bool TNormalClnt::ReceiveReply(const ReplyFrame& frame)
{
    // The bound ends the loop even if no frame is ever marked as the last.
    for (uint32_t frames = 0; frames <= 0xFFFF; ++frames) {
        wire::FrameHeader h;
        const uint8_t* body = nullptr;
        size_t length = 0;
        if (!ReceiveFrame(h, body, length))
            return false;
        // The callback must use or copy the body now, because the next ReceiveFrame reuses the
        // buffer. The last frame is handed over too, since its mark is tested only afterwards.
        frame(h, body, length);
        if (h.IsLast())
            break;
    }
    return true;
}

// Directly, through the configured proxy or through the relay: 0 connected, 1 target failed, 2
// proxy or relay failed, 3 authentication failed; the error text is set on a failure.
int TNormalClnt::ConnectTo(const std::string& host, uint16_t port)
{
    std::string error;
    const int r = proxy::Connect(*this, host.c_str(), port, m_programPath, error);
    if (r != 0)
        SetError(error.empty() ? kTextNetError : error.c_str());
    return r;
}

// Both stages send request 17; stage 2 adds the server record obtained in stage 1 or read from the
// cache. The reply code alone decides the outcome: 3 and 207 are success, everything else is a
// refusal.
int TNormalClnt::Login(int stage, const TDsInfo* record)
{
    wire::WireLogin login;
    std::memcpy(login.user, m_user, sizeof login.user);
    std::memcpy(login.password, m_password, sizeof login.password);
    login.networkType = uint16_t(GetPrivateProfileInt("Server", "Network", 1, ServerIni()));
    login.direct = !m_balanced;
    if (stage == 2 && record)
        login.record = record->bytes;
    wire::WireRequest request;
    request.type = 17;
    request.login = &login;
    wire::FrameHeader h;
    const uint8_t* body = nullptr;
    size_t length = 0;
    if (!SendFrameBlocking(request) || !ReceiveFrame(h, body, length)) {
        SetError(kTextNetError);
        return 1;
    }
    switch (h.code) {
    case wire::kCodeError:
        // The server's text starts at byte 3 of an error body, so a body of three bytes or fewer
        // carries no text and gets the fixed message.
        if (length > 3)
            SetServerError(body + 3, length - 3);
        else
            SetError(kTextRefusedWithoutReason);
        return 2;
    case 3:
        if (stage == 1 && length >= TDsInfo::kSize)
            std::memcpy(m_record.bytes, body, TDsInfo::kSize);
        // The record may be followed by the server clock (u32 packed date-time).
        m_loginClock = length >= TDsInfo::kSize + 4 ? wire::GetU32(body + TDsInfo::kSize) : 0;
        return 0;
    case 207:
        // 0 stands for no clock, which ClockFromPacked rejects.
        m_loginClock = length >= 4 ? wire::GetU32(body) : 0;
        return 0;
    default:
        std::snprintf(m_errorText, sizeof m_errorText, "服务器的登录应答无法识别（应答代码 %u）。", unsigned(h.code));
        return 2;
    }
}

int TNormalClnt::ConnectQuoteServer(HWND notifyWindow, bool useCachedRecord)
{
    // One deadline spans the whole method, so in balanced mode both connections and both log-ins
    // share the same time allowance.
    const TBlockingDeadline deadline(*this, m_blockingDeadlineMs);
    Close();
    m_errorText[0] = 0;
    if (!Create()) {
        SetError(kTextNetInit);
        return 1;
    }
    const std::string ini = ServerIni();
    const bool direct = GetPrivateProfileInt("Server", "NOJH", 0, ini) != 0;
    m_balanced = !direct;
    const std::string address = ReadProfileString("Server", "Address", "", ini, 64);
    // Direct mode goes straight to the data port, Port1. Balanced mode goes first to the balancing
    // server's Port, which has no usable default (0), and reads Port1 further down for the data
    // server.
    const uint16_t port = uint16_t(direct ? GetPrivateProfileInt("Server", "Port1", kDefaultDataPort, ini)
                                          : GetPrivateProfileInt("Server", "Port", 0, ini));
    if (notifyWindow)
        SendMessage(notifyWindow, WM_CONNECT_STEP1, 0, 0);

    // Translates Login's result to this method's: 0 stays 0, a transport failure stays 1, and a
    // refusal (2) becomes 4, where ErrorText() holds the reason.
    const auto loginResult = [](int r) { return r == 0 ? 0 : r == 1 ? 1 : 4; };
    // With a cached record the balancing server is not contacted at all. In direct mode
    // useCachedRecord has no effect.
    if (!(m_balanced && useCachedRecord)) {
        const int r = ConnectTo(address, port);
        if (r != 0) {
            Close();
            return r == 1 ? 1 : 3;
        }
    }
    if (direct) {
        const int r = Login(1, nullptr);
        if (r != 0) {
            Close();
            return loginResult(r);
        }
        WritePrivateProfileString("Server", "dsAddr", address.c_str(), ini);
    } else {
        const std::string dsinfo = market::ConfigFolder() + "dsinfo.dat";
        if (useCachedRecord) {
            if (!ReadDsInfo(dsinfo, m_record)) {
                Close();
                SetError(kTextNetError);
                return 1;
            }
        } else {
            const int r = Login(1, nullptr);
            if (r != 0) {
                Close();
                return loginResult(r);
            }
            WriteDsInfo(dsinfo, m_record);
        }
        // From here on it makes no difference whether m_record came from the cache file or from
        // the log-in just done.
        const std::string dataServer = m_record.DataServerAddress();
        WritePrivateProfileString("Server", "dsAddr", dataServer.c_str(), ini);
        // The client has a single socket, so the connection to the balancing server must be given
        // up before the one to the data server can be made.
        Close();
        if (!Create()) {
            SetError(kTextNetInit);
            return 2;
        }
        if (notifyWindow)
            SendMessage(notifyWindow, WM_CONNECT_STEP2, 0, 0);
        const uint16_t dataPort = uint16_t(GetPrivateProfileInt("Server", "Port1", kDefaultDataPort, ini));
        const int c = ConnectTo(dataServer, dataPort);
        if (c != 0) {
            Close();
            return c == 1 ? 2 : 3;
        }
        const int r = Login(2, &m_record);
        if (r != 0) {
            Close();
            return loginResult(r);
        }
    }
    // The connection time comes from the server clock of the last log-in reply, else our own.
    if (ClockFromPacked(m_loginClock, m_connectTime))
        market::SetServerClock(m_loginClock);
    else
        GetSystemTime(&m_connectTime);
    // The packed clock has no seconds. Dropping them here gives the time the same one-minute
    // resolution when it came from our own clock.
    m_connectTime.wSecond = 0;
    m_connectTime.wMilliseconds = 0;
    m_errorText[0] = 0;
    if (m_clearsQuoteFresh)
        reply::ClearQuoteFresh();
    return 0;
}

// Works over a connection of its own to the balancing server, closed again on the way out whatever
// the result. m_password keeps the old password, so SetLogin must be called before the next log-in
// with the new one.
int TNormalClnt::ConnectForPasswordChange(const char* newPassword)
{
    const std::string ini = ServerIni();
    // Tested before Close, so in direct mode an existing connection is left as it was.
    if (GetPrivateProfileInt("Server", "NOJH", 0, ini) != 0)
        return 5;
    const TBlockingDeadline deadline(*this, m_blockingDeadlineMs);
    Close();
    if (!Create()) {
        SetError(kTextNetInit);
        return 1;
    }
    const std::string address = ReadProfileString("Server", "Address", "", ini, 64);
    const int c = ConnectTo(address, uint16_t(GetPrivateProfileInt("Server", "Port", 0, ini)));
    if (c != 0) {
        Close();
        return c == 1 ? 1 : 2;
    }
    wire::WireLogin login;
    std::memcpy(login.user, m_user, sizeof login.user);
    std::memcpy(login.password, m_password, sizeof login.password);
    std::snprintf(login.newPassword, sizeof login.newPassword, "%s", newPassword ? newPassword : "");
    wire::WireRequest request;
    request.type = 29;
    request.login = &login;
    wire::FrameHeader h;
    const uint8_t* body = nullptr;
    size_t length = 0;
    // 3 holds until a recognised reply replaces it. An error frame too short to carry text
    // therefore also ends as 3, with the general network message.
    int result = 3;
    if (SendFrameBlocking(request) && ReceiveFrame(h, body, length)) {
        if (h.code == 30) {
            result = 0;
        } else if (h.code == wire::kCodeError && length > 3) {
            SetServerError(body + 3, length - 3);
            result = 4;
        }
    }
    if (result == 3)
        SetError(kTextNetError);
    Close();
    return result;
}

// Reply frames of code 206: a 38-byte file header (name, size, date as year*10000+month*100+day),
// then the file's bytes, gathered in the program folder's updt.tmp. The target is replaced (an
// atomic copy) only when every frame came and some bytes did: a local copy that is current (a
// header-only reply) stays as it is, and so does the old file when a frame is bad or missing.
int TNormalClnt::DownloadFile(uint8_t type, const std::string& target)
{
    wire::WireRequest request;
    request.type = type;
    const int fd = FileOpen(target, kFileRead, FileDisposition::OpenExisting);
    if (fd >= 0) {
        // Only the low 16 bits of the size are sent: a file of 70000 bytes is reported as 4464.
        // Together with the date this describes the local copy to the server; without a local file
        // neither value is set.
        request.arg1 = uint32_t(FileSize(fd)) & 0xFFFF;
        FileClose(fd);
        request.arg2 = reply::FileDateNumber(target);
    }
    const TBlockingDeadline deadline(*this, m_blockingDeadlineMs);
    if (!SendFrameBlocking(request))
        return -1;
    const std::string temp = m_programPath + "updt.tmp";
    TReplyFile file;
    bool ok = file.Begin(temp);
    size_t written = 0;
    uint32_t date = 0;
    const bool whole = ReceiveReply([&](const wire::FrameHeader& h, const uint8_t* body, size_t length) {
        // A bad frame only clears ok. Reading goes on to the last frame, but nothing more is
        // appended, and the old target survives.
        if (h.code != 206 || length < 38 || !SameFileName(body, request.type == 30 ? "MKINFO.CFG" : "SYSTIME.DAT")) {
            ok = false;
        } else {
            date = wire::GetU32(body + 34);
            if (length > 38 && ok) {
                ok = file.Append(body + 38, length - 38);
                written += length - 38;
            }
        }
    });
    if (!whole)
        return -1;
    // ok with nothing written is the header-only reply: the local copy is current, and that counts
    // as success.
    if (!ok || written == 0) {
        file.Abort();
        return ok ? 0 : -1;
    }
    // The temporary file must be committed before it is copied. The false argument lets CopyFile
    // overwrite an existing target.
    const bool copied = file.Commit() && CopyFile(temp, target, false);
    DeleteFile(temp);
    if (!copied)
        return -1;
    // Turns the decimal date into the packed form: 20240315 gives year 2024, month 3, day 15,
    // shifted to bits 20, 16 and 11, with the time bits 0. The stamp matters because the next
    // download reports the file's date to the server; without it that would be the day of copying.
    if (date) {
        const uint32_t packed = (date / 10000) << 20 | (date / 100 % 100) << 16 | (date % 100) << 11;
        reply::SetFileTimePacked(target, packed);
    }
    return 0;
}

int TNormalClnt::DownloadMarketInfo()
{
    const std::string folder = market::ConfigFolder();
    CreateDirectoryPath(folder);
    // 0 covers both a replaced file and one that was already current, so only a real failure stops
    // the second download.
    if (DownloadFile(30, folder + "mkinfo.cfg") < 0)
        return -1;
    return DownloadFile(31, folder + "systime.dat") < 0 ? -1 : 0;
}

int TNormalClnt::DownloadNameTable(int marketNumber)
{
    // A blocking read would take bytes that belong to OnRead, so the request is queued instead.
    // The 0 returned here is no instrument count; the table arrives later.
    if (m_async) {
        RequestMarket(marketNumber);
        return 0;
    }
    // The range is tested before StoreAt is called, so an invalid number ends as a null store and
    // -1.
    TMarketData* store = marketNumber >= 0 && marketNumber < market::kMaxMarkets ? market::StoreAt(marketNumber) : nullptr;
    if (!store || !IsOpen())
        return -1;
    const TBlockingDeadline deadline(*this, m_blockingDeadlineMs);
    wire::WireRequest request;
    request.type = 3;
    request.market = uint16_t(marketNumber);
    if (!SendFrameBlocking(request))
        return -1;
    int count = 0;
    const bool whole = ReceiveReply([&](const wire::FrameHeader& h, const uint8_t* body, size_t length) {
        // Frames for another market or with another code are passed over, not treated as errors.
        // count runs on across the frames of the reply.
        if (h.code == 6 && length >= 1 && body[0] == uint8_t(marketNumber))
            reply::AppendNameRecords(store, body, length, count);
    });
    if (!whole)
        return -1;
    store->SetCount(count);
    reply::WriteNameTable(store, count);

    // Market 3: 14-byte records, code[7] and second code[7].
    if (marketNumber == 3 && store->Codes2()) {
        request.type = 34;
        if (!SendFrameBlocking(request))
            return -1;
        const bool codes = ReceiveReply([&](const wire::FrameHeader& h, const uint8_t* body, size_t length) {
            if (h.code != 34)
                return;
            // A trailing partial record is ignored: 30 bytes give the records at 0 and 14, and the
            // last 2 bytes are dropped.
            for (size_t off = 0; off + 14 <= length; off += 14) {
                const std::string_view code = market::FieldText(reinterpret_cast<const char*>(body + off), 7);
                const int index = code.empty() ? -1 : store->FindCode(code);
                // Codes that are empty, unknown or beyond the instruments just received are
                // skipped, so the second-code array is written only below count.
                if (index >= 0 && index < count) {
                    std::memcpy(store->Codes2()[index].code, body + off + 7, 7);
                    // The seventh byte is forced to NUL, so a second code has at most six
                    // characters whatever the server sent.
                    store->Codes2()[index].code[6] = 0;
                }
            }
        });
        if (!codes)
            return -1;
        const std::string path = store->TableFile("nametble");
        if (!path.empty())
            WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(store->Codes2()), size_t(count) * 7));
    }
    return count;
}

// Request 21, reply 202 with the server's version number (u32). The local number is the first 11
// characters of version.txt. A newer version is only announced: nothing is started.
uint32_t TNormalClnt::CheckVersion(HWND notifyWindow)
{
    m_serverVersion = 0;
    wire::WireRequest request;
    request.type = 21;
    TBlockingDeadline deadline(*this, m_blockingDeadlineMs);
    if (SendFrameBlocking(request)) {
        wire::FrameHeader h;
        const uint8_t* body = nullptr;
        size_t length = 0;
        if (ReceiveFrame(h, body, length) && h.code == 202 && length >= 4)
            m_serverVersion = wire::GetU32(body);
    }
    // Sent even when the exchange failed, and before the message box below, which holds this
    // method until the user answers.
    if (notifyWindow)
        SendMessage(notifyWindow, WM_VERSION_CHECKED, 1, 1);
    std::string text;
    // Stays 0 when version.txt cannot be read, so any version the server reports counts as newer.
    // Parsing stops at the first non-digit ("105 b" gives 105). 64 bits are needed because 11
    // digits can exceed a 32-bit number.
    uint64_t local = 0;
    if (ReadWholeFile(m_programPath + "version.txt", 4096, text)) {
        text.resize(std::min<size_t>(text.size(), 11));
        local = std::strtoull(text.c_str(), nullptr, 10);
    }
    // A newer version is announced only; no program is started on the server's word.
    if (m_serverVersion != 0 && local < m_serverVersion) {
        char text[160];
        std::snprintf(text, sizeof text, kTextNewVersion, unsigned(m_serverVersion));
        MessageBox(notifyWindow, text, "提示", MB_OK | MB_TOPMOST | MB_ICONINFORMATION);
    }
    return m_serverVersion;
}

bool TNormalClnt::StartAsync()
{
    if (!IsOpen() || !AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE)) {
        OnClose(0);
        return false;
    }
    m_async = true;
    // Whatever the blocking phase left in the buffers must not be taken for the start of a new
    // frame.
    m_rx.Clear();
    m_send.Clear();
    // Created once and kept over reconnects: OnClose only kills the timer, and the SetTimer below
    // starts it again.
    if (!m_timer) {
        m_timer = new TimerTarget(this);
        m_timerWindow = RegisterMessageTarget(m_timer);
    }
    if (m_timerWindow)
        SetTimer(m_timerWindow, kTimeoutTimer, kTimeoutTimerMs);
    market::SetMarketRequests(this);
    return true;
}

// ---- asynchronous phase ----

int TNormalClnt::AppendFrame(const uint8_t* frame, size_t length)
{
    // Frames always pass through the buffer, even when the socket could take them at once. That
    // keeps a heartbeat from landing in the middle of a request that was only partly sent.
    if (!m_send.Append(frame, length))
        return -1;
    return FlushSend();
}

// Sends what is pending; bytes not taken wait for FD_WRITE. -1 on a hard failure.
int TNormalClnt::FlushSend() { return m_send.Flush(*this); }

// Goes round the request queue, so it is not held back by requests still waiting for replies. A
// failure closes the connection and returns 0.
int TNormalClnt::SendHeartbeat()
{
    uint8_t frame[wire::kHeaderSize];
    wire::WriteHeartbeat(frame);
    if (!IsOpen() || AppendFrame(frame, sizeof frame) < 0) {
        OnClose(0);
        return 0;
    }
    return 1;
}

// Called by the queue to turn one entry into a frame. The result tells a full buffer, where the
// request can wait, from a failure.
int TNormalClnt::SendQueued(REQUEST& r)
{
    if (!IsOpen())
        return -1;
    if (r.type == 28) {
        // Instruments whose quote came already need no snapshot.
        int kept = 0;
        // Closes the gaps in place: of three keys with the second fresh, the third moves from
        // offset 6 to 3 and keyCount becomes 2. The queue's own entry is changed, so the dropped
        // keys do not come back if it is sent later.
        for (int i = 0; i < r.keyCount; ++i) {
            const uint8_t* key = r.keys + size_t(i) * 3;
            if (!reply::IsQuoteFresh(key[0], wire::GetU16(key + 1))) {
                std::memmove(r.keys + size_t(kept) * 3, key, 3);
                ++kept;
            }
        }
        r.keyCount = uint16_t(kept);
        if (kept == 0)
            return 0;
    }
    wire::WireRequest w;
    w.type = r.type;
    w.option = r.option;
    w.market = r.market;
    std::memcpy(w.code, r.code, sizeof w.code);
    w.arg1 = r.arg1;
    w.arg2 = r.arg2;
    w.arg3 = r.arg3;
    std::memcpy(w.text, r.text, sizeof w.text);
    w.keys = r.keys;
    w.keyCount = r.keyCount;
    // Declared outside the branch because w.login points to it until the frame is built.
    wire::WireLogin login;
    // The queued entry carries only the new password, in its text field; user and current password
    // are filled in at the moment of sending.
    if (r.type == 29) {
        std::memcpy(login.user, m_user, sizeof login.user);
        std::memcpy(login.password, m_password, sizeof login.password);
        std::memcpy(login.newPassword, r.text, sizeof login.newPassword - 1);
        w.login = &login;
    }
    uint8_t frame[wire::kHeaderSize + wire::kMaxRequestBody];
    const size_t n = wire::BuildRequestFrame(w, frame, sizeof frame);
    if (n == 0)
        return kFailed;
    // Tested before appending, because AppendFrame would report a full buffer with the same -1 as
    // a broken socket. A request turned away here gets another chance when OnWrite pumps the
    // queue.
    if (n > m_send.Room())
        return kNoRoom;
    return AppendFrame(frame, n) < 0 ? kFailed : kSent;
}

void TNormalClnt::OnSendFailed()
{
    OnClose(0);
}

void TNormalClnt::OnCompleted(const REQUEST& r, uint8_t replyCode)
{
    if (r.type == 9 && r.option == 0) {
        const bool fill = r.market == 0 && r.arg2 == 0;  // the whole index, newest first
        // m_newsRounds starts at 0, so one fill makes at most 51 requests: the first and 50
        // repeats. The early return leaves the pending flag set, so the main window hears of the
        // fill only when the last round is done.
        if (fill && replyCode == 15 && m_reply.NewsAdded() > 0 && m_newsRounds < kMaxNewsRounds) {
            // More may follow: ask again from the new newest item. It stops when a reply adds
            // nothing, on a code-2 answer or after kMaxNewsRounds rounds.
            ++m_newsRounds;
            RequestNewsIndex(0, 0);
            return;
        }
        if (fill)
            m_newsRounds = 0;
        if (m_news && m_news->UpdatePending()) {
            m_news->SetUpdatePending(false);
            if (m_main)
                PostMessage(m_main, WM_REPLY_NOTIFY, ReplyWParam(15, 0), 0);
        }
        return;
    }
    if (r.type == 33 && replyCode == wire::kCodeError && m_main)
        SendMessage(m_main, WM_REPLY_NOTIFY, ReplyWParam(31, 0), LPARAM(STKPTR(uint8_t(r.market), r.index).Packed()));
}

void TNormalClnt::CheckTimeouts()
{
    m_queue.CheckTimeouts();
    // Compares with the count noted at the last reply: 5 time-outs now against 3 then closes the
    // link, while a reply that came at 4 leaves a difference of 1 and keeps it. The queue is
    // checked first so that this tick's time-outs are included.
    if (IsOpen() && m_queue.TimedOutCount() - m_timedOutAtLastReply >= kLinkLostTimeouts)
        OnClose(0);
}

void TNormalClnt::OnRead(int error)
{
    if (error != 0) {
        OnClose(error);
        return;
    }
    // Reads until the socket reports WSAEWOULDBLOCK, the normal way out. A count of 0 means that
    // the server closed its side.
    for (;;) {
        if (m_rx.FreeSize() == 0) {
            OnClose(0);  // cannot happen with whole frames of at most 8202 bytes
            return;
        }
        const int got = Receive(m_rx.FreeSpace(), int(m_rx.FreeSize()));
        if (got == 0 || (got == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK)) {
            OnClose(0);
            return;
        }
        if (got == SOCKET_ERROR)
            return;
        m_rx.Commit(size_t(got));
        const auto status = m_rx.Process([this](const wire::FrameHeader& h, const uint8_t* body, size_t length) {
            m_header = h;
            // Heartbeats do not count as replies; otherwise a server that only sends heartbeats
            // but answers nothing would never be taken as lost.
            if (h.code != wire::kCodeHeartbeat)
                m_timedOutAtLastReply = m_queue.TimedOutCount();
            return m_reply.HandleReply(h, body, length);
        });
        // Handling a frame may itself have closed the connection, so IsOpen is tested before
        // reading on. OnClose then finds the socket closed and does not post a second notice.
        if (status != wire::FrameReceiver::Status::Ok || !IsOpen()) {
            OnClose(0);
            return;
        }
    }
}

void TNormalClnt::OnWrite(int error)
{
    // Older bytes are flushed first, which makes the room that the pumped requests need.
    if (error != 0 || FlushSend() < 0) {
        OnClose(error);
        return;
    }
    m_queue.Pump();  // a request that waited for room in the send buffer
}

// Can be called repeatedly and without a connection: the state is reset each time, but the main
// window is told only if the socket was open on entry. The plain Close calls of the blocking phase
// bypass this method and so post nothing from here.
void TNormalClnt::OnClose(int)
{
    if (m_timerWindow)
        KillTimer(m_timerWindow, kTimeoutTimer);
    const bool wasOpen = IsOpen();
    if (wasOpen)
        Close();
    m_async = false;
    m_rx.Clear();
    m_send.Clear();
    m_header = wire::FrameHeader{};
    m_reply.Reset();
    m_queue.Clear();
    m_newsRounds = 0;
    // Withdraws only its own registration, since another client may have taken the place
    // meanwhile.
    if (market::MarketRequests() == this)
        market::SetMarketRequests(nullptr);
    // Posted, not sent, and last, so the window handles the loss after this reset is complete.
    if (wasOpen && m_main)
        PostMessage(m_main, WM_CLIENT_CLOSED, 0, 0);
}
