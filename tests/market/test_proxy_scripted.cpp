#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "market/proxy_connect.h"
#include "market_fixture.h"
#include "connect_peers.h"

namespace {

using connect_peers::ScriptedPeer;
using connect_peers::TestSock;

std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(char(v));
    return s;
}

proxy::TProxySettings Through(int kind, uint16_t port, bool cert = false, std::string user = {},
                              std::string password = {})
{
    proxy::TProxySettings s;
    s.useProxy = kind;
    s.address = "127.0.0.1";
    s.port = port;
    s.certUser = cert;
    s.user = std::move(user);
    s.password = std::move(password);
    return s;
}

// Reads n bytes from the tunnel (what the peer sent behind its handshake reply).
std::string ReadTunnel(TestSock& s, size_t n)
{
    std::string out(n, '\0');
    size_t got = 0;
    while (got < n) {
        const int r = s.Receive(out.data() + got, int(n - got));
        if (r <= 0)
            break;
        got += size_t(r);
    }
    out.resize(got);
    return out;
}

class ProxyScripted : public ::testing::Test {
protected:
    void SetUp() override { connect_peers::EnsureApp(); }
};

TEST(EncodeBase64, StandardAlphabetPaddingAndLineBreaks)
{
    struct Case {
        std::string in;
        bool lines;
        std::string out;
    };
    const std::string s54(54, 'a');
    std::string a72;
    for (int i = 0; i < 18; ++i)
        a72 += "YWFh";
    const Case cases[] = {
        {"", true, ""},
        {"f", true, "Zg=="},
        {"fo", true, "Zm8="},
        {"foo", true, "Zm9v"},
        {":", true, "Og=="},                        // CertUser with an empty user and password
        {Bytes({0xFF, 0xFE, 0x00}), true, "//4A"},
        {s54, true, a72 + "\r\n"},                  // the 18th group is the last: CR LF all the same
        {s54 + "a", true, a72 + "\r\nYQ=="},
        {s54 + "a", false, a72 + "YQ=="},           // one line
    };
    for (const Case& c : cases)
        EXPECT_EQ(proxy::EncodeBase64(c.in, c.lines), c.out) << c.in.size() << " bytes";
}

// Answers whose bound address has each SOCKS5 type: the whole reply is taken, and the bytes the
// peer sends behind it reach the tunnel untouched.
TEST_F(ProxyScripted, Socks5ReplyIsReadToTheLengthOfItsAddressType)
{
    struct Case {
        const char* name;
        std::string reply;
    };
    const Case cases[] = {
        {"IPv4", Bytes({5, 0, 0, 1, 10, 0, 0, 1, 0x1F, 0x90})},
        {"domain", Bytes({5, 0, 0, 3, 11}) + "example.com" + Bytes({0x1F, 0x90})},
        {"IPv6", Bytes({5, 0, 0, 4, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x1F, 0x90})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // greeting 3, request 5 + 11 ("quote.local") + 2.
        ScriptedPeer peer({Bytes({5, 0}), c.reply + "XY"}, {3, 18});
        TestSock s;
        ASSERT_TRUE(s.Create());
        std::string error;
        EXPECT_EQ(proxy::ProxyConnect(s, "quote.local", 13130, proxy::kSocks5, Through(1, peer.Port()), error), 0)
            << error;
        EXPECT_EQ(ReadTunnel(s, 2), "XY");
        s.Send("Z", 1);
        EXPECT_EQ(peer.Received(), Bytes({5, 1, 0}) + Bytes({5, 1, 0, 3, 11}) + "quote.local" + Bytes({0x33, 0x4A}) + "Z");
    }
}

TEST_F(ProxyScripted, Socks5FailuresGiveTheirCodesAndTexts)
{
    struct Case {
        const char* name;
        bool cert;
        std::vector<std::string> answers;
        std::vector<size_t> sizes;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {"no acceptable method", false, {Bytes({5, 0xFF})}, {3}, 3, "代理服务器认证失败。"},
        {"not version 5", false, {Bytes({4, 0})}, {3}, 3, "代理服务器认证失败。"},
        {"proxy wants a password", false, {Bytes({5, 2})}, {3}, 3, "代理服务器需要身份验证。"},
        {"password refused", true, {Bytes({5, 2}), Bytes({1, 1})}, {3, 6}, 3, "代理服务器认证失败。"},
        {"request refused", false, {Bytes({5, 0}), Bytes({5, 5, 0, 1, 0, 0, 0, 0, 0, 0})}, {3, 10}, 1, ""},
        {"reply cut after 3 bytes", false, {Bytes({5, 0}), Bytes({5, 0, 0})}, {3, 10}, 2, "无法连接代理服务器。"},
        {"bound address cut", false, {Bytes({5, 0}), Bytes({5, 0, 0, 3, 20}) + "abc"}, {3, 10}, 2,
         "无法连接代理服务器。"},
        {"unknown address type", false, {Bytes({5, 0}), Bytes({5, 0, 0, 9, 0, 0})}, {3, 10}, 1, ""},
        {"one byte only", false, {Bytes({5, 0}), Bytes({5})}, {3, 10}, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer(c.answers, c.sizes);
        TestSock s;
        ASSERT_TRUE(s.Create());
        std::string error;
        EXPECT_EQ(proxy::ProxyConnect(s, "10.1.2.3", 80, proxy::kSocks5, Through(1, peer.Port(), c.cert, "u", "pw"),
                                      error),
                  c.code);
        EXPECT_EQ(error, c.text);
        EXPECT_FALSE(s.IsOpen());
    }
}

TEST_F(ProxyScripted, Socks5SendsUserAndPasswordAsRfc1929)
{
    ScriptedPeer peer({Bytes({5, 2}), Bytes({1, 0}), Bytes({5, 0, 0, 1, 0, 0, 0, 0, 0, 0})}, {3, 9, 10});
    TestSock s;
    ASSERT_TRUE(s.Create());
    std::string error;
    ASSERT_EQ(proxy::ProxyConnect(s, "10.1.2.3", 80, proxy::kSocks5, Through(1, peer.Port(), true, "bob", "pw1"),
                                  error),
              0);
    s.Send("Z", 1);
    EXPECT_EQ(peer.Received(), Bytes({5, 1, 2}) + Bytes({1, 3}) + "bob" + Bytes({3}) + "pw1" +
                                   Bytes({5, 1, 0, 1, 10, 1, 2, 3, 0, 80}) + "Z");
}

TEST_F(ProxyScripted, Socks4SendsNoCredentialsAndReadsTheWholeReply)
{
    ScriptedPeer peer({Bytes({0, 90, 0, 0, 0, 0, 0, 0}) + "XY"}, {9});
    TestSock s;
    ASSERT_TRUE(s.Create());
    std::string error;
    ASSERT_EQ(proxy::ProxyConnect(s, "127.0.0.1", 13130, proxy::kSocks4,
                                  Through(2, peer.Port(), true, "user", "secret"), error),
              0);
    EXPECT_EQ(ReadTunnel(s, 2), "XY");
    s.Send("Z", 1);
    EXPECT_EQ(peer.Received(), Bytes({4, 1, 0x33, 0x4A, 127, 0, 0, 1, 0}) + "Z");
}

TEST_F(ProxyScripted, Socks4RefusesNamesBeforeSendingAndReportsBadReplies)
{
    {
        ScriptedPeer peer({""}, {1});
        TestSock s;
        ASSERT_TRUE(s.Create());
        std::string error;
        EXPECT_EQ(proxy::ProxyConnect(s, "quote.local", 13130, proxy::kSocks4, Through(2, peer.Port()), error), 3);
        EXPECT_EQ(error, "SOCKS4 代理不支持域名。");
        EXPECT_EQ(peer.Received(), "");
    }
    struct Case {
        std::string reply;
        int code;
    };
    const Case cases[] = {{Bytes({0, 91, 0, 0, 0, 0, 0, 0}), 1}, {Bytes({0, 90, 0}), 2}, {Bytes({0}), 1}};
    for (const Case& c : cases) {
        ScriptedPeer peer({c.reply}, {9});
        TestSock s;
        ASSERT_TRUE(s.Create());
        std::string error;
        EXPECT_EQ(proxy::ProxyConnect(s, "127.0.0.1", 1, proxy::kSocks4, Through(2, peer.Port()), error), c.code);
        EXPECT_FALSE(s.IsOpen());
    }
}

TEST_F(ProxyScripted, HttpAnswersByStatusLine)
{
    struct Case {
        const char* name;
        std::string answer;
        bool cert;
        int code;
        const char* text;
        bool tunnel;
    };
    const Case cases[] = {
        {"1.0 200", "HTTP/1.0 200 Connection established\r\n\r\nXY", false, 0, "", true},
        {"lower case", "http/1.1 200 connection established\r\nvia: x\r\n\r\nXY", false, 0, "", true},
        {"407 without credentials", "HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", false, 3,
         "代理服务器需要身份验证。", false},
        {"407 with credentials", "HTTP/1.0 407 Denied\r\n\r\n", true, 3, "代理服务器认证失败。", false},
        {"401 with credentials", "HTTP/1.0 401 Unauthorized\r\n\r\n", true, 3, "代理服务器认证失败。", false},
        {"short", "HTTP/1.0 2", false, 2, "无法连接代理服务器。", false},
        {"200 without the blank line", "HTTP/1.0 200 OK\r\nVia: x\r\n", false, 2, "无法连接代理服务器。", false},
        {"403", "HTTP/1.1 403 Forbidden\r\n\r\n", false, 1, "", false},
        {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n\r\n", false, 1, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer({c.answer}, {ScriptedPeer::kHttpRequest});
        TestSock s;
        ASSERT_TRUE(s.Create());
        std::string error;
        EXPECT_EQ(proxy::ProxyConnect(s, "quote.local", 13130, proxy::kHttp, Through(3, peer.Port(), c.cert, "a", "b"),
                                      error),
                  c.code);
        EXPECT_EQ(error, c.text);
        if (c.tunnel) {
            EXPECT_EQ(ReadTunnel(s, 2), "XY");
        }
    }
}

TEST_F(ProxyScripted, HttpRequestCarriesOneLineBasicCredentials)
{
    const std::string user(30, 'u');
    const std::string password(30, 'p');  // 61 bytes with the colon: more than 72 Base64 characters
    ScriptedPeer peer({"HTTP/1.0 200 OK\r\n\r\n"}, {ScriptedPeer::kHttpRequest});
    TestSock s;
    ASSERT_TRUE(s.Create());
    std::string error;
    ASSERT_EQ(proxy::ProxyConnect(s, "quote.local", 13130, proxy::kHttp, Through(3, peer.Port(), true, user, password),
                                  error),
              0);
    s.Send("Z", 1);
    EXPECT_EQ(peer.Received(), "CONNECT quote.local:13130 HTTP/1.0\r\nProxy-Authorization:Basic " +
                                   proxy::EncodeBase64(user + ":" + password, false) + "\r\n\r\nZ");
}

TEST_F(ProxyScripted, HttpAnswerIsBounded)
{
    // A peer that never ends its header: the reader stops at the bound instead of reading forever.
    ScriptedPeer peer({"HTTP/1.0 200 OK\r\n" + std::string(proxy::kMaxHttpAnswer + 100, 'x')},
                      {ScriptedPeer::kHttpRequest});
    TestSock s;
    ASSERT_TRUE(s.Create());
    std::string error;
    EXPECT_EQ(proxy::ProxyConnect(s, "quote.local", 1, proxy::kHttp, Through(3, peer.Port()), error), 2);
}

TEST_F(ProxyScripted, RelayHandshake)
{
    struct Case {
        const char* name;
        std::string answer;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {"accepted", "HTTP/1.0 200 OK\r\n\r\nXY", 0, ""},
        {"refused", "HTTP/1.0 403 Forbidden\r\n\r\n", 3, "认证失败，无法通过绿色通道中转。"},
        {"HTTP/1.1 is not the relay's answer", "HTTP/1.1 200 OK\r\n\r\n", 3, "认证失败，无法通过绿色通道中转。"},
        {"closed early", "HTTP/1.0 2", 2, "接收数据失败，无法通过绿色通道中转。"},
        {"closed before the blank line", "HTTP/1.0 200 OK\r\n", 2, "接收数据失败，无法通过绿色通道中转。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer({c.answer}, {ScriptedPeer::kHttpRequest});
        proxy::TProxySettings settings;
        settings.greenWay = true;
        settings.relayHost = "127.0.0.1";
        settings.relayPort = peer.Port();
        TestSock s;
        ASSERT_TRUE(s.Create());
        std::string error;
        EXPECT_EQ(proxy::Connect(s, "198.51.100.1", 13130, settings, error), c.code);
        EXPECT_EQ(error, c.text);
        if (c.code == 0) {
            EXPECT_EQ(ReadTunnel(s, 2), "XY");
            s.Send("Z", 1);
            EXPECT_EQ(peer.Received(), "CONNECT 127.0.0.1:80 HTTP/1.0\r\nUser-Agent: Vemo/1.0\r\n\r\nZ");
        }
    }
}

TEST_F(ProxyScripted, RelayThroughAProxyAndWithoutItsHost)
{
    // The relay is the proxy's target: the proxy is asked for GC:GCPort, then the relay line follows.
    ScriptedPeer peer({"HTTP/1.0 200 OK\r\n\r\n", "HTTP/1.0 200 OK\r\n\r\n"},
                      {ScriptedPeer::kHttpRequest, ScriptedPeer::kHttpRequest});
    proxy::TProxySettings settings = Through(3, peer.Port());
    settings.greenWay = true;
    settings.relayHost = "relay.local";
    settings.relayPort = 443;
    TestSock s;
    ASSERT_TRUE(s.Create());
    std::string error;
    ASSERT_EQ(proxy::Connect(s, "198.51.100.1", 13130, settings, error), 0) << error;
    s.Send("Z", 1);
    EXPECT_EQ(peer.Received(), "CONNECT relay.local:443 HTTP/1.0\r\n\r\n"
                               "CONNECT 127.0.0.1:80 HTTP/1.0\r\nUser-Agent: Vemo/1.0\r\n\r\nZ");

    // GreenWay without a GC entry: an empty host name, which does not connect.
    ESock::SetResolveRetryDelayMs(0);
    proxy::TProxySettings empty;
    empty.greenWay = true;
    TestSock t;
    ASSERT_TRUE(t.Create());
    EXPECT_EQ(proxy::Connect(t, "127.0.0.1", 13130, empty, error), 1);
    ESock::SetResolveRetryDelayMs(500);
}

TEST_F(ProxyScripted, UnreachableProxy)
{
    for (int kind : {1, 2, 3}) {
        TestSock s;
        ASSERT_TRUE(s.Create());
        std::string error;
        EXPECT_EQ(proxy::ProxyConnect(s, "127.0.0.1", 80, kind, Through(kind, connect_peers::FreeLoopbackPort()), error), 2);
        EXPECT_EQ(error, "无法连接代理服务器。");
        EXPECT_FALSE(s.IsOpen());
    }
}

class ProxySettingsFile : public MarketFolder {};

TEST_F(ProxySettingsFile, ReadsBothFilesAndTakesThePasswordFromMemory)
{
    Write(UserFile("SERVER.INI"), "[ProxyServer]\r\nUseProxy=2\r\nGreenWay=1\r\nAddress=10.0.0.9\r\nPort=1081\r\n"
                                  "UserName=bob\r\nPassword=old\r\nCertUser=1\r\n");
    Write(Cfg() + "SERVER.INI", "[Server]\r\nGC=relay.local\r\n");
    proxy::SetProxyPassword("");
    proxy::TProxySettings s = proxy::TProxySettings::Read(UserFile("SERVER.INI"), Cfg() + "SERVER.INI");
    EXPECT_EQ(s.useProxy, 2);
    EXPECT_TRUE(s.greenWay);
    EXPECT_EQ(s.address, "10.0.0.9");
    EXPECT_EQ(s.port, 1081);
    EXPECT_EQ(s.user, "bob");
    EXPECT_EQ(s.password, "old");  // an old file not yet migrated
    EXPECT_TRUE(s.certUser);
    EXPECT_EQ(s.relayHost, "relay.local");
    EXPECT_EQ(s.relayPort, 443);
    proxy::SetProxyPassword("fromstore");
    s = proxy::TProxySettings::Read(UserFile("SERVER.INI"), Cfg() + "SERVER.INI");
    EXPECT_EQ(s.password, "fromstore");
    proxy::SetProxyPassword("");
}

}  // namespace
