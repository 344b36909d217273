// The request/reply client against a scripted server: every reply filed in its cache file, late
// replies after a time-out, bad peers (a cut frame, garbage, an oversize length, a wrong code,
// silence), and log-in again after a loss.
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <random>

#include "client_folder.h"
#include "market/client_peers.h"

#include "core/mem_alloc.h"
#include "core/packed_time.h"
#include <QTimer>

#include "market/ds_info.h"
#include "market/login_worker.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "market/news_index.h"
#include "market/normal_clnt.h"
#include "market/reply_handler.h"
#include "market/reply_handler_merge.h"
#include "market/reply_handler_quotes.h"
#include "platform/tick.h"

using namespace peers;
using market::BAR32;
using market::NAMETBL;
using market::REALREC;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Lays out the nine bytes that open an instrument reply: the market number, then the code in eight
// bytes padded with zeros. A longer code is cut at 8, and one of exactly 8 has no NUL behind it.
std::vector<uint8_t> Prefix(uint8_t marketNumber, const char* code)
{
    std::vector<uint8_t> p(9, 0);
    p[0] = marketNumber;
    std::memcpy(p.data() + 1, code, std::min<size_t>(std::strlen(code), 8));
    return p;
}

// Copies the records as they lie in memory, so T must be a plain struct or byte type whose layout
// is the wire layout, and n counts records, not bytes.
template <class T>
void Append(std::vector<uint8_t>& out, const T* records, size_t n)
{
    const auto* p = reinterpret_cast<const uint8_t*>(records);
    out.insert(out.end(), p, p + n * sizeof(T));
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) { out.insert(out.end(), more.begin(), more.end()); }

// Goes through wire::PutU32 so that the scripted bytes have the order in which wire::GetU32 reads
// them back.
std::vector<uint8_t> U32(uint32_t v)
{
    std::vector<uint8_t> b(4);
    wire::PutU32(b.data(), v);
    return b;
}

// Code 2 answering a request of message code `requestCode`, with a text.
std::vector<uint8_t> ErrorBody(uint8_t requestCode, const std::string& gbk)
{
    // Byte 0 names the request being answered and byte 2 gives the length of the whole body, these
    // three bytes included. The padding to 20 matters because an asynchronous notice with a length
    // below 20 counts as having no text: "busy" makes 3 + 4 + 1 = 8 bytes and is filled up to 20.
    std::vector<uint8_t> b(3, 0);
    b[0] = requestCode;
    Append(b, Bytes(gbk));
    b.push_back(0);
    while (b.size() < 20)
        b.push_back(0);
    // The length field is one byte, so a longer body is announced as 255. A text of 240 characters
    // still fits, with 3 + 240 + 1 = 244.
    b[2] = uint8_t(std::min<size_t>(b.size(), 255));
    return b;
}

// A frame of `code` whose body is the prefix, then the bytes.
std::vector<uint8_t> PrefixedFrame(uint8_t code, std::vector<uint8_t> prefix, const std::string& bytes,
                                   uint16_t count = 1, uint16_t index = 0)
{
    // The prefix came in by value, so appending here leaves the caller's copy fit for its next
    // frame.
    Append(prefix, Bytes(bytes));
    return Frame(code, prefix, count, index);
}

// The body of a day-bar reply (code 12): period 8, the 8-byte code, the bars.
std::vector<uint8_t> DayBarBody(const char* code, const BAR32* bars, size_t n)
{
    std::vector<uint8_t> b{8, 0};
    std::vector<uint8_t> field(8, 0);
    // Copies the whole code with no clamp, unlike Prefix, so callers must pass at most 8
    // characters.
    std::memcpy(field.data(), code, std::strlen(code));
    Append(b, field);
    Append(b, bars, n);
    return b;
}

// A news list entry: the column sits above the read bit of the flags.
NEWSENTRY NewsItem(uint32_t id, uint32_t column = 0, const std::string& title = "", uint32_t stamp = 0)
{
    NEWSENTRY e{};
    e.flags = column << 1;
    e.stamp = stamp;
    e.id = id;
    std::snprintf(e.title, sizeof e.title, "%s", title.c_str());
    return e;
}

// The last message of that number the sink received, null when none came.
const Posted* LastPosted(const MessageSink& sink, UINT msg)
{
    // The result points into sink.messages; use it before the event loop runs again or the list is
    // cleared.
    const Posted* last = nullptr;
    for (const Posted& p : sink.messages)
        if (p.msg == msg)
            last = &p;
    return last;
}

constexpr uint32_t kDay1 = PackDateTime(2026, 1, 5);
constexpr uint32_t kDay2 = PackDateTime(2026, 1, 6);
constexpr uint32_t kDay3 = PackDateTime(2026, 1, 7);
constexpr uint32_t kLoginClock = PackDateTime(2026, 1, 5, 9, 30);

class ClientPeerTest : public ClientFolder {
protected:
    ClientPeerTest() : ClientFolder(5000) {}
    void SetUp() override
    {
        ClientFolder::SetUp();
        // The base set-up has to come first, as the index loads from the user folder that it
        // provides.
        m_news.Load(User());
    }
    void TearDown() override
    {
        // The client works in the fixture's folders and with its store, so it goes before the base
        // class takes those down.
        m_client.reset();
        ClientFolder::TearDown();
    }

    // Replaces any earlier client, which is destroyed here. The new one is only configured and
    // sends nothing until ConnectQuoteServer, so a test can still set rights or a deadline on the
    // returned reference.
    TNormalClnt& NewClient()
    {
        m_client = std::make_unique<TNormalClnt>();
        m_client->SetProgramPath(m_prog);
        m_client->SetUserPath(User());
        m_client->SetMainWindow(m_sink.Handle());
        m_client->SetNewsIndex(&m_news);
        m_client->SetLogin("demo", "pass");
        m_client->SetTimeouts(3000, 3000);
        return *m_client;
    }

    void WriteServerIni(uint16_t port, bool direct)
    {
        // All three port entries name the same scripted peer, so both steps of a balanced log-in
        // arrive there, as connections 0 and 1. NOJH is 1 for the direct log-in and 0 for the
        // balanced one.
        Write(m_prog + "server.ini", "[Server]\nNOJH=" + std::string(direct ? "1" : "0") +
                                         "\nAddress=127.0.0.1\nPort=" + std::to_string(port) +
                                         "\nPort1=" + std::to_string(port) + "\nPort2=" + std::to_string(port) + "\n");
    }

    // The peer's side of a direct log-in: code 3 (64 bytes), answered with a record and the clock.
    static bool AnswerLogin(PeerConn& c)
    {
        wire::FrameHeader h;
        std::vector<uint8_t> body;
        // Anything but a 64-byte request of code 3 is left unanswered, and the false lets the
        // script end there.
        if (!c.ReadRequest(h, body) || h.code != 3 || body.size() != 64)
            return false;
        TDsInfo record;
        record.SetDate(2026, 1, 5);
        record.SetDataServerAddress("127.0.0.1");
        std::vector<uint8_t> reply(record.bytes, record.bytes + TDsInfo::kSize);
        // The clock follows the record as four more bytes; ConnectTime and ServerClock show it
        // after the log-in.
        Append(reply, U32(kLoginClock));
        return c.SendFrame(3, reply);
    }

    // A peer script: the direct log-in, then `serve` for each request until it answers false or
    // the client goes.
    using ServeRequest = std::function<bool(PeerConn&, const wire::FrameHeader&, const std::vector<uint8_t>&)>;
    static ScriptedPeer::Script ServeRequests(ServeRequest serve)
    {
        // The callback moves into the script and runs on the peer's thread, so the counters it
        // shares with a test are atomic and are declared before the peer, to outlive it. The
        // connection number is ignored.
        return [serve = std::move(serve)](PeerConn& conn, int) {
            if (!AnswerLogin(conn))
                return;
            wire::FrameHeader h;
            std::vector<uint8_t> body;
            while (conn.ReadRequest(h, body))
                if (!serve(conn, h, body))
                    return;
        };
    }

    // A peer script: the direct log-in, one request (its code kept in *code) answered with the
    // frames, then the wait for the client to close.
    static ScriptedPeer::Script AnswerOneRequest(std::vector<std::vector<uint8_t>> frames,
                                                 std::atomic<int>* code = nullptr)
    {
        return [frames = std::move(frames), code](PeerConn& conn, int) {
            if (!AnswerLogin(conn))
                return;
            wire::FrameHeader h;
            std::vector<uint8_t> body;
            if (conn.ReadRequest(h, body)) {
                // Stored before the answer goes out, so the test can read it once the request has
                // completed. If no request comes, it keeps its starting value.
                if (code)
                    *code = h.code;
                for (const auto& f : frames)
                    conn.Send(f);
            }
            // Closing straight away would look like a lost link to the client. The wait leaves the
            // closing to the client, for up to 3 seconds.
            conn.WaitClosed(3000);
        };
    }

    // Logs in directly through the peer and switches to asynchronous mode.
    void ConnectDirect(uint16_t port)
    {
        // Each peer has a port of its own, so the ini is written anew before the client connects.
        WriteServerIni(port, true);
        // A client the test has prepared is kept, with its rights test or other settings; a
        // default one is made only when there is none.
        TNormalClnt& c = m_client ? *m_client : NewClient();
        // A failed ASSERT leaves only this helper; the test itself goes on with its next line.
        ASSERT_EQ(c.ConnectQuoteServer(0, false), 0) << c.ErrorText();
        ASSERT_TRUE(c.StartAsync());
    }
    // The same with a new client.
    void ConnectNewClient(uint16_t port)
    {
        NewClient();
        ConnectDirect(port);
    }

    int Index(const char* code) const { return m_store->FindCode(code); }
    std::string MarketFile(const std::string& rel) const { return User() + "data/fut/" + rel; }
    // True when no half-written file is left anywhere below the folder. A folder that cannot be
    // opened leaves the iterator at its end, which also counts as true.
    static bool NoPartFiles(const std::string& folder)
    {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             it != std::filesystem::recursive_directory_iterator(); ++it)
            if (it->path().extension() == ".part" || it->path().filename() == "updt.tmp")
                return false;
        return true;
    }

    // Members are destroyed in reverse order, so the client, which was given pointers to the index
    // and the sink, goes before both.
    TNewsIndex m_news;
    MessageSink m_sink;
    std::unique_ptr<TNormalClnt> m_client;
};

// ---- every reply into its file ----

struct FiledReply {
    const char* what;
    // Sends the request and tells whether it was taken. cu is the table row of cu2603, ignored by
    // requests that name no instrument.
    std::function<bool(TNormalClnt&, int cu)> request;
    uint8_t requestCode;                      // message code the client sends
    std::vector<std::vector<uint8_t>> frames; // what the peer answers (whole frames)
    std::string file;                         // relative to the user folder ("prog/" = program folder)
    std::string content;                      // expected bytes of the file (empty: only that it exists)
    uint8_t notifyCode;                       // the 2624 reply code expected (0: none)
};

// Runs one request per case against a fresh peer and a fresh client, then checks the request code,
// the file written and the notice posted. The store is shared by all cases, which is why the quote
// and the name table can still be checked after the loop.
TEST_F(ClientPeerTest, EveryReplyIsFiledInItsCacheFileAndCompletesItsRequest)
{
    BAR32 bars[3] = {Bar(kDay1, 10, 12, 9, 11), Bar(kDay2, 11, 13, 10, 12), Bar(kDay3, 12, 14, 11, 13)};
    const std::vector<uint8_t> barBody = DayBarBody("cu2603", bars, 3);

    const std::string tickA(40, 'a'), tickB(40, 'b'), tickC(20, 'c');
    auto tickFrame = [](const std::string& part, uint16_t count, uint16_t index) {
        // Each frame repeats the nine-byte prefix, but the file must hold only the parts behind
        // it, in index order: 40 + 40 + 20 = 100 bytes.
        return PrefixedFrame(20, Prefix(0, "cu2603"), part, count, index);
    };
    std::vector<uint8_t> kind1 = Prefix(0, "cu2603");
    // The kind byte follows the prefix and ends up in the file name: kind 1 of cu2603 gives
    // cu26031.idx, kind 2 gives cu26032.txt.
    kind1.push_back(1);
    std::vector<uint8_t> kind2 = Prefix(0, "cu2603");
    kind2.push_back(2);
    // Two records of 108 bytes, each opening with its date. The 216 bytes behind the prefix are
    // what the file must hold.
    uint8_t weights[2][108] = {};
    wire::PutU32(weights[0], kDay1);
    wire::PutU32(weights[1], kDay2);
    std::vector<uint8_t> weightBody = Prefix(0, "cu2603");
    Append(weightBody, &weights[0][0], 216);

    const NEWSENTRY news[2] = {NewsItem(41, 3, "first"), NewsItem(42, 3, "second")};
    std::vector<uint8_t> newsList{0, 0};
    Append(newsList, news, 2);
    // Byte 0 is 2 for a news text, where a list has 0. The number 42 that follows becomes the
    // eight-digit file name 00000042.txt.
    std::vector<uint8_t> newsText{2, 0};
    Append(newsText, U32(42));
    Append(newsText, Bytes("news text"));
    // Code 16 carries two kinds of reply, told apart by byte 0: 0 for a list, whose number 3 goes
    // into the name notes3.ls2, and 1 for a single note, which brings its own file name.
    std::vector<uint8_t> notesList{0, 0};
    Append(notesList, U32(3));
    Append(notesList, Bytes("list of notes"));
    std::vector<uint8_t> note{1, 0};
    // The name field is 16 bytes wide, here 7 characters and 9 NULs. Any other width would shift
    // the start of the note text.
    Append(note, Bytes(std::string("abc.txt") + std::string(9, '\0')));
    Append(note, Bytes("a note"));

    // The snapshot goes into the store and not into a file, so its case names no file; the last
    // price of 105 is looked for in row 0 after the loop.
    REALREC real{};
    real.reference = 100;
    real.last = 105;
    uint8_t quote[128];
    reply::BuildQuoteRecord(0, 0, "cu2603", PackDateTime(2026, 1, 5, 9, 30), &real, quote);
    std::vector<uint8_t> quoteBody(quote, quote + 128);

    std::vector<uint8_t> names{0};
    // The first code and the second name carry trailing blanks, which must be gone once the table
    // is in the store.
    NAMETBL n1 = TestName("cu2603  ", 0, "Copper");
    NAMETBL n2 = TestName("al2603", 0, "Alu  ");
    Append(names, &n1, 1);
    Append(names, &n2, 1);

    const std::vector<FiledReply> cases = {
        {"day bars merged", [](TNormalClnt& c, int i) { return c.RequestBars(0, i, 8, 1); }, 12,
         {Frame(12, barBody)}, "data/fut/day/cu2603.day",
         std::string(reinterpret_cast<const char*>(bars), sizeof bars), 12},
        {"ticks in three frames", [](TNormalClnt& c, int i) { return c.RequestTicksFile(0, i, 0); }, 20,
         {tickFrame(tickA, 3, 0), tickFrame(tickB, 3, 1), tickFrame(tickC, 3, 2)}, "data/fut/tick/cu2603.tik",
         tickA + tickB + tickC, 20},
        {"trades", [](TNormalClnt& c, int i) { return c.RequestTradesFile(0, i, 0); }, 10,
         {PrefixedFrame(10, Prefix(0, "cu2603"), "trades")}, "data/fut/tick/cu2603.trd", "trades", 10},
        {"tick details", [](TNormalClnt& c, int i) { return c.RequestTickDetailFile(0, i, 5, 0); }, 11,
         {PrefixedFrame(11, Prefix(0, "cu2603"), "details")}, "data/fut/tick/cu2603.nnt", "details", 11},
        {"advice", [](TNormalClnt& c, int i) { return c.RequestAdvice(0, i, 0, 0); }, 33,
         {PrefixedFrame(33, Prefix(0, "cu2603"), "advice")}, "data/fut/advice/cu2603.adv", "advice", 33},
        {"base index", [](TNormalClnt& c, int i) { return c.RequestF10Index(0, i, 1, 0); }, 40,
         {PrefixedFrame(40, kind1, "index")}, "data/fut/base/cu26031.idx", "index", 40},
        {"base text", [](TNormalClnt& c, int i) { return c.RequestF10Text(0, i, 2, "x", 0, 0); }, 41,
         {PrefixedFrame(41, kind2, "base")}, "data/fut/base/cu26032.txt", "base", 41},
        {"weights", [](TNormalClnt& c, int i) { return c.RequestWeight(0, i, 0); }, 18, {Frame(18, weightBody)},
         "data/fut/weight/cu2603.wgt", std::string(reinterpret_cast<const char*>(weights), 216), 18},
        {"news text", [](TNormalClnt& c, int) { return c.RequestNews(0, 42); }, 15, {Frame(15, newsText)},
         "data/info/00000042.txt", "news text", 15},
        {"notes list", [](TNormalClnt& c, int) { return c.RequestNotes(3); }, 16, {Frame(16, notesList)},
         "data/notes/notes3.ls2", "list of notes", 16},
        {"one note", [](TNormalClnt& c, int) { return c.RequestNoteText(0, "abc.txt", 0); }, 16, {Frame(16, note)},
         "data/notes/abc.txt", "a note", 16},
        {"system messages", [](TNormalClnt& c, int) { return c.RequestSystemMessages(); }, 203,
         {Frame(203, Bytes("sys "), 2, 0), Frame(203, Bytes("msg"), 2, 1)}, "prog/SYSMSG.TXT", "sys msg", 203},
        {"real-time messages", [](TNormalClnt& c, int) { return c.RequestRealTimeMessages(3); }, 204,
         {Frame(204, Bytes("rt"))}, "prog/RTMSG.TXT", "rt", 204},
        {"name table", [](TNormalClnt& c, int) { return c.RequestMarket(0); }, 6, {Frame(6, names)},
         "data/fut/nametbl.fut", "", 6},
        {"quote snapshot", [](TNormalClnt& c, int) {
             const uint8_t key[3] = {0, 0, 0};
             return c.RequestStockList(key, 1);
         }, 9, {Frame(9, quoteBody)}, "", "", 9},
    };

    for (const FiledReply& c : cases) {
        SCOPED_TRACE(c.what);
        // This state lies outside the client, so a new client alone would not reset it between
        // cases.
        reply::ClearQuoteFresh();
        std::atomic<int> requestCode{-1};
        ScriptedPeer peer(AnswerOneRequest(c.frames, &requestCode));
        ConnectNewClient(peer.Port());
        // Drops what the log-in posted, so the counts below are for this request alone.
        m_sink.messages.clear();
        ASSERT_TRUE(c.request(*m_client, Index("cu2603")));
        // The request leaves the queue when the last frame of its reply has been handled, so an
        // empty queue marks the moment to look at the file.
        EXPECT_TRUE(PumpUntil([&] { return m_client->Queue().Count() == 0; }, 3000));
        PumpFor(30);  // the posted notices follow the reply
        EXPECT_EQ(requestCode.load(), c.requestCode);
        if (!c.file.empty()) {
            // The five characters of "prog/" only choose the folder and are cut off before the
            // path is built.
            const std::string path = c.file.rfind("prog/", 0) == 0 ? m_prog + c.file.substr(5) : User() + c.file;
            ASSERT_TRUE(std::filesystem::exists(path)) << path;
            if (!c.content.empty()) {
                EXPECT_EQ(Read(path), c.content);
            }
        }
        if (c.notifyCode) {
            EXPECT_GE(m_sink.CountReply(c.notifyCode), 1);
        }
        EXPECT_EQ(m_sink.Count(WM_CLIENT_CLOSED), 0);
        EXPECT_TRUE(NoPartFiles(User()));
        // Closing the client ends the peer's wait at once, so a case does not take the full 3
        // seconds.
        m_client.reset();
    }

    // What the replies changed besides files.
    EXPECT_EQ(m_store->Real()[0].last, 105u);
    EXPECT_EQ(std::string(m_store->Names()[0].code), "cu2603");  // trailing blanks cut
    EXPECT_EQ(std::string(m_store->Names()[1].name), "Alu");
}

TEST_F(ClientPeerTest, NewsListFillsTheIndexAndStopsWhenNothingNewComes)
{
    std::atomic<int> rounds{0};
    std::atomic<uint32_t> lastFrom{0};
    // Items 1..250 exist; each reply carries at most 80 newer than the one asked for.
    ScriptedPeer peer(ServeRequests([&](PeerConn& conn, const wire::FrameHeader& h, const std::vector<uint8_t>& body) {
        if (h.code != 15 || body.size() != 10) {
            ADD_FAILURE() << "request " << int(h.code) << " of " << body.size() << " bytes";
            return false;
        }
        ++rounds;
        // The last four bytes of the 10-byte request hold the number after which the client wants
        // items. The five rounds ask from 0, 80, 160, 240 and 250.
        const uint32_t from = wire::GetU32(body.data() + 6);
        lastFrom = from;
        std::vector<uint8_t> reply{0, 0};
        for (uint32_t id = from + 1; id <= 250 && id <= from + 80; ++id) {
            const NEWSENTRY e = NewsItem(id, 1, "item " + std::to_string(id));
            Append(reply, &e, 1);
        }
        conn.SendFrame(15, reply);
        return true;
    }));
    ConnectNewClient(peer.Port());
    // The test raises this flag and the client lowers it when the fill ends, so it serves as the
    // end signal below.
    m_news.SetUpdatePending(true);
    ASSERT_TRUE(m_client->RequestNewsIndex(0, 0));
    EXPECT_TRUE(PumpUntil([&] { return !m_news.UpdatePending(); }, 5000));
    EXPECT_EQ(m_news.Count(), 250);
    EXPECT_EQ(rounds.load(), 5);  // 80, 80, 80, 10, then nothing new: no sixth request
    EXPECT_EQ(lastFrom.load(), 250u);
    // Gives a sixth request or a second notice time to show up, should the fill go on.
    PumpFor(200);
    EXPECT_EQ(m_sink.CountReply(15), 1);  // once, when the fill ends
    EXPECT_EQ(rounds.load(), 5);
    EXPECT_TRUE(std::filesystem::exists(User() + "data/info/news.ntl"));
    EXPECT_EQ(m_sink.Count(WM_NEWS_NOTICE), 0);  // the first fill is no news notice
    m_client.reset();
}

TEST_F(ClientPeerTest, NewItemsAfterTheFillAreNoticedOnce)
{
    ScriptedPeer peer(ServeRequests([](PeerConn& conn, const wire::FrameHeader&, const std::vector<uint8_t>& body) {
        const uint32_t from = wire::GetU32(body.data() + 6);
        std::vector<uint8_t> reply{0, 0};
        for (uint32_t id : {10u, 11u}) {  // the known item 10 and a new item 11
            // Item 10 is in each reply. Asked from 10, the peer sends 10 and 11; asked from 11, it
            // sends 10 alone, which brings nothing new and ends the fill.
            if (id <= from && id != 10)
                continue;
            const NEWSENTRY e = NewsItem(id, 4, "title " + std::to_string(id), PackDateTime(2026, 1, 5, 10, 15));
            Append(reply, &e, 1);
        }
        conn.SendFrame(15, reply);
        return true;
    }));
    // The index already holds an item and no update is pending, so item 11 counts as fresh news
    // and is announced, unlike the items of a first fill.
    m_news.Add(NewsItem(10), false);
    ConnectNewClient(peer.Port());
    ASSERT_TRUE(m_client->RequestNewsIndex(0, 0));
    ASSERT_TRUE(PumpUntil([&] { return m_sink.Count(WM_NEWS_NOTICE) == 1 && m_client->Queue().Count() == 0; }));
    PumpFor(100);
    ASSERT_EQ(m_sink.Count(WM_NEWS_NOTICE), 1);
    const Posted* notice = LastPosted(m_sink, WM_NEWS_NOTICE);
    // The size check must stop the test before the copy below, which reads a whole entry from the
    // payload.
    ASSERT_EQ(notice->payload.size(), sizeof(NEWSENTRY));
    NEWSENTRY e;
    std::memcpy(&e, notice->payload.data(), sizeof e);
    EXPECT_EQ(e.id, 11u);
    EXPECT_EQ(e.flags >> 1, 4u);
    EXPECT_EQ(e.stamp, PackDateTime(2026, 1, 5, 10, 15));
    EXPECT_STREQ(e.title, "title 11");
    m_client.reset();
}


// Names from the wire become path parts only after the safe-name check.
TEST_F(ClientPeerTest, UnsafeNamesFromTheServerWriteNothing)
{
    auto note = [](const std::string& name) {
        std::vector<uint8_t> b{1, 0};
        std::vector<uint8_t> field(16, 0);
        std::memcpy(field.data(), name.data(), std::min<size_t>(name.size(), 16));
        Append(b, field);
        Append(b, Bytes("payload"));
        return Frame(16, b);
    };
    auto ticks = [](const char* code) { return PrefixedFrame(20, Prefix(0, code), "payload"); };
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"a note name with a parent step", note("../../evil")},
        {"a note name with a separator", note("a/b.txt")},
        {"a note name that is only dots", note("..")},
        {"an instrument code with a parent step", ticks("../../x")},
        {"an instrument code with a separator", ticks("a/b")},
    };
    // Taking the last four characters off the configuration path leaves the folder above it.
    // Counting everything below that also catches a file that climbed out of its own cache folder.
    const std::string root = Cfg().substr(0, Cfg().size() - 4);
    auto countFiles = [&] {
        size_t n = 0;
        for (auto it = std::filesystem::recursive_directory_iterator(root);
             it != std::filesystem::recursive_directory_iterator(); ++it)
            n += it->is_regular_file();
        return n;
    };
    for (const auto& [what, frame] : cases) {
        SCOPED_TRACE(what);
        ScriptedPeer peer(AnswerOneRequest({frame}));
        ConnectNewClient(peer.Port());
        // Counted after connecting, so files written during the log-in are not taken for the work
        // of the reply.
        const size_t before = countFiles();
        // The peer sends its frame after whatever request comes first, so this one call serves
        // both the note cases and the tick cases.
        m_client->RequestNotes(1);
        PumpFor(100);
        EXPECT_EQ(countFiles(), before);
        EXPECT_FALSE(std::filesystem::exists(root + "evil"));
        EXPECT_TRUE(m_client->IsOpen());  // a refused name is skipped, not a reason to drop
        m_client.reset();
    }
}

TEST_F(ClientPeerTest, NewsFillStopsWhenAReplyRepeatsKnownItems)
{
    std::atomic<int> rounds{0};
    // Always the same three items, whatever is asked.
    ScriptedPeer peer(ServeRequests([&](PeerConn& conn, const wire::FrameHeader&, const std::vector<uint8_t>&) {
        ++rounds;
        const NEWSENTRY items[3] = {NewsItem(1), NewsItem(2), NewsItem(3)};
        std::vector<uint8_t> reply{0, 0};
        Append(reply, items, 3);
        conn.SendFrame(15, reply);
        return true;
    }));
    ConnectNewClient(peer.Port());
    m_news.SetUpdatePending(true);
    ASSERT_TRUE(m_client->RequestNewsIndex(0, 0));
    EXPECT_TRUE(PumpUntil([&] { return !m_news.UpdatePending(); }));
    PumpFor(100);
    // Round one brings three new items, so the client asks again; round two brings none, though
    // its reply is just as long. The end is judged by what was new, not by an empty reply.
    EXPECT_EQ(rounds.load(), 2);
    EXPECT_EQ(m_news.Count(), 3);
    m_client.reset();
}

TEST_F(ClientPeerTest, RightsTestGatesInstrumentRequests)
{
    ScriptedPeer peer([&](PeerConn& conn, int) {
        // The peer answers nothing after the log-in: only the return values are tested, which tell
        // whether a request was taken.
        AnswerLogin(conn);
        conn.WaitClosed(3000);
    });
    NewClient();
    // Row 1 gets the class that the rule below refuses. ConnectDirect keeps the client prepared
    // here, so the rule is in force when the requests are made.
    m_store->Names()[1].cls = 2;
    m_client->SetRightsTest([](int marketNumber, int cls) { return marketNumber == 0 && cls != 2; });
    ConnectDirect(peer.Port());
    EXPECT_TRUE(m_client->RequestBars(0, 0, 8, 0));
    EXPECT_FALSE(m_client->RequestBars(0, 1, 8, 0));
    EXPECT_FALSE(m_client->RequestTicksFile(0, 1, 0));
    EXPECT_FALSE(m_client->RequestTradesFile(0, 1, 0));
    EXPECT_FALSE(m_client->RequestTrend(0, 1, kDay1, 0));
    EXPECT_FALSE(m_client->RequestWeight(0, 1, 0));
    EXPECT_TRUE(m_client->RequestType16(0, 1));  // not a file request: no rights test
    EXPECT_FALSE(m_client->RequestBars(0, 5, 8, 0));  // beyond the table
    m_client.reset();
}

TEST_F(ClientPeerTest, RankingGoesToItsWindowInMemory)
{
    ScriptedPeer peer([&](PeerConn& conn, int) {
        if (!AnswerLogin(conn))
            return;
        wire::FrameHeader h;
        std::vector<uint8_t> body;
        if (!conn.ReadRequest(h, body) || h.code != 101 || body.size() != 775)
            return;
        // Two frames make one ranking, and the window must get them joined as "rank records" in a
        // single message.
        conn.Send(Frame(101, Bytes("rank "), 2, 0));
        conn.Send(Frame(101, Bytes("records"), 2, 1));
        if (!conn.ReadRequest(h, body))  // the second ranking loses its middle frame
            return;
        conn.Send(Frame(101, Bytes("a"), 3, 0));
        // Index 2 follows index 0 of 3, so the ranking has a gap and is thrown away whole. Its
        // request is closed all the same, and the test waits for that, since no message will come.
        conn.Send(Frame(101, Bytes("c"), 3, 2));
        conn.WaitClosed(3000);
    });
    ConnectNewClient(peer.Port());
    MessageSink pane;
    const uint8_t keys[3] = {0, 1, 0};
    ASSERT_TRUE(m_client->RequestSort(2, keys, 1, pane.Handle(), 77));
    ASSERT_TRUE(PumpUntil([&] { return pane.Count(WM_SORT_REPLY) == 1; }));
    // The last argument of the request comes back as lParam, so a window can match a reply to the
    // request it made.
    EXPECT_EQ(pane.messages.back().lParam, 77);
    EXPECT_EQ(std::string(pane.messages.back().payload.begin(), pane.messages.back().payload.end()), "rank records");
    EXPECT_FALSE(std::filesystem::exists(User() + "sortdata.tmp"));  // nothing goes through a file

    ASSERT_TRUE(m_client->RequestSort(3, nullptr, 0, pane.Handle(), 78));
    ASSERT_TRUE(PumpUntil([&] { return m_client->Queue().Count() == 0; }));
    PumpFor(50);
    EXPECT_EQ(pane.Count(WM_SORT_REPLY), 1);  // the torn ranking is not delivered
    EXPECT_EQ(m_sink.Count(WM_SORT_REPLY), 0);
    m_client.reset();
}

TEST_F(ClientPeerTest, PopUpMessagesTravelWithTheirNotice)
{
    ScriptedPeer peer(AnswerOneRequest({Frame(204, Bytes("pop-up text"))}));
    ConnectNewClient(peer.Port());
    ASSERT_TRUE(m_client->RequestRealTimeMessages(0));
    ASSERT_TRUE(PumpUntil([&] { return m_sink.CountReply(204) == 1; }));
    // Relies on the 204 notice being the latest message. The text travels in the message itself,
    // so a receiver does not have to read RTMSG.TXT.
    const Posted& p = m_sink.messages.back();
    EXPECT_EQ(std::string(p.payload.begin(), p.payload.end()), "pop-up text");
    EXPECT_EQ(Read(m_prog + "RTMSG.TXT"), "pop-up text");
    m_client.reset();
}

// ---- late replies ----

TEST_F(ClientPeerTest, LateReplyAfterTimeOutIsFiledUnderItsOwnInstrument)
{
    std::atomic<bool> release{false};
    std::atomic<int> requests{0};
    auto barReply = [](const char* code, uint32_t close) {
        // All four prices are the same, so the close read back tells which reply went into which
        // file: 111 for cu2603 and 222 for al2603.
        const BAR32 bar = Bar(kDay1, close, close, close, close);
        return Frame(12, DayBarBody(code, &bar, 1));
    };
    ScriptedPeer peer([&](PeerConn& conn, int) {
        if (!AnswerLogin(conn))
            return;
        wire::FrameHeader h;
        std::vector<uint8_t> body;
        // Two requests come (cu2603, then al2603 once cu2603 has timed out); cu2603's answer
        // goes out late, after the second request, and al2603's only when the test says so.
        if (!conn.ReadRequest(h, body))
            return;
        ++requests;
        if (!conn.ReadRequest(h, body))
            return;
        ++requests;
        conn.Send(barReply("cu2603", 111));
        // Holds back the second answer until the checks on the first are done; otherwise al2603's
        // request could close before the test looks at it.
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        conn.Send(barReply("al2603", 222));
        conn.WaitClosed(3000);
    });
    ConnectNewClient(peer.Port());
    ASSERT_TRUE(m_client->RequestBars(0, Index("cu2603"), 8, 1));
    ASSERT_TRUE(PumpUntil([&] { return requests == 1; }));
    // Moves the fixture's clock, not the real one. The client's own timer still has to fire during
    // the pump to find the request out of time.
    m_now += TRequestQueue::kTimeoutMs + 1;
    ASSERT_TRUE(PumpUntil([&] { return m_client->Queue().Count() == 0; }, 3000));  // the timer dropped it
    ASSERT_TRUE(m_client->RequestBars(0, Index("al2603"), 8, 2));

    const std::string cu = MarketFile("day/cu2603.day"), al = MarketFile("day/al2603.day");
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(cu); }));
    EXPECT_FALSE(std::filesystem::exists(al));
    ASSERT_EQ(m_client->Queue().Count(), 1);  // the late answer did not close al2603's request
    ASSERT_NE(m_client->Queue().Head(), nullptr);
    EXPECT_STREQ(m_client->Queue().Head()->code, "al2603");
    release = true;
    ASSERT_TRUE(PumpUntil([&] { return m_client->Queue().Count() == 0; }));
    BAR32 b[2];
    ASSERT_EQ(m_store->ReadBarsInto(b, 2, "cu2603", 8, 0), 1);
    EXPECT_EQ(b[0].close, 111u);
    ASSERT_EQ(m_store->ReadBarsInto(b, 2, "al2603", 8, 0), 1);
    EXPECT_EQ(b[0].close, 222u);
    m_client.reset();
}

// ---- bad peers ----

struct BadPeer {
    const char* what;
    std::function<void(PeerConn&)> misbehave;  // after the first frame of a two-frame .tik reply
};

TEST_F(ClientPeerTest, BadPeerIsDroppedReportedAndLeavesCacheFilesWhole)
{
    // The first frame of two, so the .tik reply is half received when the peer misbehaves and the
    // old file must outlast it.
    const std::vector<uint8_t> tickFrame0 = PrefixedFrame(20, Prefix(0, "cu2603"), std::string(100, 'n'), 2, 0);
    // A fixed seed gives the same garbage on each run. The first byte is then set by hand, so
    // chance does not decide how the stream begins.
    std::mt19937 rng(11);
    std::vector<uint8_t> garbage(600);
    for (auto& g : garbage)
        g = uint8_t(rng());
    garbage[0] = 'X';
    // Code, count and index go on correctly from the first frame, so the length alone is wrong:
    // 9000, while bodies of 8192 bytes pass in another test. Only the header is sent, so the
    // client has to refuse it without waiting for a body.
    wire::FrameHeader big;
    big.code = 20;
    big.count = 2;
    big.index = 1;
    big.length = 9000;
    std::vector<uint8_t> oversize(wire::kHeaderSize);
    wire::WriteHeader(big, oversize.data());

    const std::vector<BadPeer> cases = {
        {"connection drops in the middle of a frame",
         [](PeerConn& c) {
             std::vector<uint8_t> f = Frame(20, std::vector<uint8_t>(200, 'z'), 2, 1);
             // The header promises a 200-byte body, but only 60 bytes leave before the connection
             // closes.
             f.resize(60);
             c.Send(f);
             c.Close();
         }},
        {"garbage bytes", [&](PeerConn& c) { c.Send(garbage); c.WaitClosed(); }},
        {"oversize length", [&](PeerConn& c) { c.Send(oversize); c.WaitClosed(); }},
        {"index beyond the count",
         [](PeerConn& c) { c.Send(Frame(20, std::vector<uint8_t>(20, 0), 2, 2)); c.WaitClosed(); }},
        {"a reply with an unknown code",
         [](PeerConn& c) { c.Send(Frame(77, std::vector<uint8_t>(20, 0))); c.WaitClosed(); }},
        {"a compressed body that does not expand",
         [](PeerConn& c) { c.Send(Frame(20, std::vector<uint8_t>(40, 0x55), 2, 1, '@', 1)); c.WaitClosed(); }},
    };

    const std::string tik = MarketFile("tick/cu2603.tik");
    for (const BadPeer& bad : cases) {
        SCOPED_TRACE(bad.what);
        // Written again for each case, so each one starts with an old file to preserve.
        Write(tik, "old ticks");
        // The script runs once for each of the two connections, with n counting from 0: connection
        // 0 misbehaves and connection 1 is the log-in after the loss.
        ScriptedPeer peer([&](PeerConn& conn, int n) {
            if (!AnswerLogin(conn))
                return;
            if (n == 1) {  // the second connection behaves: log-in again works
                conn.WaitClosed(3000);
                return;
            }
            wire::FrameHeader h;
            std::vector<uint8_t> body;
            if (!conn.ReadRequest(h, body))
                return;
            conn.Send(tickFrame0);
            bad.misbehave(conn);
        }, 2);
        ConnectNewClient(peer.Port());
        m_sink.messages.clear();
        ASSERT_TRUE(m_client->RequestTicksFile(0, Index("cu2603"), 0));
        ASSERT_TRUE(PumpUntil([&] { return m_sink.Count(WM_CLIENT_CLOSED) > 0; }, 5000));
        const Posted* lost = LastPosted(m_sink, WM_CLIENT_CLOSED);
        ASSERT_NE(lost, nullptr);
        EXPECT_EQ(lost->wParam, 0u);
        EXPECT_EQ(lost->lParam, 0);
        EXPECT_EQ(m_sink.Count(WM_CLIENT_CLOSED), 1);
        EXPECT_FALSE(m_client->IsOpen());
        EXPECT_EQ(m_client->Queue().Count(), 0);
        EXPECT_EQ(Read(tik), "old ticks");
        EXPECT_TRUE(NoPartFiles(User()));

        // The same client object is used again: a lost link must leave it able to log in and start
        // asynchronous mode a second time.
        EXPECT_EQ(m_client->ConnectQuoteServer(0, false), 0) << m_client->ErrorText();
        EXPECT_TRUE(m_client->StartAsync());
        // The client goes first, because its closing ends the wait of connection 1; otherwise Join
        // could take up to 3 seconds.
        m_client.reset();
        peer.Join();
    }
}

TEST_F(ClientPeerTest, SilentServerIsTakenAsALostLink)
{
    std::atomic<int> requests{0};
    ScriptedPeer peer(ServeRequests([&](PeerConn&, const wire::FrameHeader&, const std::vector<uint8_t>&) {
        ++requests;  // never answers
        return true;
    }));
    ConnectNewClient(peer.Port());
    // Five requests are made but only two are in flight at once, so the peer sees 2 and the other
    // three stay in the queue.
    for (int i = 0; i < 5; ++i)
        m_client->RequestTicksFile(0, Index("cu2603"), uint32_t(i));
    ASSERT_TRUE(PumpUntil([&] { return requests == 2; }));
    // Time for a third request to reach the peer, if the limit did not hold.
    PumpFor(100);
    EXPECT_EQ(requests.load(), 2);
    // Both requests in flight time out (only the client's timer runs): the link is lost, as a
    // closed connection would be.
    m_now += TRequestQueue::kTimeoutMs + 1;
    // Two time-outs with nothing received between them count as a lost link. The three requests
    // not yet sent are dropped as well, which is why the queue must be empty.
    ASSERT_TRUE(PumpUntil([&] { return !m_client->IsOpen(); }, 3000));
    EXPECT_EQ(m_client->Queue().Count(), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_sink.Count(WM_CLIENT_CLOSED) == 1; }, 1000));
    EXPECT_EQ(m_sink.messages.back().lParam, 0);
}

// A reply between time-outs shows the link alive: the time-outs before it do not count.
TEST_F(ClientPeerTest, ReplyBetweenTimeOutsKeepsTheLink)
{
    std::atomic<int> requests{0};
    ScriptedPeer peer(ServeRequests([&](PeerConn& conn, const wire::FrameHeader&, const std::vector<uint8_t>&) {
        // The second request is answered with a code-2 notice; the others never.
        if (++requests == 2)
            conn.SendFrame(wire::kCodeError, ErrorBody(0, "busy"));
        return true;
    }));
    ConnectNewClient(peer.Port());
    int step = 0;
    // Round 0 times out, round 1 is answered and round 2 times out. TimedOutCount goes to 1 and
    // then 2, so the answer does not reset it, yet the link stays open because the two time-outs
    // are not in a row.
    for (int i = 0; i < 3; ++i) {
        m_client->RequestTicksFile(0, Index("cu2603"), uint32_t(i));
        ASSERT_TRUE(PumpUntil([&] { return requests == i + 1; }));
        if (i == 1) {
            ASSERT_TRUE(PumpUntil([&] { return m_client->Queue().Count() == 0; }));  // answered
            continue;
        }
        m_now += TRequestQueue::kTimeoutMs + 1;
        // Called directly, so the time-out is judged at once and not at the next turn of the
        // client's timer.
        m_client->CheckTimeouts();
        ++step;
        EXPECT_EQ(m_client->Queue().TimedOutCount(), step);
    }
    EXPECT_TRUE(m_client->IsOpen());
    m_client->OnClose(0);
}

// A file reply that no request waits for writes nothing; one that grows past its code's cap is
// dropped and the old file kept.
TEST_F(ClientPeerTest, UnaskedAndOversizeFileRepliesWriteNothing)
{
    std::atomic<bool> unaskedSent{false};
    ScriptedPeer peer(ServeRequests([&](PeerConn& conn, const wire::FrameHeader&, const std::vector<uint8_t>&) {
        // Asked for SYSMSG.TXT: first ticks of cu2603 nobody asked for, then a text over the cap.
        std::vector<uint8_t> ticks = Prefix(0, "cu2603");
        // Each frame has 9 + 4000 bytes, and all three are whole and in order, so the only reason
        // to write nothing is that no request waits for them.
        ticks.resize(ticks.size() + 4000, 't');
        for (uint16_t i = 0; i < 3; ++i)
            conn.Send(Frame(20, ticks, 3, i));
        unaskedSent = true;
        // Two chunks more than the cap holds in full, so the cap is passed before the last frame.
        // A cap of 100000 bytes, for example, would give 12 + 2 = 14 frames, or 114688 bytes.
        const uint16_t frames = uint16_t(TReplyHandler::MaxFileBytes(203) / 8192 + 2);
        const std::vector<uint8_t> chunk(8192, 'x');
        for (uint16_t i = 0; i < frames; ++i)
            if (!conn.Send(Frame(203, chunk, frames, i)))
                return false;
        return true;
    }));
    Write(m_prog + "SYSMSG.TXT", "old text");
    ConnectNewClient(peer.Port());
    ASSERT_TRUE(m_client->RequestSystemMessages());
    // The request is closed although its text was refused: a reply that is too long costs the
    // file, not the queue or the link.
    ASSERT_TRUE(PumpUntil([&] { return m_client->Queue().Count() == 0; }, 10000));
    EXPECT_TRUE(unaskedSent);
    EXPECT_FALSE(std::filesystem::exists(MarketFile("tick/cu2603.tik")));
    EXPECT_EQ(Read(m_prog + "SYSMSG.TXT"), "old text");
    EXPECT_TRUE(NoPartFiles(User()));
    EXPECT_TRUE(NoPartFiles(m_prog));
    EXPECT_EQ(m_sink.CountReply(20), 0);
    EXPECT_TRUE(m_client->IsOpen());
    m_client.reset();
}

// ---- a peer that drips its log-in reply ----

// The log-in reply one byte every 150 ms: each receive gets its byte well within the client's 3-second
// time-out, so only the overall deadline ends the log-in.
ScriptedPeer::Script DrippingLogin()
{
    return [](PeerConn& conn, int) {
        wire::FrameHeader h;
        std::vector<uint8_t> body;
        if (!conn.ReadRequest(h, body))
            return;
        // Right code and length but all zeros. The content does not matter, because the deadline
        // passes before the reply is complete.
        const std::vector<uint8_t> reply = Frame(3, std::vector<uint8_t>(TDsInfo::kSize + 4, 0));
        for (uint8_t byte : reply) {
            if (!conn.Send({byte}))
                return;  // the client gave up
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
    };
}

TEST_F(ClientPeerTest, DrippingServerCannotHoldTheLogInPastItsDeadline)
{
    ScriptedPeer peer(DrippingLogin());
    WriteServerIni(peer.Port(), true);
    // At 150 ms a byte, about seven bytes arrive in 1000 ms, far from a whole reply. The 2500 ms
    // allowed below is less than the 3-second receive time-out, so keeping within it shows that
    // the deadline ended the log-in.
    NewClient().SetBlockingDeadline(1000);
    const auto start = std::chrono::steady_clock::now();
    // 1 stands for a failed connection; a log-in that the server refuses gives 4, and success
    // gives 0.
    EXPECT_EQ(m_client->ConnectQuoteServer(0, false), 1);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(2500));
    EXPECT_FALSE(m_client->IsOpen());
    EXPECT_STREQ(m_client->ErrorText(), "网络连接发生错误。");
}

// The log-in on the worker thread: the GUI thread's event loop keeps turning meanwhile, and the
// result comes back on it.
TEST_F(ClientPeerTest, WorkerLogInLeavesTheEventLoopFree)
{
    ScriptedPeer peer(DrippingLogin());
    WriteServerIni(peer.Port(), true);
    NewClient().SetBlockingDeadline(1200);
    QObject context;
    bool done = false;
    TLoginWorker worker;
    // The client moves into the worker for the log-in, so m_client is null until Take hands it
    // back and must not be used in between.
    ASSERT_TRUE(worker.Start(std::move(m_client), &context, [&] { done = true; }));
    // One log-in at a time: a second Start is refused while the first is running, and the first
    // goes on to its end.
    EXPECT_FALSE(worker.Start(std::make_unique<TNormalClnt>(), &context, [] {}));
    auto last = std::chrono::steady_clock::now();
    auto longest = std::chrono::steady_clock::duration::zero();
    QTimer tick;
    // Measures the longest gap between ticks that are due every 10 ms. A log-in on this thread
    // would block it for about the 1200 ms of the deadline, far above the 100 ms allowed.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto now = std::chrono::steady_clock::now();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start(10);
    ASSERT_TRUE(PumpUntil([&] { return done; }, 5000));
    EXPECT_LT(longest, std::chrono::milliseconds(100));
    int result = 0;
    // Take gives back the client together with the result, which is 1 as in the direct call, and
    // leaves the worker idle.
    m_client = worker.Take(result);
    EXPECT_EQ(result, 1);
    ASSERT_NE(m_client, nullptr);
    EXPECT_FALSE(worker.Running());
}

// ---- log-in texts and downloads ----

TEST_F(ClientPeerTest, ServerTextsAreBoundedByFrameAndFieldAndTerminated)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> body;  // code-2 answer to the log-in
        std::string errorText;      // UTF-8
        uint8_t code = 2;
    };
    std::vector<uint8_t> longText = ErrorBody(3, std::string(120, 'E'));
    std::vector<uint8_t> lyingLength = ErrorBody(3, "short");
    lyingLength[2] = 250;  // claims more than the frame holds
    // Exactly 3 + 30 = 33 bytes, with a true length byte and no NUL, so the reader must stop at
    // the end of the frame and end the text itself.
    std::vector<uint8_t> noNul(3 + 30, 'N');
    noNul[0] = 3;
    noNul[1] = 0;
    noNul[2] = uint8_t(noNul.size());
    const std::vector<Case> cases = {
        {"a plain text", ErrorBody(3, "bad password"), "bad password"},
        {"longer than the 38-byte field", longText, std::string(38, 'E')},
        {"a length byte beyond the frame", lyingLength, "short"},
        {"no NUL before the frame's end", noNul, std::string(30, 'N')},
        {"no text at all", std::vector<uint8_t>{3, 0, 3}, "服务器拒绝了登录，未说明原因。"},
        {"a reply of a code no log-in answers with", std::vector<uint8_t>(8, 0),
         "服务器的登录应答无法识别（应答代码 9）。", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPeer peer([&](PeerConn& conn, int) {
            wire::FrameHeader h;
            std::vector<uint8_t> body;
            if (conn.ReadRequest(h, body))
                conn.SendFrame(c.code, c.body);
            conn.WaitClosed(3000);
        });
        WriteServerIni(peer.Port(), true);
        NewClient();
        // 4 covers both a refusal and a reply that cannot be understood, so the error text is what
        // tells the cases apart.
        EXPECT_EQ(m_client->ConnectQuoteServer(0, false), 4);
        EXPECT_EQ(std::string(m_client->ErrorText()), c.errorText);
        EXPECT_FALSE(m_client->IsOpen());
        m_client.reset();
    }
}

TEST_F(ClientPeerTest, NoticeTextOfAnAsynchronousCodeTwoIsPostedAndBounded)
{
    std::vector<uint8_t> shortLength = ErrorBody(12, "ignored");
    shortLength[2] = 10;  // below 20: no text
    // The body has 244 bytes, so its length byte is still true. All 240 characters are expected,
    // as the 38-byte field limits only the log-in text.
    std::vector<uint8_t> huge = ErrorBody(12, std::string(240, 'T'));
    ScriptedPeer peer([&](PeerConn& conn, int) {
        if (!AnswerLogin(conn))
            return;
        wire::FrameHeader h;
        std::vector<uint8_t> body;
        if (conn.ReadRequest(h, body))
            conn.SendFrame(2, shortLength);
        if (conn.ReadRequest(h, body))
            conn.SendFrame(2, huge);
        conn.WaitClosed(3000);
    });
    ConnectNewClient(peer.Port());
    m_client->RequestBars(0, 0, 8, 0);
    ASSERT_TRUE(PumpUntil([&] { return m_client->Queue().Count() == 0; }));
    // The queue empties even for a notice without text. The extra turn of the loop lets a wrongly
    // posted message arrive before it is counted.
    PumpFor(30);
    EXPECT_EQ(m_sink.Count(WM_SERVER_TEXT), 0);
    EXPECT_STREQ(m_client->NoticeText(), "");
    m_client->RequestBars(0, 1, 8, 0);
    ASSERT_TRUE(PumpUntil([&] { return m_sink.Count(WM_SERVER_TEXT) == 1; }));
    EXPECT_EQ(std::string(m_client->NoticeText()), std::string(240, 'T'));
    m_client.reset();
}

TEST_F(ClientPeerTest, BalancedLogInCarriesTheRecordToTheDataServer)
{
    std::vector<uint8_t> secondLogin;
    // n is 0 for the first server, which hands out the record, and 1 for the data server that the
    // record names. This one peer plays both, since the address in the record is the local one.
    ScriptedPeer peer([&](PeerConn& conn, int n) {
        wire::FrameHeader h;
        std::vector<uint8_t> body;
        if (!conn.ReadRequest(h, body))
            return;
        if (n == 0) {
            // Bytes 60 to 63 must be zero in the first log-in. Otherwise the script ends without a
            // reply and the client's log-in fails.
            if (h.code != 3 || wire::GetU32(body.data() + 60) != 0)
                return;
            TDsInfo record;
            record.SetDate(2026, 2, 3);
            record.SetAccountText("acct");
            record.SetServiceText("svc");
            record.SetDataServerAddress("127.0.0.1");
            // Each byte holds its own position, so a shift in copying would show. The run moves 24
            // bytes on, from 118 in the record to 142 in the second log-in, and 127 lands at 151.
            for (int i = 118; i < 128; ++i)
                record.bytes[i] = uint8_t(i);
            conn.SendFrame(3, std::vector<uint8_t>(record.bytes, record.bytes + 128));
            conn.WaitClosed(3000);
        } else {
            secondLogin = body;
            if (h.code == 207)
                conn.SendFrame(207, U32(kLoginClock));
            conn.WaitClosed(3000);
        }
    }, 2);
    WriteServerIni(peer.Port(), false);
    NewClient();
    ASSERT_EQ(m_client->ConnectQuoteServer(m_sink.Handle(), false), 0) << m_client->ErrorText();
    m_client.reset();
    // secondLogin is a plain vector filled on the peer's thread, so it is read only after Join.
    // The client is gone by then, which ends the peer's wait.
    peer.Join();

    ASSERT_EQ(secondLogin.size(), 160u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(secondLogin.data())), "demo");
    EXPECT_EQ(wire::GetU16(secondLogin.data() + 28), 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(secondLogin.data() + 30)), "acct");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(secondLogin.data() + 126)), "svc");
    EXPECT_EQ(secondLogin[142], 118);
    EXPECT_EQ(secondLogin[151], 127);
    TDsInfo saved;
    ASSERT_TRUE(ReadDsInfo(Cfg() + "dsinfo.dat", saved));
    // The date set as 2026, 2, 3 reads back as 2026 * 10000 + 2 * 100 + 3, which shows that the
    // record was stored on disk as received.
    EXPECT_EQ(saved.DateNumber(), 20260203u);
    EXPECT_EQ(m_sink.Count(WM_CONNECT_STEP1), 1);
    EXPECT_EQ(m_sink.Count(WM_CONNECT_STEP2), 1);
    // The data server's address from the record is also written back to server.ini.
    EXPECT_NE(Read(m_prog + "server.ini").find("dsAddr=127.0.0.1"), std::string::npos);
}

TEST_F(ClientPeerTest, ConnectionTimeComesFromTheServerClock)
{
    ScriptedPeer peer([&](PeerConn& conn, int) {
        AnswerLogin(conn);
        conn.WaitClosed(3000);
    });
    ConnectNewClient(peer.Port());
    // The time must be the one the peer sent, whatever the computer's own clock says. The
    // reference points into the client, so it is read before the reset.
    const SYSTEMTIME& t = m_client->ConnectTime();
    EXPECT_EQ(t.wYear, 2026);
    EXPECT_EQ(t.wMonth, 1);
    EXPECT_EQ(t.wDay, 5);
    EXPECT_EQ(t.wHour, 9);
    EXPECT_EQ(t.wMinute, 30);
    EXPECT_EQ(t.wSecond, 0);
    EXPECT_EQ(market::ServerClock(), kLoginClock);
    m_client.reset();
}

TEST_F(ClientPeerTest, MarketInfoDownloadReplacesFilesOnlyWhenWhole)
{
    Write(Cfg() + "mkinfo.cfg", "old market info");
    Write(Cfg() + "systime.dat", "old systime");
    auto fileFrame = [](const char* name, const std::string& bytes, uint16_t count, uint16_t index) {
        std::vector<uint8_t> b(38, 0);
        // Each frame opens with 38 bytes, the name at 0 and the date at 34, and the file's data
        // follows. The date is a plain decimal number, not a packed one, and must end up as the
        // date of the stored file.
        std::memcpy(b.data(), name, std::strlen(name));
        wire::PutU32(b.data() + 34, 20260105);
        Append(b, Bytes(bytes));
        return Frame(206, b, count, index);
    };
    // Filled on the peer's thread and compared only after Join.
    std::vector<std::string> asked;
    ScriptedPeer peer([&](PeerConn& conn, int) {
        if (!AnswerLogin(conn))
            return;
        wire::FrameHeader h;
        std::vector<uint8_t> body;
        auto next = [&] {
            // The client asks for one file at a time, with a 38-byte body that begins with the
            // file name.
            if (!conn.ReadRequest(h, body) || h.code != 206 || body.size() != 38)
                return false;
            asked.emplace_back(reinterpret_cast<const char*>(body.data()));
            return true;
        };
        // 1: frame 1 of 3 has another code. 2: the other file's name. 3, 4: whole files.
        if (!next())
            return;
        conn.Send(fileFrame("MKINFO.CFG", "new-1", 3, 0));
        // The third frame still follows this one, so the client has to read a spoiled file to its
        // end; otherwise the next download would begin with the rest of this one.
        conn.Send(Frame(207, std::vector<uint8_t>(40, 0), 3, 1));
        conn.Send(fileFrame("MKINFO.CFG", "new-3", 3, 2));
        if (!next())
            return;
        // A whole and well-formed file, but not the one asked for. Filed under the name in the
        // request, it would replace the market info.
        conn.Send(fileFrame("SYSTIME.DAT", "wrong file", 1, 0));
        if (!next())
            return;
        conn.Send(fileFrame("MKINFO.CFG", "new ", 2, 0));
        conn.Send(fileFrame("MKINFO.CFG", "market info", 2, 1));
        if (!next())
            return;
        conn.Send(fileFrame("SYSTIME.DAT", "new systime", 1, 0));
        conn.WaitClosed(3000);
    });
    WriteServerIni(peer.Port(), true);
    NewClient();
    ASSERT_EQ(m_client->ConnectQuoteServer(0, false), 0);
    // Both attempts fail on MKINFO.CFG, and SYSTIME.DAT is not asked for after that. This is why
    // the list at the end has the first name three times and the second once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(m_client->DownloadMarketInfo(), -1);
        EXPECT_EQ(Read(Cfg() + "mkinfo.cfg"), "old market info");
        EXPECT_EQ(Read(Cfg() + "systime.dat"), "old systime");
        EXPECT_FALSE(std::filesystem::exists(m_prog + "updt.tmp"));
    }
    EXPECT_EQ(m_client->DownloadMarketInfo(), 0);  // the stream stayed in step
    EXPECT_EQ(Read(Cfg() + "mkinfo.cfg"), "new market info");
    EXPECT_EQ(Read(Cfg() + "systime.dat"), "new systime");
    EXPECT_FALSE(std::filesystem::exists(m_prog + "updt.tmp"));
    EXPECT_EQ(reply::FileDateNumber(Cfg() + "mkinfo.cfg"), 20260105u);
    m_client.reset();
    peer.Join();
    EXPECT_EQ(asked, (std::vector<std::string>{"MKINFO.CFG", "MKINFO.CFG", "MKINFO.CFG", "SYSTIME.DAT"}));
}

}  // namespace
