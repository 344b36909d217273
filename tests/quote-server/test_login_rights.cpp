// The rights bitmap of the code-3 log-in reply, read as the terminal reads it.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include "login_rights.h"
#include "market/ds_info.h"
#include "market/esock.h"
#include "market/wire_request.h"
#include "server_fixture.h"

namespace {

using qstest::ServerProcess;

// Keeps the bytes of all read events in arrival order, so LogIn can wait on the size of received
// however the reply is split.
class ReplySock final : public ESock {
public:
    void OnRead(int) override
    {
        uint8_t buffer[512];
        const int n = Receive(buffer, int(sizeof buffer));
        if (n > 0)
            received.insert(received.end(), buffer, buffer + n);
    }
    void OnWrite(int) override {}
    void OnOOB(int) override {}
    void OnAccept(int) override {}
    void OnConnect(int) override {}
    void OnClose(int) override { Close(); }
    std::vector<uint8_t> received;
};

ServerProcess& Server() { return qstest::DefaultServer(); }

// The server record of a successful log-in of the test account.
bool LogIn(TDsInfo& record)
{
    // The whole frame is sent while the socket still blocks, before AsyncSelect, so a short send
    // count means failure and not a partial send to continue.
    const std::vector<uint8_t> frame = qstest::LoginFrame(ServerProcess::kUser, ServerProcess::kPassword);
    ReplySock s;
    if (!s.Create() || !s.Connect("127.0.0.1", Server().Port()))
        return false;
    if (s.Send(frame.data(), int(frame.size())) != int(frame.size()) || !s.AsyncSelect(FD_READ | FD_CLOSE))
        return false;
    // Header, record and the 4 bytes that follow it; the wait covers those last 4 although only
    // the record is copied out.
    const size_t expected = wire::kHeaderSize + TDsInfo::kSize + 4;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // OnRead runs inside processEvents, so received grows only while this loop turns. If the
    // server closes early, the loop still waits out the 5 seconds and the size check below fails.
    while (s.received.size() < expected && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    s.Close();
    if (s.received.size() < expected || wire::ReadHeader(s.received.data()).code != 3)
        return false;
    std::memcpy(record.bytes, s.received.data() + wire::kHeaderSize, TDsInfo::kSize);
    return true;
}

TEST(LoginRights, EveryMarketAndClassBelowFifteenIsGrantedAndClassFifteenNever)
{
    qstest::App();
    ASSERT_NE(Server().Port(), 0);
    TDsInfo record;
    ASSERT_TRUE(LogIn(record));
    // Classes 14 and 15 of market 47 mark the upper edge of the grant; market 48 lies past it and
    // is refused even for class 0.
    struct Case {
        int market, cls;
        bool granted;
    } const cases[] = {
        {0, 0, true},  {0, 1, true},   {1, 1, true},   {3, 1, true},   {3, 2, true},  {3, 3, true},
        {5, 7, true},  {5, 8, true},   {47, 14, true}, {0, 15, false}, {3, 15, false}, {47, 15, false},
        {48, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quote_rights::MarketRight(record, c.market, c.cls), c.granted) << c.market << "/" << c.cls;
    // 0xFF means that all eight bits of each feature byte must be set.
    for (int b = 0; b < quote_rights::kFeatureBytes; ++b)
        EXPECT_EQ(record.bytes[quote_rights::kFeatureOffset + b], 0xFF) << "feature byte " << b;
    // The record's date and the data server's address stay where they were.
    EXPECT_NE(record.PackedDate(), 0);
    EXPECT_EQ(record.DataServerAddress(), "127.0.0.1");
}

}  // namespace
