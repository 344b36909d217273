/*
 * Runs proxy::Connect through real proxy programs to a real quote server on loopback. The fixture
 * starts the quote server for each test; a test then starts a proxy, builds settings from its port
 * and connects a fresh socket. A log-in over that socket proves that the tunnel carries data,
 * since a result of 0 covers only the proxy's handshake. StartProxy must come before Settings,
 * which reads the port it stored.
 */
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "market/proxy_connect.h"
#include "market_fixture.h"
#include "connect_peers.h"

namespace {

using connect_peers::kProxyPassword;
using connect_peers::kProxyUser;
using connect_peers::Peer;
using connect_peers::ProgramName;
using connect_peers::ProxyPeer;
using connect_peers::QuoteServer;
using connect_peers::TestSock;

class RealProxy : public ::testing::Test {
protected:
    void SetUp() override
    {
        connect_peers::EnsureApp();
        const std::string why = m_server.Start();
        if (!why.empty())
            GTEST_FAIL() << why;
    }

    // Starts the proxy; false when its program is not installed.
    bool StartProxy(Peer p)
    {
        if (!m_proxy.Start(p, m_dir.path()))
            return false;
        // Taken anew after each start, because Settings points the client at this port.
        m_proxyPort = m_proxy.Port();
        return true;
    }

    // Kind 1 is SOCKS5, 2 is SOCKS4 and 3 is HTTP CONNECT. The cert flag is separate from the user
    // and password, so a row can ask for log-in data on a protocol that does not send it.
    proxy::TProxySettings Settings(int kind, bool cert, const char* user, const char* password) const
    {
        proxy::TProxySettings s;
        s.useProxy = kind;
        s.address = "127.0.0.1";
        s.port = m_proxyPort;
        s.certUser = cert;
        s.user = user;
        s.password = password;
        return s;
    }

    QTemporaryDir m_dir;
    QuoteServer m_server;
    ProxyPeer m_proxy;
    uint16_t m_proxyPort = 0;
};

struct Path {
    const char* name;
    Peer peer;
    int kind;
    bool cert;
    const char* user;
    const char* password;
    // 0 when the tunnel stands, 3 when the proxy refuses the credentials. The error text must
    // match exactly, and is empty on success.
    int code;        // of Connect
    const char* text;
};

// Through each real proxy to the real quote server, then the log-in; wrong credentials give the
// handshake's texts.
TEST_F(RealProxy, ConnectsThroughEachProxyAndLogsIn)
{
    const Path paths[] = {
        {"HTTP CONNECT", Peer::Tinyproxy, 3, false, "", "", 0, ""},
        {"HTTP CONNECT with Basic", Peer::TinyproxyAuth, 3, true, kProxyUser, kProxyPassword, 0, ""},
        {"HTTP wrong password", Peer::TinyproxyAuth, 3, true, kProxyUser, "wrong", 3, "代理服务器认证失败。"},
        {"HTTP no credentials", Peer::TinyproxyAuth, 3, false, "", "", 3, "代理服务器需要身份验证。"},
        {"SOCKS5", Peer::Microsocks, 1, false, "", "", 0, ""},
        {"SOCKS5 with user and password", Peer::MicrosocksAuth, 1, true, kProxyUser, kProxyPassword, 0, ""},
        {"SOCKS5 wrong password", Peer::MicrosocksAuth, 1, true, kProxyUser, "wrong", 3, "代理服务器认证失败。"},
        {"SOCKS5 no credentials", Peer::MicrosocksAuth, 1, false, "", "", 3, "代理服务器认证失败。"},
        {"SOCKS4", Peer::Dante, 2, false, "", "", 0, ""},
        {"SOCKS4 with CertUser sends none", Peer::Dante, 2, true, kProxyUser, kProxyPassword, 0, ""},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        // The rows share one proxy object, so the previous program is stopped before the next
        // starts.
        m_proxy.Stop();
        if (!StartProxy(p.peer)) {
            std::printf("[  SKIP    ] %s: %s is not installed\n", p.name, ProgramName(p.peer));
            continue;
        }
        TestSock s;
        ASSERT_TRUE(s.Create());
        std::string error;
        const int r = proxy::Connect(s, "127.0.0.1", m_server.Port(), Settings(p.kind, p.cert, p.user, p.password), error);
        EXPECT_EQ(r, p.code) << error;
        EXPECT_EQ(error, p.text);
        if (r == 0) {
            // Reply 3 is an accepted log-in, 2 a refused one.
            EXPECT_EQ(connect_peers::LoginReply(s, QuoteServer::kUser, QuoteServer::kPassword), 3);
        }
    }
}

TEST_F(RealProxy, WrongQuoteAccountAndClosedTargetThroughTheProxy)
{
    for (Peer peer : {Peer::Tinyproxy, Peer::Microsocks, Peer::Dante}) {
        SCOPED_TRACE(ProgramName(peer));
        m_proxy.Stop();
        // A missing program ends this whole test as skipped, whereas the table test above passes
        // over just that row.
        if (!StartProxy(peer))
            GTEST_SKIP() << ProgramName(peer) << " is not installed";
        const int kind = peer == Peer::Tinyproxy ? 3 : peer == Peer::Microsocks ? 1 : 2;
        {
            TestSock s;
            ASSERT_TRUE(s.Create());
            std::string error;
            // A wrong quote account does not disturb the proxy step: Connect still gives 0, and
            // the refusal comes later from the server.
            ASSERT_EQ(proxy::Connect(s, "127.0.0.1", m_server.Port(), Settings(kind, false, "", ""), error), 0);
            EXPECT_EQ(connect_peers::LoginReply(s, QuoteServer::kUser, "bad-pass"), 2);  // the server's refusal
        }
        {
            TestSock s;
            ASSERT_TRUE(s.Create());
            std::string error;
            // The proxy itself is reachable but the target port has no listener. This must give 1,
            // not the credentials code 3, and leave the socket closed.
            EXPECT_EQ(proxy::Connect(s, "127.0.0.1", connect_peers::FreeLoopbackPort(), Settings(kind, false, "", ""), error),
                      1);
            EXPECT_FALSE(s.IsOpen());
        }
    }
}

TEST_F(RealProxy, DirectConnectionLogsIn)
{
    TestSock s;
    ASSERT_TRUE(s.Create());
    std::string error;
    // Default settings mean no proxy. A closed port gives the same result 1 here as it does
    // through a proxy.
    ASSERT_EQ(proxy::Connect(s, "127.0.0.1", m_server.Port(), proxy::TProxySettings{}, error), 0);
    EXPECT_EQ(connect_peers::LoginReply(s, QuoteServer::kUser, QuoteServer::kPassword), 3);
    TestSock t;
    ASSERT_TRUE(t.Create());
    EXPECT_EQ(proxy::Connect(t, "127.0.0.1", connect_peers::FreeLoopbackPort(), proxy::TProxySettings{}, error), 1);
}

}  // namespace
