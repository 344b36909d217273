// A client that writes many requests at once and reads slowly gets every answer, in order, and the
// state file is on disk while the server runs (written in the background).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "broker_process.h"
#include "broker_wire.h"
#include "platform/files.h"
#include "trading/trading_fixture.h"

namespace {

using broker_test::BrokerProcess;

// A blocking loopback client whose reads time out (every loop below is bounded by them).
class RawClient {
public:
    bool Connect(uint16_t port, int receiveBuffer)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return false;
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
        const timeval timeout {5, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~RawClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Write(const std::string& bytes)
    {
        size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            at += size_t(n);
        }
        return true;
    }
    // The next frame; false on a timeout, a close or a bad frame.
    bool ReadFrame(broker_wire::Header& header, std::string& body)
    {
        for (;;) {
            size_t size = 0;
            const broker_wire::Cut cut = broker_wire::CutFrame(
                reinterpret_cast<const uint8_t*>(m_input.data()), m_input.size(), header, size);
            if (cut == broker_wire::Cut::kBad)
                return false;
            if (cut == broker_wire::Cut::kComplete) {
                body = m_input.substr(broker_wire::kHeaderSize, header.length);
                m_input.erase(0, size);
                return true;
            }
            char chunk[4096];
            const ssize_t n = ::recv(m_fd, chunk, sizeof(chunk), 0);
            if (n <= 0)
                return false;
            m_input.append(chunk, size_t(n));
        }
    }

private:
    int m_fd = -1;
    std::string m_input;
};

TEST(BrokerBurst, ManyRequestsInOneWriteAreAllAnsweredToASlowReader)
{
    trading_test::EnsureApp();
    BrokerProcess broker;
    ASSERT_EQ(broker.Start(), "");
    RawClient client;
    ASSERT_TRUE(client.Connect(broker.BrokerPort(), 4096));
    // The log-in and 400 contract lists in one write: the answers are far more than the socket holds.
    std::string burst = broker_wire::Frame(
        broker_wire::kLogin, 0, 0,
        broker_wire::FieldWriter().Add(BrokerProcess::kAccount).Add(BrokerProcess::kPassword).Body());
    constexpr int kLists = 400;
    for (int i = 0; i < kLists; ++i)
        burst += broker_wire::Frame(broker_wire::kContracts, 0, uint32_t(i + 1), {});
    ASSERT_TRUE(client.Write(burst));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the server fills the socket

    broker_wire::Header header;
    std::string body;
    ASSERT_TRUE(client.ReadFrame(header, body));
    ASSERT_EQ(header.code, broker_wire::kLoginAnswer);
    ASSERT_EQ(header.flags, 0);
    int ends = 0, contracts = 0, perList = -1, inList = 0;
    while (ends < kLists) {
        ASSERT_TRUE(client.ReadFrame(header, body)) << "after " << ends << " lists";
        ASSERT_EQ(header.code, 8);
        if (!body.empty()) {
            ++contracts;
            ++inList;
            continue;
        }
        // Every list is whole: as many contracts as the first one had.
        if (perList < 0)
            perList = inList;
        ASSERT_EQ(inList, perList) << "list " << ends;
        ASSERT_GT(inList, 0);
        inList = 0;
        ++ends;
    }
    EXPECT_EQ(contracts, kLists * perList);

    // The log-in opened the account: the books reach the disk while the server runs.
    const std::string state = broker.Folder().toStdString() + "/broker-state.txt";
    std::string text;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end &&
           !(ReadWholeFile(state, 1 << 20, text) && text.find("account 8800 ") != std::string::npos))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(text.find("account 8800 "), std::string::npos);
    EXPECT_TRUE(broker.Stop());
}

}  // namespace
