#include "market/proxy_connect.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/gbk.h"
#include "platform/profile.h"
#include "market/esock.h"
#include "market/market_env.h"

namespace proxy {
namespace {

constexpr const char* kTextProxyUnreachable = "无法连接代理服务器。";
constexpr const char* kTextProxyAuthFailed = "代理服务器认证失败。";
constexpr const char* kTextProxyNeedsAuth = "代理服务器需要身份验证。";
constexpr const char* kTextSocks4NoNames = "SOCKS4 代理不支持域名。";
constexpr const char* kTextRelaySend = "发送数据失败，无法通过绿色通道中转。";
constexpr const char* kTextRelayReceive = "接收数据失败，无法通过绿色通道中转。";
constexpr const char* kTextRelayRefused = "认证失败，无法通过绿色通道中转。";

constexpr char kRelayRequest[] = "CONNECT 127.0.0.1:80 HTTP/1.0\r\nUser-Agent: Vemo/1.0\r\n\r\n";
constexpr char kRelayAccepted[] = "HTTP/1.0 200 ";

std::mutex g_passwordLock;
std::string g_password;

// An HTTP answer header, one byte at a time so that nothing behind the blank line is taken
// from the tunnel. complete: the blank line came within kMaxHttpAnswer bytes. failed: a read
// failed or the peer closed before it.
struct HttpAnswer {
    std::string text;
    bool complete = false;
    bool failed = false;
};

// earlyStop: asked after each byte; true ends the read there (the relay's check of its first 13 bytes).
template <typename Check>
HttpAnswer ReadHttpAnswer(ESock& socket, Check&& earlyStop)
{
    HttpAnswer answer;
    answer.text.reserve(256);
    while (answer.text.size() < kMaxHttpAnswer) {
        char c = 0;
        if (socket.Receive(&c, 1) != 1) {
            answer.failed = true;
            return answer;
        }
        answer.text.push_back(c);
        if (earlyStop(answer.text))
            return answer;
        const size_t n = answer.text.size();
        if (n >= 4 && answer.text.compare(n - 4, 4, "\r\n\r\n") == 0) {
            answer.complete = true;
            return answer;
        }
    }
    return answer;
}

// Four bytes of a dotted IPv4 address ("a.b.c.d", each 0-255); false for anything else.
bool ParseDottedIPv4(const char* host, uint8_t out[4])
{
    int part = 0;
    int value = -1;
    for (const char* p = host;; ++p) {
        if (*p >= '0' && *p <= '9') {
            value = (value < 0 ? 0 : value * 10) + (*p - '0');
            if (value > 255)
                return false;
        } else if (*p == '.' || *p == 0) {
            if (value < 0 || part > 3)
                return false;
            out[part++] = uint8_t(value);
            value = -1;
            if (*p == 0)
                return part == 4;
        } else {
            return false;
        }
    }
}

int Fail(ESock& socket, int code, const char* text, std::string& error)
{
    socket.Close();
    error = text ? text : "";
    return code;
}

int Socks5(ESock& socket, const char* host, uint16_t port, const TProxySettings& s, std::string& error)
{
    const uint8_t greeting[3] = {5, 1, uint8_t(s.certUser ? 2 : 0)};
    if (!socket.SendAll(greeting, sizeof greeting))
        return Fail(socket, kProxyFailed, kTextProxyUnreachable, error);
    uint8_t choice[2] = {};
    if (socket.ReceiveUpTo(choice, 2) != 2 || choice[0] != 5 || (choice[1] != 0 && choice[1] != 2))
        return Fail(socket, kAuthFailed, kTextProxyAuthFailed, error);
    if (choice[1] == 2) {
        if (!s.certUser)
            return Fail(socket, kAuthFailed, kTextProxyNeedsAuth, error);
        // RFC 1929: 01, ULEN, UNAME, PLEN, PASSWD (each at most 255 bytes).
        const size_t ulen = std::min<size_t>(s.user.size(), 255);
        const size_t plen = std::min<size_t>(s.password.size(), 255);
        std::string packet;
        packet.reserve(3 + ulen + plen);
        packet.push_back(1);
        packet.push_back(char(ulen));
        packet.append(s.user, 0, ulen);
        packet.push_back(char(plen));
        packet.append(s.password, 0, plen);
        if (!socket.SendAll(packet.data(), packet.size()))
            return Fail(socket, kProxyFailed, kTextProxyUnreachable, error);
        uint8_t status[2] = {};
        if (socket.ReceiveUpTo(status, 2) != 2 || status[0] != 1 || status[1] != 0)
            return Fail(socket, kAuthFailed, kTextProxyAuthFailed, error);
    }

    std::string request = {5, 1, 0};
    uint8_t ip[4];
    if (ParseDottedIPv4(host, ip)) {
        request.push_back(1);
        request.append(reinterpret_cast<const char*>(ip), 4);
    } else {
        const size_t length = std::strlen(host);
        if (length == 0 || length > 255)
            return Fail(socket, kTargetFailed, nullptr, error);
        request.push_back(3);
        request.push_back(char(length));
        request.append(host, length);
    }
    request.push_back(char(port >> 8));
    request.push_back(char(port & 0xFF));
    if (!socket.SendAll(request.data(), request.size()))
        return Fail(socket, kProxyFailed, kTextProxyUnreachable, error);

    // VER REP RSV ATYP, then the bound address of the type's length and the port.
    uint8_t reply[4 + 1 + 255 + 2] = {};
    const size_t head = socket.ReceiveUpTo(reply, 4);
    if (head < 2 || reply[1] != 0)
        return Fail(socket, kTargetFailed, nullptr, error);
    if (head < 4)
        return Fail(socket, kProxyFailed, kTextProxyUnreachable, error);
    size_t rest = 0;
    switch (reply[3]) {
    case 1:
        rest = 4 + 2;
        break;
    case 4:
        rest = 16 + 2;
        break;
    case 3:
        if (socket.ReceiveUpTo(reply + 4, 1) != 1)
            return Fail(socket, kProxyFailed, kTextProxyUnreachable, error);
        rest = size_t(reply[4]) + 2;
        break;
    default:
        return Fail(socket, kTargetFailed, nullptr, error);
    }
    if (socket.ReceiveUpTo(reply + 5, rest) != rest)
        return Fail(socket, kProxyFailed, kTextProxyUnreachable, error);
    return kConnected;
}

int Socks4(ESock& socket, const uint8_t ip[4], uint16_t port, std::string& error)
{
    // VN 4, CD 1, DSTPORT, DSTIP, empty USERID.
    const uint8_t request[9] = {4, 1, uint8_t(port >> 8), uint8_t(port & 0xFF), ip[0], ip[1], ip[2], ip[3], 0};
    if (!socket.SendAll(request, sizeof request))
        return Fail(socket, kProxyFailed, kTextProxyUnreachable, error);
    uint8_t reply[8] = {};
    const size_t got = socket.ReceiveUpTo(reply, sizeof reply);
    if (got < 2 || reply[1] != 90)
        return Fail(socket, kTargetFailed, nullptr, error);
    if (got < sizeof reply)
        return Fail(socket, kProxyFailed, kTextProxyUnreachable, error);
    return kConnected;
}

// "HTTP/1.0 " or "HTTP/1.1 " (ASCII case aside), then the status code.
bool StartsWithStatus(std::string_view text, std::string_view code)
{
    const std::string_view version = text.substr(0, 9);
    return (GbkCompareNoCase(version, "HTTP/1.0 ") == 0 || GbkCompareNoCase(version, "HTTP/1.1 ") == 0) &&
           text.substr(9, 3) == code;
}

int HttpConnect(ESock& socket, const char* host, uint16_t port, const TProxySettings& s, std::string& error)
{
    std::string request = "CONNECT ";
    request += host;
    request += ':';
    request += std::to_string(port);
    request += " HTTP/1.0\r\n";
    if (s.certUser) {
        request += "Proxy-Authorization:Basic ";
        request += EncodeBase64(s.user + ":" + s.password, false);
        request += "\r\n";
    }
    request += "\r\n";
    if (!socket.SendAll(request.data(), request.size()))
        return Fail(socket, kProxyFailed, kTextProxyUnreachable, error);
    const HttpAnswer answer = ReadHttpAnswer(socket, [](const std::string&) { return false; });
    if (answer.text.size() <= 11)
        return Fail(socket, kProxyFailed, kTextProxyUnreachable, error);
    // Some proxies answer wrong credentials with 401 instead of 407; both are a refused log-in.
    if (StartsWithStatus(answer.text, "407") || StartsWithStatus(answer.text, "401"))
        return Fail(socket, kAuthFailed, s.certUser ? kTextProxyAuthFailed : kTextProxyNeedsAuth, error);
    if (StartsWithStatus(answer.text, "200")) {
        // The tunnel starts behind the blank line; without it the stream is not aligned.
        if (!answer.complete)
            return Fail(socket, kProxyFailed, kTextProxyUnreachable, error);
        return kConnected;
    }
    return Fail(socket, kTargetFailed, nullptr, error);
}

int Relay(ESock& socket, std::string& error)
{
    constexpr size_t kRequestLength = sizeof kRelayRequest - 1;
    if (!socket.SendAll(kRelayRequest, kRequestLength))
        return Fail(socket, kProxyFailed, kTextRelaySend, error);
    constexpr size_t kStatusLength = sizeof kRelayAccepted - 1;
    const HttpAnswer answer = ReadHttpAnswer(socket, [](const std::string& text) {
        return text.size() == kStatusLength && text != kRelayAccepted;
    });
    if (answer.text.size() >= kStatusLength && answer.text.compare(0, kStatusLength, kRelayAccepted) != 0) {
        error = kTextRelayRefused;
        return kAuthFailed;
    }
    if (!answer.complete) {
        error = kTextRelayReceive;
        return kProxyFailed;
    }
    return kConnected;
}

}  // namespace

TProxySettings TProxySettings::Read(const std::string& userServerIni, const std::string& programServerIni)
{
    TProxySettings s;
    const std::string& u = userServerIni;
    s.useProxy = int(GetPrivateProfileInt("ProxyServer", "UseProxy", 0, u));
    s.greenWay = GetPrivateProfileInt("ProxyServer", "GreenWay", 0, u) != 0;
    s.address = ReadProfileString("ProxyServer", "Address", "", u, 64);
    s.port = uint16_t(GetPrivateProfileInt("ProxyServer", "Port", 0, u));
    s.user = ReadProfileString("ProxyServer", "UserName", "", u, 32);
    s.password = ProxyPassword();
    if (s.password.empty())
        s.password = ReadProfileString("ProxyServer", "Password", "", u, 32);
    s.certUser = GetPrivateProfileInt("ProxyServer", "CertUser", 0, u) != 0;
    s.relayHost = ReadProfileString("Server", "GC", "", programServerIni, 64);
    s.relayPort = uint16_t(GetPrivateProfileInt("Server", "GCPort", 443, programServerIni));
    return s;
}

void SetProxyPassword(std::string_view password)
{
    std::lock_guard lock(g_passwordLock);
    g_password.assign(password);
}

std::string ProxyPassword()
{
    std::lock_guard lock(g_passwordLock);
    return g_password;
}

int Connect(ESock& socket, const char* host, uint16_t port, const TProxySettings& s, std::string& error)
{
    error.clear();
    std::string target = host ? host : "";
    if (s.greenWay) {
        target = s.relayHost;
        port = s.relayPort;
    }
    int result;
    if (s.useProxy != 0)
        result = ProxyConnect(socket, target.c_str(), port, s.useProxy, s, error);
    else
        result = socket.Connect(target.c_str(), port) ? kConnected : kTargetFailed;
    if (!s.greenWay || result != kConnected)
        return result;
    return Relay(socket, error);
}

int Connect(ESock& socket, const char* host, uint16_t port, const std::string& programFolder, std::string& error)
{
    std::string folder = programFolder.empty() ? std::string("./") : programFolder;
    if (folder.back() != '/')
        folder += '/';
    const TProxySettings s = TProxySettings::Read(market::UserFolder() + "SERVER.INI", folder + "SERVER.INI");
    return Connect(socket, host, port, s, error);
}

int ProxyConnect(ESock& socket, const char* host, uint16_t port, int kind, const TProxySettings& s,
                 std::string& error)
{
    error.clear();
    if (!host)
        host = "";
    uint8_t ip[4] = {};
    if (kind == kSocks4 && !ParseDottedIPv4(host, ip))
        return Fail(socket, kAuthFailed, kTextSocks4NoNames, error);
    if (!socket.Connect(s.address.c_str(), s.port))
        return Fail(socket, kProxyFailed, kTextProxyUnreachable, error);
    switch (kind) {
    case kSocks5:
        return Socks5(socket, host, port, s, error);
    case kSocks4:
        return Socks4(socket, ip, port, error);
    default:
        return HttpConnect(socket, host, port, s, error);
    }
}

std::string EncodeBase64(std::string_view bytes, bool lineBreaks)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    const size_t groups = (bytes.size() + 2) / 3;
    out.reserve(groups * 4 + (lineBreaks ? groups / 18 * 2 : 0));
    size_t written = 0;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (n > 1)
            v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (n > 2)
            v |= uint8_t(bytes[i + 2]);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(n > 1 ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back(n > 2 ? kAlphabet[v & 63] : '=');
        if (lineBreaks && ++written % 18 == 0)
            out += "\r\n";
    }
    return out;
}

}  // namespace proxy
