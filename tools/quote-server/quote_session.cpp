#include "quote_session.h"

#include <algorithm>
#include <cstring>

#include <QDate>
#include <QRandomGenerator>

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
        const auto status = m_receiver.Process(
            [this](const wire::FrameHeader& h, const uint8_t* body, size_t length) {
                return HandleFrame(h, body, length);
            });
        switch (status) {
        case wire::FrameReceiver::Status::Ok: break;
        case wire::FrameReceiver::Status::BadHeader: Drop("bad frame header"); return false;
        case wire::FrameReceiver::Status::ExpandFailed: Drop("body does not expand"); return false;
        case wire::FrameReceiver::Status::HandlerFailed: Drop("bad request"); return false;
        }
    }
    if (m_dropped)
        return false;
    return Flush();
}

bool QuoteSession::OnWritable() { return !m_dropped && Flush(); }

bool QuoteSession::Flush()
{
    while (m_outputSent < m_output.size()) {
        const size_t left = m_output.size() - m_outputSent;
        const int n = sock::Send(m_socket, m_output.data() + m_outputSent, int(left < (1u << 30) ? left : 1u << 30), 0);
        if (n < 0) {
            if (WSAGetLastError() == WSAEWOULDBLOCK)
                return true;  // FD_WRITE comes when there is room
            Drop("send failed (" + std::to_string(WSAGetLastError()) + ")");
            return false;
        }
        m_outputSent += size_t(n);
    }
    m_output.clear();
    m_outputSent = 0;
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

// Code 2: bytes 0-1 zero, byte 2 the body length (at least 20), the text from byte 3, NUL-ended.
bool QuoteSession::SendError(const char* textUtf8)
{
    const std::string text = GbkCut(Utf8ToGbk(textUtf8), 200);
    uint8_t body[256] = {};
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
    switch (h.code) {
    case wire::kCodeHeartbeat: return 0;
    case 3: return OnLogin(body, length);
    case 207: return OnDataServerLogin(body, length);
    case 202: return OnVersionOrPush(body, length);
    case 30: return OnChangePassword(body, length);
    default: break;
    }
    if (!m_loggedIn)
        return SendError("请先登录。") ? 0 : -1;
    switch (h.code) {
    case 206: return OnFileRequest(body, length);
    case 6: return OnNameTable(body, length);
    case 34: return OnSecondCodes(body, length);
    default: return SendError("不支持的请求。") ? 0 : -1;
    }
}

int QuoteSession::OnLogin(const uint8_t* body, size_t length)
{
    if (length != 64) {
        Drop("login body of " + std::to_string(length) + " bytes");
        return -1;
    }
    const std::string user(wire::GetText(body, 16));
    if (!m_server.Accounts().Verify(user, wire::GetText(body + 16, 12))) {
        m_server.Log(m_peer + ": login refused for '" + user + "'");
        return SendError("用户名或密码错误，请重新登录。") ? 0 : -1;
    }
    m_loggedIn = true;
    m_user = user;
    m_server.Log(m_peer + ": logged in as '" + user + "'");
    TDsInfo record;
    const QDate today = QDate::currentDate();
    record.SetDate(today.year(), today.month(), today.day());
    record.SetAccountText(Utf8ToGbk("用户 ") + user);
    record.SetServiceText(Utf8ToGbk("行情服务"));
    record.SetDataServerAddress(m_server.DataServerAddress());
    quint32 echo[3];
    QRandomGenerator::global()->fillRange(echo, 3);
    std::memcpy(record.bytes + 118, echo, 10);
    // The record, then the server clock (u32 minutes since 1970-01-01 00:00 UTC).
    uint8_t reply[TDsInfo::kSize + 4];
    std::memcpy(reply, record.bytes, TDsInfo::kSize);
    wire::PutU32(reply + TDsInfo::kSize, m_server.ServerMinutes());
    return QueueFrame(3, 1, 0, reply, sizeof reply) ? 0 : -1;
}

int QuoteSession::OnDataServerLogin(const uint8_t* body, size_t length)
{
    if (length != 160) {
        Drop("data-server login body of " + std::to_string(length) + " bytes");
        return -1;
    }
    const std::string user(wire::GetText(body, 16));
    if (!m_server.Accounts().Verify(user, wire::GetText(body + 16, 12))) {
        m_server.Log(m_peer + ": data-server login refused for '" + user + "'");
        return SendError("用户名或密码错误，请重新登录。") ? 0 : -1;
    }
    m_loggedIn = true;
    m_user = user;
    m_server.Log(m_peer + ": logged in to the data server as '" + user + "'");
    uint8_t reply[4];
    wire::PutU32(reply, m_server.ServerMinutes());
    return QueueFrame(207, 1, 0, reply, sizeof reply) ? 0 : -1;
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
        return SendError("请先登录。") ? 0 : -1;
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
        return SendError("文件不存在。") ? 0 : -1;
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

int QuoteSession::OnChangePassword(const uint8_t* body, size_t length)
{
    if (length != 40) {
        Drop("password-change body of " + std::to_string(length) + " bytes");
        return -1;
    }
    const std::string user(wire::GetText(body, 16));
    const std::string_view current = wire::GetText(body + 16, 12);
    const std::string fresh(wire::GetText(body + 28, 12));
    if (!m_server.Accounts().Verify(user, current)) {
        m_server.Log(m_peer + ": password change refused for '" + user + "'");
        return SendError("原密码错误，密码未修改。") ? 0 : -1;
    }
    if (!m_server.ChangePassword(user, fresh))
        return SendError("新密码无效，密码未修改。") ? 0 : -1;
    m_server.Log(m_peer + ": password changed for '" + user + "'");
    uint8_t reply[4] = {};
    return QueueFrame(30, 1, 0, reply, sizeof reply) ? 0 : -1;
}
