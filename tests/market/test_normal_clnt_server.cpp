// The request/reply client against the real quote server process on loopback: log-in in each
// mode, the downloads into their files, the version notice, the queue, log-in again.
#include <filesystem>
#include <functional>

#include "market_fixture.h"
#include "market/client_peers.h"

#include "market/data_io.h"
#include "market/ds_info.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "market/news_index.h"
#include "market/normal_clnt.h"
#include "platform/tick.h"
#include "platform/files.h"

using namespace peers;

namespace {

// Gives each test its own server process and folders. SetUp starts the server but does not log in:
// WriteServerIni, then NewClient, then ConnectQuoteServer must follow in that order, and
// ConnectAndDownload does this for tests that also need the name tables.
class ClientServerTest : public MarketFolder {
protected:
    void SetUp() override
    {
        MarketFolder::SetUp();
        MarketTestApp();
        // Cutting four characters assumes that the last component of Cfg(), slash included, is
        // four characters long, so that prog/ and server become its siblings. A longer folder name
        // would leave a broken root.
        const std::string root = Cfg().substr(0, Cfg().size() - 4);
        m_prog = root + "prog/";
        m_serverFolder = root + "server";
        std::filesystem::create_directories(m_prog);
        std::filesystem::create_directories(m_serverFolder);
        // Checked apart from Start so that a server program that was not built fails with its path
        // in the message.
        ASSERT_TRUE(std::filesystem::exists(QuoteServerProcess::Program())) << QuoteServerProcess::Program();
        ASSERT_TRUE(m_server.Start(m_serverFolder, "demo", "pass123", ServerArguments()));
        m_news.Load(User());
    }
    void TearDown() override
    {
        // The client goes before the registry and the server, so it is no longer there to react
        // when the server's end of the connection disappears.
        m_client.reset();
        m_registry.reset();
        m_server.Stop();
        MarketFolder::TearDown();
    }
    // The 9 is the version that DownloadsLandInTheirFiles compares against. A test that restarts
    // the server passes its own list and does not get this argument.
    virtual QStringList ServerArguments() const { return {"--client-version", "9"}; }

    // Needs a running server, since it reads its port, and must be called again after a restart.
    // All three port entries name the same process, so in balanced mode (NOJH=0) the second
    // connection also ends up there.
    void WriteServerIni(bool direct)
    {
        const std::string port = std::to_string(m_server.Port());
        Write(m_prog + "server.ini", "[Server]\nNOJH=" + std::string(direct ? "1" : "0") +
                                         "\nAddress=127.0.0.1\nPort=" + port + "\nPort1=" + port +
                                         "\nPort2=" + port + "\n");
    }
    // Replaces the current client and sets it up without connecting. The returned reference is
    // good until the next NewClient or reset of m_client.
    TNormalClnt& NewClient(const char* password = "pass123")
    {
        m_client = std::make_unique<TNormalClnt>();
        m_client->SetProgramPath(m_prog);
        m_client->SetUserPath(User());
        m_client->SetMainWindow(m_sink.Handle());
        m_client->SetNewsIndex(&m_news);
        m_client->SetLogin("demo", password);
        m_client->SetTimeouts(5000, 5000);
        return *m_client;
    }
    // Log-in, the market information, the registry built from it and every market's names.
    void ConnectAndDownload(bool direct)
    {
        // The order matters: the registry is built from the market information, so it cannot be
        // created before DownloadMarketInfo, and the name tables are fetched by the registry's
        // market numbers.
        WriteServerIni(direct);
        TNormalClnt& c = NewClient();
        ASSERT_EQ(c.ConnectQuoteServer(m_sink.Handle(), false), 0) << c.ErrorText();
        ASSERT_EQ(c.DownloadMarketInfo(), 0);
        m_registry = std::make_unique<TDataIO>();
        ASSERT_GT(m_registry->MarketCount(), 0);
        for (int m = 0; m < m_registry->MarketCount(); ++m) {
            // A market may have no store; it has no name table to fetch here, and the tests skip
            // it in the same way.
            if (m_registry->Store(m)) {
                ASSERT_GT(c.DownloadNameTable(m), 0) << m;
            }
        }
    }

    std::string m_prog;
    std::string m_serverFolder;
    QuoteServerProcess m_server;
    MessageSink m_sink;
    // Members are destroyed in reverse order, so the news index and the sink outlive the client
    // that was given their address and handle.
    TNewsIndex m_news;
    std::unique_ptr<TDataIO> m_registry;
    std::unique_ptr<TNormalClnt> m_client;
};

TEST_F(ClientServerTest, LogInInEachMode)
{
    struct Case {
        const char* what;
        bool direct;
        // Used twice: it keeps the record on disk before the log-in, and it is the second argument
        // of ConnectQuoteServer.
        bool cached;
        const char* password;
        // 0 means logged in, 4 means the server refused the account.
        int result;
        bool writesRecord;
    };
    // The order of the rows counts: the cached row reads the record that the balanced row before
    // it wrote. Put another row between them and the record is removed, so the cached log-in has
    // nothing to read.
    const Case cases[] = {
        {"direct", true, false, "pass123", 0, false},
        {"balanced", false, false, "pass123", 0, true},
        {"balanced with the cached record", false, true, "pass123", 0, false},
        {"refused password", true, false, "wrong", 4, false},
        {"refused password, balanced", false, false, "wrong", 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string record = Cfg() + "dsinfo.dat";
        if (!c.cached)
            std::filesystem::remove(record);
        // last_write_time throws for a missing file, so a default time stands in when there is no
        // record.
        const auto before = std::filesystem::exists(record) ? std::filesystem::last_write_time(record)
                                                            : std::filesystem::file_time_type{};
        WriteServerIni(c.direct);
        m_sink.messages.clear();
        NewClient(c.password);
        EXPECT_EQ(m_client->ConnectQuoteServer(m_sink.Handle(), c.cached), c.result) << m_client->ErrorText();
        EXPECT_EQ(m_sink.Count(WM_CONNECT_STEP1), 1);
        // The second step belongs to a balanced log-in that succeeds, with or without the cached
        // record. A balanced log-in with the wrong password (result 4) stops after step 1, so 0 is
        // expected there.
        EXPECT_EQ(m_sink.Count(WM_CONNECT_STEP2), c.direct || c.result != 0 ? 0 : 1);
        if (c.result == 0) {
            EXPECT_TRUE(m_client->IsOpen());
            EXPECT_TRUE(m_client->StartAsync());
            // WriteServerIni writes no dsAddr entry, so finding one shows that the log-in itself
            // stored the data server's address, in direct mode as well.
            EXPECT_NE(Read(m_prog + "server.ini").find("dsAddr=127.0.0.1"), std::string::npos);
            EXPECT_GE(m_client->ConnectTime().wYear, 2025);
        } else {
            EXPECT_FALSE(m_client->IsOpen());
            EXPECT_GT(std::strlen(m_client->ErrorText()), 0u);  // the server's own text
        }
        // Three outcomes: written, left untouched, or absent. The last also covers the refused
        // balanced log-in: its record was removed beforehand, so its absence shows that a failed
        // log-in leaves none behind.
        if (c.writesRecord) {
            TDsInfo saved;
            ASSERT_TRUE(ReadDsInfo(record, saved));
            EXPECT_EQ(saved.DataServerAddress(), "127.0.0.1");
        } else if (c.cached) {
            EXPECT_EQ(std::filesystem::last_write_time(record), before);  // read, not rewritten
        } else {
            EXPECT_FALSE(std::filesystem::exists(record));  // NOJH never writes it
        }
        m_client.reset();
    }

    // No cached record: result 1 without a connection.
    std::filesystem::remove(Cfg() + "dsinfo.dat");
    WriteServerIni(false);
    NewClient();
    EXPECT_EQ(m_client->ConnectQuoteServer(0, true), 1);
    EXPECT_FALSE(m_client->IsOpen());
}

TEST_F(ClientServerTest, DownloadsLandInTheirFiles)
{
    ConnectAndDownload(true);
    std::string mkinfo, systime;
    ASSERT_TRUE(ReadWholeFile(Cfg() + "mkinfo.cfg", 1 << 24, mkinfo));
    ASSERT_TRUE(ReadWholeFile(Cfg() + "systime.dat", 1 << 24, systime));
    // The file is a plain array of 1590-byte records, one for each market: three markets would
    // give 4770 bytes. An empty file would pass this line but not the next, because
    // ConnectAndDownload has asserted at least one market.
    EXPECT_EQ(mkinfo.size() % 1590, 0u);
    EXPECT_EQ(mkinfo.size() / 1590, size_t(m_registry->MarketCount()));
    EXPECT_EQ(systime.size(), 24872u);
    EXPECT_FALSE(std::filesystem::exists(m_prog + "updt.tmp"));
    for (int m = 0; m < m_registry->MarketCount(); ++m) {
        TMarketData* store = m_registry->Store(m);
        if (!store)
            continue;
        SCOPED_TRACE(m);
        std::string table;
        ASSERT_TRUE(ReadWholeFile(store->TableFile("nametbl"), 1 << 24, table));
        // One 32-byte entry for each instrument, so 10 instruments make a 320-byte table.
        EXPECT_EQ(table.size(), size_t(store->Count()) * 32);
        for (int i = 0; i < store->Count(); ++i) {
            // The code field is at most 7 characters wide. The text taken from it must not keep
            // padding, or file names and look-ups built from it would not match.
            const std::string code = std::string(market::FieldText(store->Names()[i].code, 7));
            EXPECT_FALSE(code.empty());
            EXPECT_NE(code.back(), ' ');
            // Looking a code up must lead back to its own index, which also means that codes are
            // unique within a market: a duplicate would give the same index for two values of i.
            EXPECT_EQ(store->FindCode(code), i);
        }
    }

    // The version: the server has 9; a lower local number is told, nothing is started.
    struct Case {
        const char* local;
        size_t boxes;
    };
    // The numbers are compared as numbers, since "12" sorts before "9" as text and would wrongly
    // raise a box. A trailing line end is accepted, and an empty file counts as older than 9.
    for (const Case& v : {Case{"5\r\n", 1}, Case{"9", 0}, Case{"12", 0}, Case{"", 1}}) {
        SCOPED_TRACE(v.local);
        Write(m_prog + "version.txt", v.local);
        m_boxes.clear();
        m_sink.messages.clear();
        // The result is the server's version, whatever the local file holds.
        EXPECT_EQ(m_client->CheckVersion(m_sink.Handle()), 9u);
        ASSERT_EQ(m_boxes.size(), v.boxes);
        if (v.boxes) {
            EXPECT_EQ(m_boxes[0], "服务器上有新版本的客户端软件（版本 9），请手动下载并安装。  ");
        }
        // The notice comes once with the same parameters whether or not a box was shown, so the
        // window cannot tell an old client from a current one by it. It must also be the last
        // message in the sink.
        ASSERT_EQ(m_sink.Count(WM_VERSION_CHECKED), 1);
        EXPECT_EQ(m_sink.messages.back().wParam, 1u);
        EXPECT_EQ(m_sink.messages.back().lParam, 1);
    }
    EXPECT_FALSE(std::filesystem::exists(m_prog + "update.exe"));
}

TEST_F(ClientServerTest, QueuedRequestsAreAnsweredInOrderAndTheClientCanLogInAgain)
{
    ConnectAndDownload(true);
    // A log-in alone is not enough for queued requests: each test here calls StartAsync after it,
    // and again after a new log-in.
    ASSERT_TRUE(m_client->StartAsync());
    TMarketData* store = m_registry->Store(0);
    ASSERT_NE(store, nullptr);
    ASSERT_GE(store->Count(), 2);
    m_sink.messages.clear();
    ASSERT_TRUE(m_client->RequestBars(0, 0, 8, 1));
    ASSERT_TRUE(m_client->RequestBars(0, 1, 8, 2));
    ASSERT_TRUE(m_client->RequestTicksFile(0, 0, 3));
    // Checked before events are pumped, so no reply has been handled yet. Count() takes in both
    // the requests in flight and the waiting one: 2 + 1 = 3.
    EXPECT_EQ(m_client->Queue().InFlight(), 2);  // the third waits
    EXPECT_EQ(m_client->Queue().Count(), 3);
    ASSERT_TRUE(PumpUntil([&] { return m_client->Queue().Count() == 0; }, 10000));
    PumpFor(50);  // the posted notices follow the replies
    EXPECT_EQ(m_sink.Count(WM_CLIENT_CLOSED), 0);
    EXPECT_EQ(m_client->Queue().TimedOutCount(), 0);
    // Each request is answered by its file and its 2624.
    EXPECT_EQ(m_sink.CountReply(12), 2);
    EXPECT_EQ(m_sink.CountReply(20), 1);
    EXPECT_EQ(m_sink.Count(WM_SERVER_TEXT), 0);
    // The reply code does not say which instrument it was for. Reading day bars (period 8) back
    // under both codes shows that each reply was stored under its own.
    market::BAR32 bars[4];
    EXPECT_GT(store->ReadBarsInto(bars, 4, std::string(market::FieldText(store->Names()[0].code, 7)), 8, 0), 0);
    EXPECT_GT(store->ReadBarsInto(bars, 4, std::string(market::FieldText(store->Names()[1].code, 7)), 8, 0), 0);

    // Code 2 closes the head: an unknown news item, then a request behind it still goes out.
    m_sink.messages.clear();
    ASSERT_TRUE(m_client->RequestNews(0, 0x7FFFFFF0));
    ASSERT_TRUE(m_client->RequestBars(0, 0, 8, 5));
    ASSERT_TRUE(PumpUntil([&] { return m_client->Queue().Count() == 0; }, 10000));
    PumpFor(50);
    EXPECT_EQ(m_sink.Count(WM_SERVER_TEXT), 1);
    EXPECT_EQ(std::string(m_client->NoticeText()), "无此信息。");
    // The sink was cleared before these two requests, so this one reply belongs to the bars behind
    // the refused news item.
    EXPECT_EQ(m_sink.CountReply(12), 1);

    // Heartbeats keep the connection; a new log-in after a close works.
    EXPECT_EQ(m_client->SendHeartbeat(), 1);
    // The close handler is called directly instead of stopping the server. The notice reaches the
    // window through the event loop, hence the pumping, and the same client object then logs in
    // again.
    m_client->OnClose(0);
    ASSERT_TRUE(PumpUntil([&] { return m_sink.Count(WM_CLIENT_CLOSED) == 1; }));
    EXPECT_EQ(m_client->ConnectQuoteServer(0, false), 0) << m_client->ErrorText();
    EXPECT_TRUE(m_client->StartAsync());
}

// Every request type against the simulated market: each reply lands in its own file (or the
// store), is announced to the main window, and closes its request.
TEST_F(ClientServerTest, EveryRequestLandsInItsFile)
{
    ConnectAndDownload(true);
    ASSERT_TRUE(m_client->StartAsync());
    // The first market with a store whose Kind() is not 2, or -1 if there is none. It is needed
    // for the weights near the end; the table of requests works on market 0.
    int stocks = -1;
    for (int m = 0; m < m_registry->MarketCount(); ++m)
        if (m_registry->Store(m) && m_registry->Store(m)->Kind() != 2 && stocks < 0)
            stocks = m;
    TMarketData* fut = m_registry->Store(0);
    ASSERT_NE(fut, nullptr);
    const std::string code(market::FieldText(fut->Names()[0].code, 7));
    const std::string base = fut->MarketFolderPath();

    // One request and the traces it must leave. Both the request and the file name are functions,
    // because some depend on what earlier replies brought and cannot be worked out when the table
    // is built.
    struct Case {
        const char* what;
        std::function<bool()> request;
        std::function<std::string()> file;  // empty: no file to check
        uint8_t notify;                     // 2624 reply code, 0 none
        UINT message = 0;                   // another message expected
    };
    // Filled in by the request functions and read afterwards by the matching file functions. They
    // are captured by reference, so they must be declared before the table and live as long as it
    // does.
    std::string noteName;
    uint32_t newestItem = 0;
    const std::vector<Case> cases = {
        {"day bars", [&] { return m_client->RequestBars(0, 0, 8, 1); }, [&] { return base + "day/" + code + ".day"; }, 12},
        {"one-minute bars", [&] { return m_client->RequestBars(0, 0, 1, 2); }, [&] { return base + "min1/" + code + ".m1"; }, 12},
        {"five-minute bars", [&] { return m_client->RequestBars(0, 0, 4, 3); }, [&] { return base + "min/" + code + ".min"; }, 12},
        {"hour bars", [&] { return m_client->RequestBars(0, 0, 7, 4); }, [&] { return base + "hour/" + code + ".hr"; }, 12},
        {"ticks", [&] { return m_client->RequestTicksFile(0, 0, 0); }, [&] { return base + "tick/" + code + ".tik"; }, 20},
        {"trades", [&] { return m_client->RequestTradesFile(0, 0, 0); }, [&] { return base + "tick/" + code + ".trd"; }, 10},
        {"tick details", [&] { return m_client->RequestTickDetailFile(0, 0, 0, 0); }, [&] { return base + "tick/" + code + ".nnt"; }, 11},
        {"advice", [&] { return m_client->RequestAdvice(0, 0, 0, 0); }, [&] { return base + "advice/" + code + ".adv"; }, 33},
        {"base index", [&] { return m_client->RequestF10Index(0, 0, 1, 0); }, [&] { return base + "base/" + code + "1.idx"; }, 40},
        {"base text", [&] { return m_client->RequestF10Text(0, 0, 1, "", 0, 0); }, [&] { return base + "base/" + code + "1.txt"; }, 41},
        {"news list", [&] { return m_client->RequestNewsIndex(0, 0); }, [&] { return User() + "data/info/news.ntl"; }, 15},
        {"news text", [&] {
             // The news list row must come first to fill the index. A negative id is raised to 0
             // before the cast, as -1 would turn into 4294967295.
             newestItem = uint32_t(std::max<int64_t>(m_news.NewestId(false, 0), 0));
             return m_client->RequestNews(0, newestItem);
         }, [&] {
             char name[16];
             // Item 123 gives 00000123.txt. Even a ten-digit id needs only 15 bytes with its
             // ending and terminator, so 16 are enough.
             std::snprintf(name, sizeof name, "%08u.txt", newestItem);
             return User() + "data/info/" + name;
         }, 15},
        {"notes list", [&] { return m_client->RequestNotes(0); }, [&] { return User() + "data/notes/notes0.ls2"; }, 16},
        {"one note", [&] {
             std::string list;
             ReadWholeFile(User() + "data/notes/notes0.ls2", 1 << 20, list);
             // The name lies at bytes 88 to 103 of the list, so a shorter file must not be read.
             // Returning false makes the row fail at the assertion on request().
             if (list.size() < 108)
                 return false;
             noteName = std::string(market::FieldText(list.data() + 88, 16));
             return m_client->RequestNoteText(0, noteName.c_str(), 0);
         }, [&] { return User() + "data/notes/" + noteName; }, 16},
        {"system messages", [&] { return m_client->RequestSystemMessages(); }, [&] { return m_prog + "SYSMSG.TXT"; }, 203},
        {"real-time messages", [&] { return m_client->RequestRealTimeMessages(3); }, [&] { return m_prog + "RTMSG.TXT"; }, 204},
        {"ranking", [&] { return m_client->RequestSort(2, nullptr, 0); }, {}, 0, WM_SORT_REPLY},
        {"instrument detail", [&] { return m_client->RequestType16(0, 0); }, {}, 102},
        {"quote snapshot", [&] {
             // Six bytes make two keys of three bytes, matching the count passed below. The checks
             // on Real() after the loop expect the snapshot to fill instruments 0 and 1 of market
             // 0.
             const uint8_t keys[6] = {0, 0, 0, 0, 1, 0};
             return m_client->RequestStockList(keys, 2);
         }, {}, 9},
    };
    // Each row waits for an empty queue before the next starts. This keeps the message counts
    // apart and lets the later rows use the lists that earlier ones fetched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_sink.messages.clear();
        ASSERT_TRUE(c.request());
        ASSERT_TRUE(PumpUntil([&] { return m_client->Queue().Count() == 0; }, 10000));
        PumpFor(30);  // the posted notices follow the reply
        EXPECT_EQ(m_sink.Count(WM_SERVER_TEXT), 0) << m_client->NoticeText();
        if (c.notify) {
            EXPECT_GE(m_sink.CountReply(c.notify), 1);
        }
        if (c.message) {
            EXPECT_EQ(m_sink.Count(c.message), 1);
        }
        if (c.file) {
            EXPECT_TRUE(std::filesystem::exists(c.file())) << c.file();
        }
    }
    // The news list must also reach the index that NewClient handed to the client, not just the
    // file.
    EXPECT_GT(m_news.Count(), 0);
    market::BAR32 bars[2];
    EXPECT_GT(fut->ReadBarsInto(bars, 2, code, 8, 0), 0);
    EXPECT_GT(fut->Real()[0].reference, 0u);
    EXPECT_GT(fut->Real()[1].reference, 0u);

    // A trend day of the last day bar: the day file, then merged into the trend file.
    ASSERT_EQ(fut->ReadBarsInto(bars, 1, code, 8, 0), 1);
    // Clearing the low 11 bits leaves the day part of the bar's time, for example 0x12FFF becomes
    // 0x12800. The file name below must be formed with the same mask.
    ASSERT_TRUE(m_client->RequestTrend(0, 0, bars[0].time & ~0x7FFu, 0));
    ASSERT_TRUE(PumpUntil([&] { return m_client->Queue().Count() == 0; }, 10000));
    EXPECT_GE(m_sink.CountReply(31), 1);
    EXPECT_TRUE(std::filesystem::exists(fut->TrendDayFile(code, bars[0].time & ~0x7FFu)));

    // Weights of a stock.
    ASSERT_GE(stocks, 0);
    TMarketData* stk = m_registry->Store(stocks);
    // Instrument 1 is used below, so the market needs at least two.
    ASSERT_GT(stk->Count(), 1);
    const std::string scode(market::FieldText(stk->Names()[1].code, 7));
    ASSERT_TRUE(m_client->RequestWeight(stocks, 1, 0));
    // The sink still holds messages from the trend request. That does no harm, as reply code 18 is
    // not used by the requests before this one.
    ASSERT_TRUE(PumpUntil([&] { return m_sink.CountReply(18) >= 1; }, 10000));
    EXPECT_TRUE(std::filesystem::exists(stk->MarketFolderPath() + "weight/" + scode + ".wgt"));

    // The password, changed through the queue, then used for the next log-in.
    m_sink.messages.clear();
    ASSERT_TRUE(m_client->RequestChangePassword("newpass1"));
    // Here the server's text is the success answer, whereas in the table above it counted as a
    // failure.
    ASSERT_TRUE(PumpUntil([&] { return m_sink.Count(WM_SERVER_TEXT) == 1; }, 10000));
    EXPECT_EQ(std::string(m_client->NoticeText()), "用户密码修改成功，下次登录时请使用新密码。  ");
    m_client.reset();
    NewClient("newpass1");
    EXPECT_EQ(m_client->ConnectQuoteServer(0, false), 0) << m_client->ErrorText();
}

TEST_F(ClientServerTest, PasswordChangeOnItsOwnConnection)
{
    WriteServerIni(false);
    NewClient();
    // This call makes its own connection with the password from SetLogin and closes it again, so
    // the client is not open afterwards even on success.
    EXPECT_EQ(m_client->ConnectForPasswordChange("second2"), 0) << m_client->ErrorText();
    EXPECT_FALSE(m_client->IsOpen());
    EXPECT_EQ(m_client->ConnectForPasswordChange("third3"), 4);  // the old password is no longer right
    EXPECT_GT(std::strlen(m_client->ErrorText()), 0u);
    NewClient("second2");
    EXPECT_EQ(m_client->ConnectQuoteServer(0, false), 0) << m_client->ErrorText();
    WriteServerIni(true);
    // The file changes under an existing client that has just logged in balanced, so result 5
    // shows that the mode is taken from server.ini at the time of the call.
    EXPECT_EQ(m_client->ConnectForPasswordChange("x"), 5);  // not with NOJH
}

// The server's fault modes hit the reply to a tick request; the client reports the loss, keeps
// the old file, and the next log-in gets the file.
TEST_F(ClientServerTest, FaultModesOfTheServer)
{
    struct Case {
        const char* mode;
        bool lost;  // the connection goes (2527)
    };
    // "silent" is the one mode that keeps the connection: no reply comes, and the request can end
    // only by its time-out.
    const Case cases[] = {{"cut", true}, {"garbage", true}, {"oversize", true}, {"wrong-code", true},
                          {"close", true}, {"silent", false}};
    DWORD now = 1000;
    // Time-outs run on this counter, which moves only when the test adds to now, so a slow machine
    // cannot expire a request by chance. The function refers to now and must be replaced before
    // that variable goes out of scope.
    SetTickCountSource([&now] { return now; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        m_client.reset();
        m_registry.reset();
        m_server.Stop();
        // The fault is tied to reply code 20, the ticks reply, so the log-in and downloads that
        // come first pass undisturbed. ConnectAndDownload then writes the new server's port to
        // server.ini.
        ASSERT_TRUE(m_server.Start(m_serverFolder, "demo", "pass123", {"--fault", c.mode, "--fault-code", "20"}));
        ConnectAndDownload(true);
        ASSERT_TRUE(m_client->StartAsync());
        TMarketData* fut = m_registry->Store(0);
        const std::string code(market::FieldText(fut->Names()[0].code, 7));
        const std::string tik = fut->MarketFolderPath() + "tick/" + code + ".tik";
        // A recognisable old file. Its 9 bytes are not a multiple of the 20-byte tick record, so
        // it would fail the size check at the end too.
        Write(tik, "old ticks");
        m_sink.messages.clear();
        ASSERT_TRUE(m_client->RequestTicksFile(0, 0, 0));
        if (c.lost) {
            ASSERT_TRUE(PumpUntil([&] { return m_sink.Count(WM_CLIENT_CLOSED) == 1; }, 10000));
            EXPECT_FALSE(m_client->IsOpen());
        } else {
            // 300 ms of real time pass while the counter stands still, so the request must still
            // be queued. Only the step past kTimeoutMs lets the timer drop it.
            PumpFor(300);
            EXPECT_EQ(m_client->Queue().Count(), 1);
            now += TRequestQueue::kTimeoutMs + 1;
            ASSERT_TRUE(PumpUntil([&] { return m_client->Queue().Count() == 0; }, 5000));  // the timer drops it
            EXPECT_EQ(m_sink.Count(WM_CLIENT_CLOSED), 0);
        }
        // Holds for lost and timed-out replies alike: a broken or missing reply must not touch the
        // file already there.
        EXPECT_EQ(Read(tik), "old ticks");
        // Log in again (the fault fired once): the file comes whole.
        ASSERT_EQ(m_client->ConnectQuoteServer(0, false), 0) << m_client->ErrorText();
        ASSERT_TRUE(m_client->StartAsync());
        ASSERT_TRUE(m_client->RequestTicksFile(0, 0, 0));
        ASSERT_TRUE(PumpUntil([&] { return m_client->Queue().Count() == 0; }, 10000));
        EXPECT_NE(Read(tik), "old ticks");
        EXPECT_EQ(Read(tik).size() % 20, 0u);
    }
    SetTickCountSource({});
}

// The server answers the first bar request 1500 ms late (and holds later replies behind it): the
// request has timed out by then; its reply is filed under its own instrument, the next one's under
// the next.
TEST_F(ClientServerTest, LateReplyAfterTimeOutIsFiledUnderItsOwnInstrument)
{
    // SetUp has already started a server without the fault; it is replaced before a client exists.
    // Code 12 is the bars reply, so the log-in and name tables are not delayed.
    m_server.Stop();
    ASSERT_TRUE(m_server.Start(m_serverFolder, "demo", "pass123",
                               {"--fault", "delay", "--fault-code", "12", "--fault-delay-ms", "1500"}));
    DWORD now = 1000;
    SetTickCountSource([&now] { return now; });
    ConnectAndDownload(true);
    ASSERT_TRUE(m_client->StartAsync());
    TMarketData* fut = m_registry->Store(0);
    const std::string a(market::FieldText(fut->Names()[0].code, 7)), b(market::FieldText(fut->Names()[1].code, 7));
    ASSERT_TRUE(m_client->RequestBars(0, 0, 8, 1));
    PumpFor(100);
    // After about 100 ms of real time the reply is still held back, so moving the counter expires
    // the request first. TimedOutCount() of 1 confirms that it was dropped and not answered.
    now += TRequestQueue::kTimeoutMs + 1;
    ASSERT_TRUE(PumpUntil([&] { return m_client->Queue().Count() == 0; }, 3000));  // timed out on the timer
    EXPECT_EQ(m_client->Queue().TimedOutCount(), 1);
    // Sent while the first reply is still outstanding, so the late bars arrive when this request
    // is the one in the queue. Matching replies by queue position would store them under b.
    ASSERT_TRUE(m_client->RequestBars(0, 1, 8, 2));
    ASSERT_TRUE(PumpUntil([&] { return m_client->Queue().Count() == 0; }, 10000));
    PumpFor(50);
    SetTickCountSource({});
    EXPECT_EQ(m_sink.Count(WM_CLIENT_CLOSED), 0);
    EXPECT_EQ(m_client->Queue().TimedOutCount(), 1);
    market::BAR32 barA[1], barB[1];
    ASSERT_EQ(fut->ReadBarsInto(barA, 1, a, 8, 0), 1);
    ASSERT_EQ(fut->ReadBarsInto(barB, 1, b, 8, 0), 1);
    // Equal records would mean that one reply was stored under both codes. The two notices counted
    // next show that the late reply is announced as well.
    EXPECT_NE(std::memcmp(&barA[0], &barB[0], sizeof barA[0]), 0);
    EXPECT_EQ(m_sink.CountReply(12), 2);
}

}  // namespace
