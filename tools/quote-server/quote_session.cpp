#include "quote_session.h"

#include <algorithm>
#include <cstring>

#include <QRandomGenerator>

#include "core/packed_time.h"
#include "login_rights.h"
#include "market/ds_info.h"
#include "market/wire_request.h"
#include "platform/gbk.h"
#include "platform/tick.h"
#include "quote_server.h"

namespace {

constexpr size_t kFileHeader = 38;

bool SameNameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace

QuoteSession::QuoteSession(QuoteServer& server, SOCKET s, std::string peer)
    : m_server(server), m_socket(s), m_peer(std::move(peer)), m_lastActivity(GetTickCount())
{
    const size_t colon = m_peer.rfind(':');
    m_peerAddress = colon == std::string::npos ? m_peer : m_peer.substr(0, colon);
}

QuoteSession::~QuoteSession()
{
    if (m_socket != INVALID_SOCKET)
        closesocket(m_socket);
}

void QuoteSession::Drop(const std::string& reason)
{
    if (!m_dropped)
        m_server.Log(m_peer + ": " + reason + ", connection dropped");
    m_dropped = true;
}

bool QuoteSession::OnReadable()
{
    // The frames after one whose password is being checked wait, unread, for its answer.
    if (m_checkTicket) {
        m_readPaused = true;
        return true;
    }
    // A peer that asks and does not read its answers is not read either, until its backlog drains
    // (TCP holds it back); the socket's read event comes again with the next receive.
    if (!m_push && PendingOutput() > kSlowBacklog) {
        m_readPaused = true;
        return true;
    }
    m_readPaused = false;
    for (int i = 0; i < kMaxReadsPerEvent && !m_dropped; ++i) {
        const int n = sock::Recv(m_socket, m_receiver.FreeSpace(), int(m_receiver.FreeSize()), 0);
        if (n == 0) {
            m_server.Log(m_peer + ": closed by the peer");
            return false;
        }
        if (n < 0) {
            if (WSAGetLastError() == WSAEWOULDBLOCK)
                break;
            Drop("receive failed (" + std::to_string(WSAGetLastError()) + ")");
            return false;
        }
        m_lastActivity = GetTickCount();
        m_receiver.Commit(size_t(n));
        if (!ProcessFrames())
            return false;
        if (m_checkTicket)
            break;
    }
    if (m_dropped)
        return false;
    return Flush();
}

bool QuoteSession::ProcessFrames()
{
    const auto status = m_receiver.Process([this](const wire::FrameHeader& h, const uint8_t* body, size_t length) {
        return HandleFrame(h, body, length);
    });
    switch (status) {
    case wire::FrameReceiver::Status::Ok:
    case wire::FrameReceiver::Status::Paused: break;
    case wire::FrameReceiver::Status::BadHeader: Drop("bad frame header"); return false;
    case wire::FrameReceiver::Status::ExpandFailed: Drop("body does not expand"); return false;
    case wire::FrameReceiver::Status::HandlerFailed: Drop("bad request"); return false;
    }
    return !m_dropped;
}

bool QuoteSession::OnCheckDone(int answer)
{
    const bool ok = answer == QuotePasswordChecks::kRight;
    m_checkTicket = 0;
    if (m_dropped)
        return false;
    m_requestCode = m_checkCode;
    const size_t from = m_output.size();
    const int result = answer == QuotePasswordChecks::kBusy ? RefuseBusy()
                       : m_checkCode == 30                  ? FinishPasswordChange(ok)
                                                            : FinishLogin(ok);
    m_checkFresh.clear();
    AfterReply(m_checkFault, from, result);
    if (result < 0 || m_dropped || !ProcessFrames())
        return false;
    // The socket's read event may not come again for bytes that waited: read on now.
    return m_checkTicket ? Flush() : OnReadable();
}

bool QuoteSession::OnWritable()
{
    if (m_dropped || !Flush())
        return false;
    return m_readPaused && PendingOutput() <= kSlowBacklog ? OnReadable() : true;
}

bool QuoteSession::Flush()
{
    while (m_outputSent < m_output.size()) {
        const size_t left = m_output.size() - m_outputSent;
        const int n = sock::Send(m_socket, m_output.data() + m_outputSent, int(left < (1u << 30) ? left : 1u << 30), 0);
        if (n < 0) {
            if (WSAGetLastError() == WSAEWOULDBLOCK) {
                // FD_WRITE comes when there is room. A stream that never drains completely must
                // not keep what it sent.
                if (m_outputSent >= kCompactAt) {
                    m_output.erase(m_output.begin(), m_output.begin() + long(m_outputSent));
                    m_outputSent = 0;
                }
                return true;
            }
            Drop("send failed (" + std::to_string(WSAGetLastError()) + ")");
            return false;
        }
        m_outputSent += size_t(n);
    }
    m_output.clear();
    m_outputSent = 0;
    if (m_closeAfterFlush) {
        Drop(m_closeReason.empty() ? "closed on purpose (fault mode)" : m_closeReason);
        return false;
    }
    return true;
}

bool QuoteSession::QueueFrame(uint8_t code, uint16_t count, uint16_t index, const uint8_t* body, size_t length)
{
    if (length > wire::kMaxBody || PendingOutput() + wire::kHeaderSize + length > kMaxPendingOutput) {
        Drop("output backlog over the limit");
        return false;
    }
    wire::FrameHeader h;
    h.code = code;
    h.count = count;
    h.index = index;
    h.length = uint16_t(length);
    uint8_t header[wire::kHeaderSize];
    wire::WriteHeader(h, header);
    m_output.insert(m_output.end(), header, header + sizeof header);
    if (length)
        m_output.insert(m_output.end(), body, body + length);
    return true;
}

bool QuoteSession::SendReply(uint8_t code, const uint8_t* prefix, size_t prefixLength, const uint8_t* data,
                             size_t length, size_t recordSize)
{
    const size_t room = wire::kMaxBody - prefixLength;
    const size_t chunk = recordSize ? room / recordSize * recordSize : room;
    const size_t frames = length == 0 ? 1 : (length + chunk - 1) / chunk;
    if (frames > 0xFFFF) {
        Drop("reply too large");
        return false;
    }
    uint8_t body[wire::kMaxBody];
    for (size_t i = 0; i < frames; ++i) {
        const size_t offset = i * chunk;
        const size_t n = length - offset < chunk ? length - offset : chunk;
        if (prefixLength)
            std::memcpy(body, prefix, prefixLength);
        if (n)
            std::memcpy(body + prefixLength, data + offset, n);
        if (!QueueFrame(code, uint16_t(frames), uint16_t(i), body, prefixLength + n))
            return false;
    }
    return true;
}

// Code 2: byte 0 the code of the request answered, 1 zero, 2 the body length (at least 20), the
// text from byte 3, NUL-ended.
bool QuoteSession::SendText(uint8_t requestCode, const char* textUtf8)
{
    const std::string text = GbkCut(Utf8ToGbk(textUtf8), 200);
    uint8_t body[256] = {};
    body[0] = requestCode;
    std::memcpy(body + 3, text.data(), text.size());
    size_t length = 3 + text.size() + 1;
    if (length < 20)
        length = 20;
    body[2] = uint8_t(length);
    return QueueFrame(wire::kCodeError, 1, 0, body, length);
}

int QuoteSession::HandleFrame(const wire::FrameHeader& h, const uint8_t* body, size_t length)
{
    if (h.count != 1) {
        Drop("request of several frames");
        return -1;
    }
    if (m_silent)
        return 0;
    m_requestCode = h.code;
    if (m_push)
        return OnPushFrame(h, body, length);
    const bool fault = h.code != wire::kCodeHeartbeat && m_server.Fault().Fires(h.code);
    const size_t from = m_output.size();
    int result = 0;
    switch (h.code) {
    case wire::kCodeHeartbeat: return 0;
    case 3: result = OnLogin(body, length); break;
    case 207: result = OnDataServerLogin(body, length); break;
    case 202: result = OnVersionOrPush(body, length); break;
    case 30: result = OnChangePassword(body, length); break;
    default: result = OnRequest(h, body, length); break;
    }
    if (result == wire::FrameReceiver::kPause) {
        m_checkFault = fault;  // the reply comes with the check's answer
        return result;
    }
    AfterReply(fault, from, result);
    return result;
}

void QuoteSession::AfterReply(bool fault, size_t from, int result)
{
    if (fault && result >= 0 && !m_dropped)
        ApplyFault(from);
    else if (m_delayedDue && result >= 0)
        Hold(from);  // replies keep their order behind a delayed one
}

int QuoteSession::OnRequest(const wire::FrameHeader& h, const uint8_t* body, size_t length)
{
    if (!m_loggedIn)
        return SendText(h.code, "请先登录。") ? 0 : -1;
    switch (h.code) {
    case 206: return OnFileRequest(body, length);
    case 6: return OnNameTable(body, length);
    case 34: return OnSecondCodes(body, length);
    default: break;
    }
    switch (m_server.Requests().Handle(h.code, body, length, *this)) {
    case QuoteRequests::kHandled: return 0;
    case QuoteRequests::kUnknown: return SendText(h.code, "不支持的请求。") ? 0 : -1;
    case QuoteRequests::kBadBody:
        Drop("request " + std::to_string(h.code) + " with a body of " + std::to_string(length) + " bytes");
        return -1;
    case QuoteRequests::kFailed: return -1;
    }
    return -1;
}

// The push connection takes heartbeats and subscriptions only.
int QuoteSession::OnPushFrame(const wire::FrameHeader& h, const uint8_t* body, size_t length)
{
    if (h.code == wire::kCodeHeartbeat)
        return 0;
    if (h.code == 100) {
        if (!m_pushStream.Subscribe(body, length)) {
            Drop("bad subscription of " + std::to_string(length) + " bytes");
            return -1;
        }
        m_server.Log(m_peer + ": subscribed to " + std::to_string(m_pushStream.Count()) + " instruments");
        return 0;
    }
    Drop("request " + std::to_string(h.code) + " on the push connection");
    return -1;
}

void QuoteSession::ApplyFault(size_t from)
{
    const QuoteFault::Mode mode = m_server.Fault().GetMode();
    const size_t queued = m_output.size() - from;
    m_server.Log(m_peer + ": fault on the reply to request " + std::to_string(m_requestCode));
    wire::FrameHeader h;
    uint8_t header[wire::kHeaderSize];
    switch (mode) {
    case QuoteFault::kCut: {
        const size_t first = queued >= wire::kHeaderSize ? wire::kHeaderSize + wire::GetU16(&m_output[from + 6]) : 0;
        m_output.resize(from + std::min(queued, first > wire::kHeaderSize ? wire::kHeaderSize + (first - wire::kHeaderSize) / 2
                                                                           : queued / 2));
        m_closeAfterFlush = true;
        break;
    }
    case QuoteFault::kGarbage:
        m_output.resize(from);
        for (int i = 0; i < 64; ++i)
            m_output.push_back(uint8_t(0xA5 ^ (i * 29)));
        break;
    case QuoteFault::kOversize:
        m_output.resize(from);
        h.code = m_requestCode;
        h.length = uint16_t(wire::kMaxBody + 1);
        wire::WriteHeader(h, header);
        m_output.insert(m_output.end(), header, header + sizeof header);
        m_output.resize(m_output.size() + 32, 0);
        break;
    case QuoteFault::kWrongCode: {
        m_output.resize(from);
        const uint8_t body[4] = {};
        QueueFrame(99, 1, 0, body, sizeof body);
        break;
    }
    case QuoteFault::kSilent:
        m_output.resize(from);
        m_silent = true;
        break;
    case QuoteFault::kClose:
        m_output.resize(from);
        m_closeAfterFlush = true;
        break;
    case QuoteFault::kDelay:
        m_delayedDue = GetTickCount() + uint32_t(m_server.Options().faultDelayMs);
        if (m_delayedDue == 0)
            m_delayedDue = 1;
        Hold(from);
        break;
    case QuoteFault::kNone: break;
    }
}

void QuoteSession::Hold(size_t from)
{
    m_delayed.insert(m_delayed.end(), m_output.begin() + long(from), m_output.end());
    m_output.resize(from);
}

bool QuoteSession::Tick(int budget)
{
    if (m_dropped)
        return false;
    if (m_silent)
        return true;
    const DWORD now = GetTickCount();
    if (m_delayedDue && int32_t(now - m_delayedDue) >= 0) {
        m_output.insert(m_output.end(), m_delayed.begin(), m_delayed.end());
        m_delayed.clear();
        m_delayedDue = 0;
        if (!Flush())
            return false;
    }
    if (!m_push)
        return true;
    if (PendingOutput() > kSlowBacklog) {
        if (!m_slowNoticeSent || now - m_lastSlowNotice >= kSlowNoticeEveryMs) {
            wire::FrameHeader h;
            h.marker = wire::kSlowMarker;
            h.code = wire::kCodeHeartbeat;
            uint8_t header[wire::kHeaderSize];
            wire::WriteHeader(h, header);
            m_output.insert(m_output.end(), header, header + sizeof header);
            m_slowNoticeSent = true;
            m_lastSlowNotice = now;
            m_server.Log(m_peer + ": slow network notice");
        }
        return Flush();
    }
    if (m_pushStream.Count() == 0)
        return true;
    m_pushStream.Collect(m_server.Live(), budget, m_server.Options().compression, m_output);
    return Flush();
}

int QuoteSession::OnLogin(const uint8_t* body, size_t length)
{
    if (length != 64) {
        Drop("login body of " + std::to_string(length) + " bytes");
        return -1;
    }
    return BeginLogin(3, std::string(wire::GetText(body, 16)), wire::GetText(body + 16, 12));
}

int QuoteSession::LoggedInReply()
{
    if (m_checkCode == 207) {
        m_server.Log(m_peer + ": logged in to the data server as " + QuoteServer::LogName(m_user));
        uint8_t reply[4];
        wire::PutU32(reply, m_server.ServerTime());
        return QueueFrame(207, 1, 0, reply, sizeof reply) ? 0 : -1;
    }
    m_server.Log(m_peer + ": logged in as " + QuoteServer::LogName(m_user));
    TDsInfo record;
    const uint32_t now = m_server.ServerTime();
    record.SetDate(int(PackedYear(now)), int(PackedMonth(now)), int(PackedDay(now)));
    // Bytes 2-113 are the log-in's rights bitmap, which the terminal tests before it subscribes.
    quote_rights::GrantAll(record);
    record.SetDataServerAddress(m_server.DataServerAddress());
    quint32 echo[3];
    QRandomGenerator::global()->fillRange(echo, 3);
    std::memcpy(record.bytes + 118, echo, 10);
    // The record, then the server clock (packed time, market time).
    uint8_t reply[TDsInfo::kSize + 4];
    std::memcpy(reply, record.bytes, TDsInfo::kSize);
    wire::PutU32(reply + TDsInfo::kSize, m_server.ServerTime());
    return QueueFrame(3, 1, 0, reply, sizeof reply) ? 0 : -1;
}

namespace {

const char* CheckName(uint8_t code)
{
    return code == 207 ? "data-server login" : code == 30 ? "password change" : "login";
}

}  // namespace

int QuoteSession::BeginLogin(uint8_t code, const std::string& user, std::string_view password)
{
    if (m_closeAfterFlush)
        return 0;  // closing after too many failures: nothing more is checked
    m_checkCode = code;
    m_checkUser = user;
    if (!m_server.LoginGuard().Allowed(m_peerAddress, GetTickCount())) {
        // Not even hashed: the address failed too often lately. Logged once per connection.
        if (m_loginFailures < kMaxLoginFailures)
            m_server.Log(m_peer + ": " + CheckName(code) + " refused for " + QuoteServer::LogName(user) +
                         " (too many failures)");
        m_loginFailures = kMaxLoginFailures;
        return Refuse("登录失败次数过多，请稍后再试。");
    }
    m_checkTicket = m_server.StartCheck(*this, user, std::string(password));
    if (m_checkTicket)
        return wire::FrameReceiver::kPause;
    return RefuseBusy();
}

// Not checked: too many password checks wait. Not counted as a failure.
int QuoteSession::RefuseBusy()
{
    m_server.Log(m_peer + ": " + CheckName(m_checkCode) + " refused for " + QuoteServer::LogName(m_checkUser) +
                 " (too many password checks waiting)");
    return SendText(m_requestCode, "服务器忙，请稍后再试。") ? 0 : -1;
}

int QuoteSession::Refuse(const char* text)
{
    if (m_loginFailures >= kMaxLoginFailures) {
        m_closeAfterFlush = true;
        m_closeReason = "too many failed log-ins";
    }
    return SendText(m_requestCode, text) ? 0 : -1;
}

int QuoteSession::FinishLogin(bool ok)
{
    if (!ok) {
        m_server.LoginGuard().Failed(m_peerAddress, GetTickCount());
        ++m_loginFailures;
        m_server.Log(m_peer + ": " + CheckName(m_checkCode) + " refused for " + QuoteServer::LogName(m_checkUser));
        return Refuse("用户名或密码错误，请重新登录。");
    }
    m_server.LoginGuard().Succeeded(m_peerAddress);
    m_loggedIn = true;
    m_user = m_checkUser;
    return LoggedInReply();
}

bool QuoteSession::BacklogCheck()
{
    m_backlogSeconds = PendingOutput() > kSlowBacklog ? m_backlogSeconds + 1 : 0;
    if (m_backlogSeconds < kStuckBacklogSeconds)
        return true;
    Drop("output backlog over " + std::to_string(kSlowBacklog) + " bytes for " +
         std::to_string(kStuckBacklogSeconds) + " s");
    return false;
}

int QuoteSession::OnDataServerLogin(const uint8_t* body, size_t length)
{
    if (length != 160) {
        Drop("data-server login body of " + std::to_string(length) + " bytes");
        return -1;
    }
    return BeginLogin(207, std::string(wire::GetText(body, 16)), wire::GetText(body + 16, 12));
}

int QuoteSession::OnVersionOrPush(const uint8_t* body, size_t length)
{
    if (length != 4) {
        Drop("code-202 body of " + std::to_string(length) + " bytes");
        return -1;
    }
    if (wire::GetU32(body) == 4) {
        // The push login carries no credentials: it is taken only beside a logged-in connection
        // from the same address.
        if (!m_server.HasLoggedInPeer(m_peerAddress)) {
            Drop("push login without a logged-in connection");
            return -1;
        }
        m_push = true;
        m_server.Log(m_peer + ": push connection");
        return 0;
    }
    if (!m_loggedIn)
        return SendText(m_requestCode, "请先登录。") ? 0 : -1;
    uint8_t reply[4];
    wire::PutU32(reply, m_server.Options().clientVersion);
    return QueueFrame(202, 1, 0, reply, sizeof reply) ? 0 : -1;
}

// Reply frames of code 206: a 38-byte header (0-31 file name, 32-33 size low 16 bits, 34-37 date
// as year * 10000 + month * 100 + day) and up to 8154 bytes of the file each.
int QuoteSession::OnFileRequest(const uint8_t* body, size_t length)
{
    if (length != kFileHeader) {
        Drop("file request body of " + std::to_string(length) + " bytes");
        return -1;
    }
    const std::string_view name = wire::GetText(body, 32);
    const std::vector<uint8_t>* file = nullptr;
    if (SameNameNoCase(name, "MKINFO.CFG"))
        file = &m_server.Markets().MarketInfoFile();
    else if (SameNameNoCase(name, "SYSTIME.DAT"))
        file = &m_server.Markets().SysTimeFile();
    if (!file || file->empty())
        return SendText(m_requestCode, "文件不存在。") ? 0 : -1;
    uint8_t header[kFileHeader];
    wire::PutText(header, 32, name);
    wire::PutU16(header + 32, uint16_t(file->size()));
    wire::PutU32(header + 34, m_server.Markets().FileDate());
    return SendReply(206, header, sizeof header, file->data(), file->size(), 0) ? 0 : -1;
}

// Code 6: the market byte, then up to 255 name-table records of 32 bytes a frame. An unknown
// market gets one frame with the market byte alone.
int QuoteSession::OnNameTable(const uint8_t* body, size_t length)
{
    if (length != 1) {
        Drop("name-table request body of " + std::to_string(length) + " bytes");
        return -1;
    }
    const QuoteMarketSet::Market* market = m_server.Markets().FindMarket(body[0]);
    const uint8_t number = body[0];
    if (!market)
        return SendReply(6, &number, 1, nullptr, 0, 32) ? 0 : -1;
    return SendReply(6, &number, 1, market->nameTable.data(), market->nameTable.size(), 32) ? 0 : -1;
}

// Code 34: 14-byte records, 0-6 the instrument code, 7-13 its second code.
int QuoteSession::OnSecondCodes(const uint8_t* body, size_t length)
{
    if (length != 1) {
        Drop("second-code request body of " + std::to_string(length) + " bytes");
        return -1;
    }
    const QuoteMarketSet::Market* market = m_server.Markets().FindMarket(body[0]);
    std::vector<uint8_t> records;
    if (market) {
        const size_t n = std::min(market->nameTable.size() / 32, market->secondCodes.size() / 7);
        records.resize(n * 14);
        for (size_t i = 0; i < n; ++i) {
            wire::PutText(records.data() + i * 14, 7, wire::GetText(market->nameTable.data() + i * 32 + 2, 7));
            wire::PutText(records.data() + i * 14 + 7, 7, wire::GetText(market->secondCodes.data() + i * 7, 7));
        }
    }
    return SendReply(34, nullptr, 0, records.data(), records.size(), 14) ? 0 : -1;
}

// The current password is checked like a log-in's (its failures count the same).
int QuoteSession::OnChangePassword(const uint8_t* body, size_t length)
{
    if (length != 40) {
        Drop("password-change body of " + std::to_string(length) + " bytes");
        return -1;
    }
    m_checkFresh = std::string(wire::GetText(body + 28, 12));
    const int result = BeginLogin(30, std::string(wire::GetText(body, 16)), wire::GetText(body + 16, 12));
    if (result != wire::FrameReceiver::kPause)
        m_checkFresh.clear();
    return result;
}

int QuoteSession::FinishPasswordChange(bool ok)
{
    if (!ok) {
        m_server.LoginGuard().Failed(m_peerAddress, GetTickCount());
        ++m_loginFailures;
        m_server.Log(m_peer + ": password change refused for " + QuoteServer::LogName(m_checkUser));
        return Refuse("原密码错误，密码未修改。");
    }
    m_server.LoginGuard().Succeeded(m_peerAddress);
    if (!m_server.ChangePassword(m_checkUser, m_checkFresh))
        return SendText(m_requestCode, "新密码无效，密码未修改。") ? 0 : -1;
    m_server.Log(m_peer + ": password changed for " + QuoteServer::LogName(m_checkUser));
    uint8_t reply[4] = {};
    return QueueFrame(30, 1, 0, reply, sizeof reply) ? 0 : -1;
}
