#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class ESock;

// Opening a client's TCP connection: directly, through a SOCKS5 (RFC 1928 / 1929), SOCKS4 or
// HTTP CONNECT proxy, and optionally through the relay ("green channel"), which is reached as
// the target and then asked for its channel with an HTTP CONNECT line. Every handshake read is
// bounded and reads exactly the reply it expects, so no handshake byte is left in the stream
// for the frame reader. Blocking, on the caller's thread.
namespace proxy {

// Result codes of Connect and ProxyConnect.
enum ConnectResult : int {
    kConnected = 0,
    kTargetFailed = 1,    // target refused or unreachable, or the proxy refused the request
    kProxyFailed = 2,     // proxy or relay unreachable, or a send or receive failed
    kAuthFailed = 3,      // authentication failed or not possible
};

// Proxy kinds of [ProxyServer] UseProxy: 1 SOCKS5, 2 SOCKS4, anything else HTTP CONNECT.
enum ProxyKind : int { kNone = 0, kSocks5 = 1, kSocks4 = 2, kHttp = 3 };

// The longest HTTP or relay answer header read before the handshake gives up.
constexpr size_t kMaxHttpAnswer = 8201;

// user SERVER.INI [ProxyServer] and program SERVER.INI [Server] GC / GCPort. The proxy
// password is never read from a file here: it comes from the secret store through
// SetProxyPassword (a clear value left in an old file is taken only until it is migrated).
struct TProxySettings {
    int useProxy = 0;
    bool greenWay = false;
    std::string address;
    uint16_t port = 0;
    std::string user;
    std::string password;
    bool certUser = false;
    std::string relayHost;
    uint16_t relayPort = 443;

    static TProxySettings Read(const std::string& userServerIni, const std::string& programServerIni);
};

// The proxy password of this session (GBK); set by the connect dialog from the secret store.
void SetProxyPassword(std::string_view password);
std::string ProxyPassword();

// Connects `socket` (created, not yet connected) to host:port as the settings say. On a
// nonzero result `error` holds the text for the user (UTF-8); the socket is closed by every
// proxy failure, left to the caller otherwise (the callers close it on any nonzero result).
int Connect(ESock& socket, const char* host, uint16_t port, const TProxySettings& settings, std::string& error);
// Connect with the settings of the user folder's SERVER.INI and programFolder's SERVER.INI.
int Connect(ESock& socket, const char* host, uint16_t port, const std::string& programFolder, std::string& error);
// Through the configured proxy only (kind as UseProxy).
int ProxyConnect(ESock& socket, const char* host, uint16_t port, int kind, const TProxySettings& settings,
                 std::string& error);

// Standard Base64 (RFC 4648 alphabet, '=' padding). With lineBreaks a CR LF follows every 18th
// four-character group (72 characters), also the last one; without, the value is one line (the
// form an HTTP header needs).
std::string EncodeBase64(std::string_view bytes, bool lineBreaks = true);

}  // namespace proxy
