/*
 * Runs the market store registry end to end against a simulated market folder and compares what it
 * returns with values computed from the same simulated world. Each test puts a folder in place,
 * may damage or age some of its files, then constructs TDataIO, whose constructor loads the
 * stores. Lookups and reads then go through that object, while a fake request client and a message
 * recorder log what the registry asks for and announces. The stores, the request client, the
 * server clock and the record limit are global to the process, so the order of setting them
 * relative to constructing TDataIO decides what a test exercises.
 */
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/mem_alloc.h"
#include "core/packed_time.h"
#include "market/data_agent.h"
#include "market/data_io.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "market/period_bars.h"
#include "market_fixture.h"
#include "platform/gbk.h"
#include "platform/messages.h"
#include "sim/sim_market.h"

namespace {

// The cached folder and the fixture's world are built separately, and both must use this seed and
// the date 2024-03-05. Otherwise the expected bars and codes no longer match the files on disk.
constexpr uint64_t kSeed = 20240305;

// Records what the store asks of the request/reply client.
class FakeClient final : public IMarketRequests {
public:
    // The call is logged before the hook runs, so a failing download still shows up in the log.
    // Without a hook the result is 0.
    int DownloadNameTable(int market) override
    {
        calls.push_back("names " + std::to_string(market));
        return download ? download(market) : 0;
    }
    void RequestTicks(int market, int index, uint32_t tag) override { Call("ticks", market, index, -1, tag); }
    void RequestTickDetail(int market, int index, int count, uint32_t tag) override
    {
        Call("detail", market, index, count, tag);
    }
    void RequestTrades(int market, int index, uint32_t tag) override { Call("trades", market, index, -1, tag); }
    // Only the day of the month is logged, in the slot of the extra number: a request for
    // 2020-01-06 on market 0, index 2 reads "trend 0 2 6".
    void RequestTrendDay(int market, int index, uint32_t date) override
    {
        Call("trend", market, index, int(PackedDay(date)));
    }
    // Seven numbers in argument order, zeros included and without a "#". The last one, flag, is
    // where the id of a data agent appears in the agent test.
    void RequestHistory(int market, int index, int zero, int periodCode, int periodLength, int requestKind,
                        int flag) override
    {
        calls.push_back("history " + std::to_string(market) + " " + std::to_string(index) + " " +
                        std::to_string(zero) + " " + std::to_string(periodCode) + " " + std::to_string(periodLength) +
                        " " + std::to_string(requestKind) + " " + std::to_string(flag));
    }
    void Abandon() override { abandoned = true; }

    // Tests set this to play the server during a load. It runs inside the load, so it may look at
    // or fill the store being loaded.
    std::function<int(int)> download;
    std::vector<std::string> calls;
    bool abandoned = false;

private:
    // Builds one log line and leaves out what is not set: extra below 0 and tag 0 add nothing.
    // Market 0, index 2, extra 30 and tag 1 give "detail 0 2 30 #1", while a read without extra
    // gives "ticks 0 2 #1". An extra of 0 is still printed.
    void Call(const char* what, int market, int index, int extra = -1, uint32_t tag = 0)
    {
        std::string s = std::string(what) + " " + std::to_string(market) + " " + std::to_string(index);
        if (extra >= 0)
            s += " " + std::to_string(extra);
        if (tag)
            s += " #" + std::to_string(tag);
        calls.push_back(s);
    }
};

// Registers itself as a message target and keeps what arrives, in order. A test declares it before
// the TDataIO that posts to it, so it outlives that object.
class Recorder final : public IMessageTarget {
public:
    Recorder() : hwnd(RegisterMessageTarget(this)) {}
    // Unregistering here keeps later messages for this handle from reaching a destroyed object.
    ~Recorder() override { UnregisterMessageTarget(hwnd); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        got.push_back({msg, int(wParam), int(lParam)});
        return 0;
    }
    struct Msg {
        UINT msg;
        int wParam;
        int lParam;
        // Comparing all three fields lets a test check the whole message sequence with one vector
        // comparison.
        bool operator==(const Msg&) const = default;
    };
    HWND hwnd;
    std::vector<Msg> got;
};

// The default generated folder of the world, written once for the whole program.
struct GeneratedFolder {
    std::string root;
    // Carries the result of the write to the caller, because a gtest ASSERT cannot be used in a
    // constructor. WriteWorld checks it before copying.
    bool ok = false;
    GeneratedFolder()
    {
        // The random suffix keeps test processes that run at the same time from writing to, or
        // deleting, one another's folder.
        root = (std::filesystem::temp_directory_path() / ("vemo_sim_" + std::to_string(std::random_device()()))).string() + "/";
        ok = sim::WriteSimDataFolder(root + "cfg", root + "user", sim::MakeSimWorld(kSeed, PackDateTime(2024, 3, 5)));
    }
    ~GeneratedFolder()
    {
        // The error_code overload reports a failure instead of throwing; an exception leaving a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

const GeneratedFolder& Generated()
{
    // Built on the first call and destroyed at program exit, so the folder is removed only after
    // the tests that copy from it have run. Tests that never ask for it do not pay for generating
    // it.
    static const GeneratedFolder folder;
    return folder;
}

class Registry : public MarketFolder {
public:
    void SetUp() override
    {
        MarketFolder::SetUp();
        MarketTestApp();
        world = sim::MakeSimWorld(kSeed, PackDateTime(2024, 3, 5));
    }
    void TearDown() override
    {
        // A test that stops early at an ASSERT could leave allocation failures switched on. They
        // are turned off before the base class cleans up, so neither the cleanup nor the next test
        // meets them.
        core::SetMemAllocFailAfter(-1);
        MarketFolder::TearDown();
    }
    // The generated folder; the default one is generated once and copied.
    void WriteWorld(const sim::SimFolderOptions& options = sim::SimFolderOptions())
    {
        const sim::SimFolderOptions plain;
        // The cached copy stands for the default options only. An option that is missing from this
        // comparison would be ignored without notice, because the default folder would be copied
        // instead.
        if (options.dayBars != plain.dayBars || options.minuteDays != plain.minuteDays ||
            options.trendDays != plain.trendDays || options.ticks != plain.ticks) {
            // A failed ASSERT returns from this helper only. The calling test carries on and then
            // fails at its own checks.
            ASSERT_TRUE(sim::WriteSimDataFolder(Cfg(), User(), world, options));
            return;
        }
        const GeneratedFolder& generated = Generated();
        ASSERT_TRUE(generated.ok);
        // Overwriting lets a second call restore files that a test has changed or deleted,
        // including mkinfo.cfg. Files that exist only in the destination stay, so a test that
        // needs a clean start must delete the folder first.
        const auto how = std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
        std::filesystem::copy(generated.root + "cfg", Cfg(), how);
        std::filesystem::copy(generated.root + "user", User(), how);
    }
    std::string MarketFile(const sim::SimMarket& m, const std::string& name) const
    {
        return UserFile("data/" + m.info.folder + "/" + name);
    }
    // Rewrites one market record of mkinfo.cfg.
    void EditRecord(int market, const std::function<void(TMarketInfo&)>& edit)
    {
        std::string bytes = Read(Cfg() + "mkinfo.cfg");
        // Points into bytes, at market times the record size: market 3 starts after three whole
        // records. The index is not checked, so the record must exist in the file. Decoding,
        // editing and encoding in place keeps the file size and the other records as they were.
        auto* rec = reinterpret_cast<uint8_t*>(bytes.data()) + size_t(market) * market::mkinfo::kRecordSize;
        TMarketInfo info = market::DecodeMarketRecord(rec);
        edit(info);
        market::EncodeMarketRecord(info, rec);
        Write(Cfg() + "mkinfo.cfg", bytes);
    }
    const sim::SimMarket& Stocks() const { return *world.Market(sim::kSimStockMarket); }
    const sim::SimMarket& Futures() const { return *world.Market(sim::kSimFuturesMarket); }
    // Finds the contract number month, counted from 0, among the codes that begin with root. The
    // call rfind(root, 0) == 0 is a prefix test, and seen advances only on a match. ("CF", 1)
    // therefore passes over the first CF contract and returns the position of the second; -1 means
    // there are too few.
    int FuturesIndex(const char* root, int month) const
    {
        int seen = 0;
        for (size_t i = 0; i < Futures().instruments.size(); ++i)
            if (Futures().instruments[i].code.rfind(root, 0) == 0 && seen++ == month)
                return int(i);
        return -1;
    }

    sim::SimWorld world;
};

// Turns a null record into text, so found and not-found cases can share one string comparison and
// a failure prints something readable.
std::string Code(const NAMETBL* rec) { return rec ? std::string(rec->code) : std::string("(null)"); }

}  // namespace

TEST_F(Registry, GeneratedFolderLoadsBothMarkets)
{
    WriteWorld();
    Recorder window;
    TDataIO io(window.hwnd);
    ASSERT_EQ(io.Status(), 0);
    EXPECT_FALSE(io.Loading());
    EXPECT_FALSE(market::RegistryLoading());
    EXPECT_EQ(io.MarketCount(), 4);  // numbers 0 and 3; records 1 and 2 are unused
    for (const sim::SimMarket* m : {&Stocks(), &Futures()}) {
        const TMarketData* store = io.Store(m->number);
        ASSERT_NE(store, nullptr) << m->number;
        // The global lookup and the object must hand out the same store, not two copies of it.
        EXPECT_EQ(market::StoreAt(m->number), store);
        ASSERT_EQ(store->Count(), int(m->instruments.size()));
        for (size_t i = 0; i < m->instruments.size(); ++i) {
            EXPECT_EQ(std::string(store->Name(int(i))->code), m->instruments[i].code);
            // The index stored in a record equals its position in the table; other tests rely on
            // this when they identify a result by rec->index.
            EXPECT_EQ(store->Name(int(i))->index, int16_t(i));
        }
        // The real records written from the last day bar.
        const std::vector<BAR32> days = sim::SimDayBars(world, *m, 1, 1);
        // Spot check on instrument 1: one simulated day bar is requested, and its close must be
        // the last price in the real table.
        EXPECT_EQ(store->Real()[1].last, days.back().close);
    }
    EXPECT_EQ(io.Store(1), nullptr);
    EXPECT_EQ(io.Store(2), nullptr);
    EXPECT_EQ(std::string(io.Store(3)->Codes2()[0].code), Futures().instruments[0].code2);
    EXPECT_EQ(io.Store(0)->Codes2(), nullptr);
    EXPECT_TRUE(m_boxes.empty());

    // The load messages are queued and reach the recorder only when events are processed. Progress
    // carries the number of markets, 4, and the market just handled, 0 and then 3; the unused
    // records report nothing, and the done message comes last.
    QCoreApplication::processEvents();
    const std::vector<Recorder::Msg> expected = {{kMsgMarketLoadProgress, 4, 0},
                                                 {kMsgMarketLoadProgress, 4, 3},
                                                 {kMsgMarketLoadDone, 0, 0}};
    EXPECT_EQ(window.got, expected);
}

TEST_F(Registry, GeneratorIsDeterministic)
{
    WriteWorld();
    // The second copy lies beside data/ and not inside it, so the directory walk below does not
    // run into it.
    const std::string other = UserFile("again/");
    ASSERT_TRUE(sim::WriteSimDataFolder(other + "cfg", other + "user", sim::MakeSimWorld(kSeed, PackDateTime(2024, 3, 5))));
    // Counts the compared files, since an empty data folder would otherwise let the loop pass
    // without checking anything.
    int files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(UserFile("data"))) {
        if (!e.is_regular_file())
            continue;
        const std::string rel = std::filesystem::relative(e.path(), User()).string();
        EXPECT_EQ(Read(e.path().string()), Read(other + "user/" + rel)) << rel;
        ++files;
    }
    EXPECT_GT(files, 0);
    EXPECT_EQ(Read(Cfg() + "mkinfo.cfg"), Read(other + "cfg/mkinfo.cfg"));
    // Another seed draws other prices.
    const sim::SimWorld changed = sim::MakeSimWorld(kSeed + 1, PackDateTime(2024, 3, 5));
    EXPECT_NE(sim::SimDayBars(changed, *changed.Market(0), 1, 5).back().close,
              sim::SimDayBars(world, Stocks(), 1, 5).back().close);
}

TEST_F(Registry, LookupsByKeyCodeAndFolder)
{
    WriteWorld();
    TDataIO io;
    ASSERT_EQ(io.Status(), 0);
    const int last = int(Stocks().instruments.size()) - 1;
    // Keys are tested in packed form. One that is past the count, names a market without a store
    // or is the None value must give null.
    struct Key {
        uint32_t packed;
        std::string code;  // "(null)" when there is no record
    } keys[] = {
        {STKPTR(0, 0).Packed(), "000001"},
        {STKPTR(0, last).Packed(), Stocks().instruments[size_t(last)].code},
        {STKPTR(3, 2).Packed(), Futures().instruments[2].code},
        {STKPTR(0, last + 1).Packed(), "(null)"},  // past the count
        {STKPTR(1, 0).Packed(), "(null)"},         // a record without a store
        {STKPTR(7, 0).Packed(), "(null)"},         // beyond the markets loaded
        {STKPTR::None().Packed(), "(null)"},
    };
    for (const Key& k : keys)
        EXPECT_EQ(Code(io.GetInstrument(k.packed)), k.code) << std::hex << k.packed;
    ASSERT_NE(io.GetInstrumentCode(STKPTR(3, 2).Packed()), nullptr);
    EXPECT_EQ(std::string(io.GetInstrumentCode(STKPTR(3, 2).Packed())->code), Futures().instruments[2].code2);
    EXPECT_EQ(io.GetInstrumentCode(STKPTR(0, 1).Packed()), nullptr);   // no second codes
    EXPECT_EQ(io.GetInstrumentCode(STKPTR(3, 200).Packed()), nullptr);

    const std::string stock = Stocks().instruments[3].code;
    std::string future = Futures().instruments[5].code;
    // The code is lowered here so that finding it below also proves that letter case is ignored.
    for (char& ch : future)
        ch = char(std::tolower(uint8_t(ch)));
    // The market argument goes in and out. It is the preferred market on entry, receives the
    // market of the match on success, and must stay untouched on failure. With anyMarket the
    // search covers the other markets too, even from a start such as 40 or -2 that is no valid
    // market.
    struct Parse {
        std::string code;
        int market;
        bool anyMarket;
        int foundIn;  // -1: null, market unchanged
    } parses[] = {
        {stock, 0, false, 0},     {stock, 3, false, -1}, {stock, 3, true, 0},    {future, 0, true, 3},
        {future, 0, false, -1},   {future, 3, false, 3}, {"NOPE", 0, true, -1},  {"", 0, true, -1},
        {stock, 40, true, 0},     {stock, -2, true, 0},
    };
    for (const Parse& p : parses) {
        int market = p.market;
        const NAMETBL* rec = io.ParseInstrument(p.code, market, p.anyMarket);
        EXPECT_EQ(rec != nullptr, p.foundIn >= 0) << p.code << " from " << p.market;
        EXPECT_EQ(market, p.foundIn >= 0 ? p.foundIn : p.market) << p.code << " from " << p.market;
        if (rec) {
            EXPECT_EQ(GbkCompareNoCase(rec->code, p.code), 0);
        }
    }
    // This search runs upward from the given market and does not wrap round. A stock code of
    // market 0 is not found from 1, and a futures code of market 3 is found from 0 and 3 but not
    // from 4.
    struct All {
        std::string code;
        int from;
        int foundIn;
    } all[] = {{future, 0, 3}, {future, 3, 3}, {future, 4, -1}, {stock, 0, 0}, {stock, 1, -1}, {"", 0, -1}};
    for (const All& a : all) {
        int market = a.from;
        const NAMETBL* rec = io.FindInstrumentByCodeAll(a.code, market);
        EXPECT_EQ(rec != nullptr, a.foundIn >= 0) << a.code << " from " << a.from;
        if (rec) {
            EXPECT_EQ(market, a.foundIn);
        }
    }
    EXPECT_EQ(Code(io.FindInstrumentInMarket(stock, 0)), stock);
    EXPECT_EQ(io.FindInstrumentInMarket(stock, 3), nullptr);
    EXPECT_EQ(io.FindInstrumentInMarket(stock, 48), nullptr);

    // The whole folder name must match, without regard to case: "stk" and "stkab" both fail
    // against "stka". A name is read up to its first NUL, so the seven characters of "stka", NUL,
    // "zz" still find market 0.
    struct Folder {
        std::string name;
        int market;  // -1: none
    } folders[] = {{"stka", 0}, {"FUTX", 3}, {"FutX", 3}, {std::string("stka\0zz", 7), 0}, {"stk", -1},
                   {"stkab", -1}, {"", -1}};
    for (const Folder& f : folders)
        EXPECT_EQ(io.FindMarketByName(f.name), f.market < 0 ? nullptr : io.Store(f.market)) << f.name;
    EXPECT_EQ(TDataIO::FindInstrumentInMarketByCode("", io.Store(0)), nullptr);
    EXPECT_EQ(TDataIO::FindInstrumentInMarketByCode(stock, nullptr), nullptr);
}

TEST_F(Registry, PositionContractMatchesTheSecondCode)
{
    WriteWorld();
    TDataIO io;
    ASSERT_EQ(io.Status(), 0);
    TMarketData* futures = io.Store(3);
    ASSERT_NE(futures, nullptr);
    const int sugar = FuturesIndex("SR", 0);   // class 2
    const int copper = FuturesIndex("CU", 0);  // class 0
    const int cotton = FuturesIndex("CF", 1);  // class 2
    ASSERT_GE(sugar, 0);
    ASSERT_EQ(futures->ClassOf(sugar), 2);
    ASSERT_EQ(futures->ClassOf(copper), 0);
    // The second codes are overwritten in the loaded store, so the cases below do not depend on
    // which contract months the generator produced.
    std::strcpy(futures->Codes2()[sugar].code, "SR0809");
    std::strcpy(futures->Codes2()[copper].code, "CU0809");
    std::strcpy(futures->Codes2()[cotton].code, "CF909");
    // A class 2 contract also matches with the first digit of its four-digit month dropped, so
    // "SR809" finds "SR0809". Other digit orders, shorter forms and trailing characters must not
    // match, though text after a NUL is ignored.
    struct Case {
        std::string contract;
        int market;
        int index;  // -1: null
    } cases[] = {
        {"SR0809", 3, sugar},  {"SR809", 3, sugar},  {std::string("SR809\0xx", 8), 3, sugar},
        {"CU0809", 3, copper}, {"CU809", 3, -1},     // the short form is for class 2 only
        {"CF909", 3, cotton},  {"CF0909", 3, -1},    // a 5-character second code has no long form
        {"SR089", 3, -1},      {"SR08", 3, -1},      {"SR0809X", 3, -1}, {"", 3, -1},
        {"SR809", 0, -1},      // no second codes in that market
        {"SR809", 9, -1},
    };
    for (const Case& c : cases) {
        const NAMETBL* rec = io.FindInstrumentForPosition(c.contract, c.market);
        EXPECT_EQ(rec ? rec->index : -1, c.index) << c.contract << " in " << c.market;
    }
}

TEST_F(Registry, MarketInfoFileIsBounded)
{
    WriteWorld();
    const std::string full = Read(Cfg() + "mkinfo.cfg");
    const std::string first = full.substr(0, market::mkinfo::kRecordSize);
    // A zeroed record still counts as a market but gets no store.
    std::string blank(market::mkinfo::kRecordSize, '\0');
    std::string many = first;
    for (int i = 1; i < 50; ++i)
        many += blank;
    // The count is the number of whole records, capped at 48. Two records and one stray byte give
    // 2, 50 records give 48, and 100 bytes give 0. An empty or short file is a successful load of
    // nothing, with status 0.
    struct Case {
        const char* what;
        std::string bytes;
        int markets;
        int status;
    } cases[] = {
        {"two records and an odd byte", first + blank + "x", 2, 0},
        {"50 records: 48 slots", many, 48, 0},
        {"shorter than a record", first.substr(0, 100), 0, 0},
        {"empty", std::string(), 0, 0},
    };
    for (const Case& c : cases) {
        Write(Cfg() + "mkinfo.cfg", c.bytes);
        TDataIO io;
        EXPECT_EQ(io.Status(), c.status) << c.what;
        EXPECT_EQ(io.MarketCount(), c.markets) << c.what;
        EXPECT_FALSE(market::RegistryLoading()) << c.what;
        // 47 is the last valid slot. Starting there checks that the search stays within bounds
        // even when far fewer markets were loaded.
        int market = 47;
        EXPECT_EQ(io.FindInstrumentByCodeAll("000001", market), nullptr) << c.what;
    }
    // A file that is absent differs from one that is empty: the status is -1, yet no message box
    // appears.
    std::filesystem::remove(Cfg() + "mkinfo.cfg");
    TDataIO missing;
    EXPECT_EQ(missing.Status(), -1);
    EXPECT_EQ(missing.MarketCount(), 0);
    EXPECT_FALSE(missing.Loading());
    EXPECT_FALSE(market::RegistryLoading());
    EXPECT_TRUE(m_boxes.empty());
}

// Damage in one market's files or record never crashes and never costs the other market.
TEST_F(Registry, DamageStaysInItsMarket)
{
    struct Case {
        const char* what;
        std::function<void(Registry&)> damage;
        int futuresCount;  // -1: the futures market is skipped
    } cases[] = {
        {"class count 99", [](Registry& r) { r.EditRecord(3, [](TMarketInfo& i) { i.classCount = 99; }); }, 20},
        {"session count 9", [](Registry& r) {
             // Covers both ends at once: too many sessions in one class and none at all in
             // another.
             r.EditRecord(3, [](TMarketInfo& i) { i.classes[0].sessionCount = 9; i.classes[1].sessionCount = 0; });
         }, 20},
        {"session end before start", [](Registry& r) {
             r.EditRecord(3, [](TMarketInfo& i) { i.classes[0].start[0] = 1400; i.classes[0].end[0] = 3000; });
         }, 20},
        {"hour offset of 100 hours", [](Registry& r) { r.EditRecord(3, [](TMarketInfo& i) { i.hourOffset = 100; }); }, 20},
        {"hour offset of -3000 hours", [](Registry& r) { r.EditRecord(3, [](TMarketInfo& i) { i.hourOffset = -3000; }); }, 20},
        {"folder leaves data/", [](Registry& r) { r.EditRecord(3, [](TMarketInfo& i) { i.folder = "../x"; }); }, -1},
        {"extension with a separator", [](Registry& r) { r.EditRecord(3, [](TMarketInfo& i) { i.extension = "a/b"; }); }, -1},
        {"name table of odd size", [](Registry& r) {
             // 32 * 5 + 17 is 177 bytes, which holds five whole 32-byte records. The remaining 17
             // bytes must be dropped, hence the expected count of 5.
             const std::string path = r.MarketFile(r.Futures(), "nametbl.fx");
             r.Write(path, Read(path).substr(0, 32 * 5 + 17));
         }, 5},
        {"real file of odd size", [](Registry& r) {
             const std::string path = r.MarketFile(r.Futures(), "real.fx");
             r.Write(path, Read(path) + "x");
         }, 20},
        {"second codes short", [](Registry& r) {
             // 7 * 3 + 2 is 23 bytes, so three second codes are whole and a fourth is cut. The
             // instrument count comes from the name table and stays at 20.
             const std::string path = r.MarketFile(r.Futures(), "nametble.fx");
             r.Write(path, Read(path).substr(0, 7 * 3 + 2));
         }, 20},
        {"codes without NUL", [](Registry& r) {
             const std::string path = r.MarketFile(r.Futures(), "nametbl.fx");
             std::string bytes = Read(path);
             // Fills bytes 2 to 17 of each record, so the code has no terminator and consists of
             // path separators. The loop condition leaves a partial last record alone.
             for (size_t off = 0; off + 32 <= bytes.size(); off += 32)
                 std::memset(bytes.data() + off + 2, '/', 16);
             r.Write(path, bytes);
         }, 20},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        // WriteWorld overwrites but does not delete, so the previous case's folder is removed to
        // keep its damage from leaking into this one.
        std::filesystem::remove_all(User() + "data", ec);
        WriteWorld();
        c.damage(*this);
        TDataIO io;
        EXPECT_EQ(io.Status(), 0) << c.what;
        ASSERT_NE(io.Store(0), nullptr) << c.what;
        EXPECT_EQ(io.Store(0)->Count(), int(Stocks().instruments.size())) << c.what;
        if (c.futuresCount < 0) {
            EXPECT_EQ(io.Store(3), nullptr) << c.what;
            continue;
        }
        TMarketData* futures = io.Store(3);
        ASSERT_NE(futures, nullptr) << c.what;
        EXPECT_EQ(futures->Count(), c.futuresCount) << c.what;
        EXPECT_LE(futures->ClassCount(), market::kMaxClasses) << c.what;
        EXPECT_LE(std::abs(futures->Info().hourOffset), 23) << c.what;  // a shift carries at most a day
        EXPECT_TRUE(IsValidPackedDateTime(futures->MarketTime())) << c.what;
        // Goes over the full class array and not just ClassCount(), so entries beyond the used
        // ones must respect the limits as well.
        for (int cls = 0; cls < market::kMaxClasses; ++cls) {
            const TClassInfo& ci = futures->Info().classes[cls];
            EXPECT_LE(ci.sessionCount, market::kMaxSessions) << c.what;
            EXPECT_LE(ci.tradingMinutes, market::kMinutesPerDay) << c.what;
            // The slot must lie inside the trading day. A class without trading minutes has no
            // slots, and max(..., 1) then still accepts slot 0.
            EXPECT_LT(futures->TimeToSlot(600, cls), std::max<int>(ci.tradingMinutes, 1)) << c.what;
        }
        // Whatever the codes, none of them becomes a path out of the market folder.
        void* holder = nullptr;
        int count = 0;
        int complete = 0;
        // Both calls need the files of an instrument, which are named after its code. Their
        // results do not matter here. The holder is passed on from one read to the next and freed
        // once after the loop.
        for (int i = 0; i < futures->Count(); ++i) {
            futures->TickCount(i);
            io.ReadHistory(holder, 3, futures->Name(i)->code, count, market::kPeriodDay, 0, 1, 0, false, complete);
        }
        MemFree(holder);
        EXPECT_TRUE(std::filesystem::exists(UserFile("data/stka/nametbl.sa"))) << c.what;
    }
}

TEST_F(Registry, FailedLoadsClearTheLoadingFlag)
{
    WriteWorld();
    {
        // With 0 the next allocation fails, so the constructor runs out of memory. The limit is
        // lifted straight afterwards, before the checks themselves allocate.
        core::SetMemAllocFailAfter(0);
        TDataIO io;
        core::SetMemAllocFailAfter(-1);
        EXPECT_EQ(io.Status(), -1);
        EXPECT_FALSE(io.Loading());
        EXPECT_FALSE(market::RegistryLoading());
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0], "内存不足，初始化失败。  ");
    }
    // Emptied so that the count of one box below belongs to the second failure alone.
    m_boxes.clear();
    std::filesystem::remove(UserFile("data/futx/nametbl.fx"));
    {
        TDataIO io;  // offline, and market 3 has no name table
        EXPECT_EQ(io.Status(), -1);
        EXPECT_FALSE(market::RegistryLoading());
        EXPECT_NE(io.Store(0), nullptr);  // the slots filled so far stay
        EXPECT_EQ(market::StoreAt(0), io.Store(0));
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0], "市场信息不存在，不能脱机浏览。请连接服务器查看。  ");
        // A reload after the file came back works.
        WriteWorld();
        // The same object is loaded again, which shows that a failed load leaves nothing behind
        // that blocks the next one. The result is 1 on success; the failed download in the next
        // test gives 0.
        EXPECT_EQ(io.LoadMarkets(1, 0), 1);
        EXPECT_NE(io.Store(3), nullptr);
    }
    EXPECT_EQ(market::StoreAt(0), nullptr);  // the registry's slots are cleared with it
}

// The client fills each store while the registry loads: it finds the store in its slot on
// the loading thread, while other threads and keys see nothing yet.
TEST_F(Registry, DownloadDuringTheLoadSeesOnlyItsOwnStore)
{
    WriteWorld();
    FakeClient client;
    std::vector<std::string> seen;
    client.download = [&](int m) {
        TMarketData* store = market::StoreAt(m);
        if (!store)
            return -1;
        // Starts out non-null so that the thread has to replace it with null. If the thread's
        // lookup did find the store, the log would say "shared" and the test would fail.
        TMarketData* fromOtherThread = store;
        std::thread([&] { fromOtherThread = market::StoreAt(m); }).join();
        // Class 255 is what a key gets while its instrument is not yet visible. After the load the
        // same kind of key reports the real class, 1 for instrument 1 of market 3.
        seen.push_back(std::to_string(m) + (fromOtherThread ? " shared" : " private") + " class " +
                       std::to_string(STKPTR(uint8_t(m), 0).cls));
        store->Names()[0] = TestName("NEW1");
        store->Names()[1] = TestName("new2", 1);
        store->SetCount(2);
        return 2;
    };
    // Must be set before the TDataIO is constructed, because the load in the constructor decides
    // there whether to download or to read the name tables from disk.
    market::SetMarketRequests(&client);
    TDataIO io;
    EXPECT_EQ(io.Status(), 0);
    EXPECT_EQ(client.calls, (std::vector<std::string>{"names 0", "names 3"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"0 private class 255", "3 private class 255"}));
    ASSERT_NE(io.Store(3), nullptr);
    EXPECT_EQ(io.Store(3)->Count(), 2);
    EXPECT_EQ(io.Store(3)->FindCode("NEW2"), 1);
    EXPECT_EQ(STKPTR(3, 1).cls, 1);
    // Starts out null this time, so equality with io.Store(3) proves that the other thread now
    // sees the finished store.
    TMarketData* fromOtherThread = nullptr;
    std::thread([&] { fromOtherThread = market::StoreAt(3); }).join();
    EXPECT_EQ(fromOtherThread, io.Store(3));

    // A failed download gives the client up and tells the user.
    client.download = [](int) { return -1; };
    EXPECT_EQ(io.LoadMarkets(1, 0), 0);
    // The failed load also takes the client out of the global slot, which is why this test does
    // not reset it before the local client goes away.
    EXPECT_TRUE(client.abandoned);
    EXPECT_EQ(market::MarketRequests(), nullptr);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], "网络故障，下载市场信息失败。  ");
    EXPECT_FALSE(io.Loading());
}

TEST_F(Registry, HistoryIsBuiltFromTheRightFileInEveryPeriod)
{
    WriteWorld();
    TDataIO io;
    ASSERT_EQ(io.Status(), 0);
    const sim::SimMarket& m = Futures();
    const int ins = FuturesIndex("RU", 0);
    const std::string code = m.instruments[size_t(ins)].code;
    const TMarketData* store = io.Store(3);
    const int mdm = store->MaxDayMinutes();
    const std::vector<BAR32> days = sim::SimDayBars(world, m, ins, 260);

    // Computes the reference by calling the period builder directly on the simulated bars. Merging
    // never yields more bars than it reads, so a table of the source's size is big enough and is
    // cut to the real count afterwards.
    auto expected = [&](int period, int n, const std::vector<BAR32>& source) {
        std::vector<BAR32> out(source.size());
        int count = 0;
        int complete = 0;
        market::BuildPeriodBars(period, n, source.data(), int(source.size()), out.data(), int(out.size()), count,
                                m.info.kind, complete);
        out.resize(size_t(count));
        return out;
    };
    std::vector<BAR32> m1;
    for (uint32_t d : sim::SimTradingDays(world.today, 3)) {
        const std::vector<BAR32> day = sim::SimMinuteBars(world, m, ins, d);
        m1.insert(m1.end(), day.begin(), day.end());
    }
    // Stands in for the five-minute file: the simulated one-minute bars of three trading days,
    // merged with the same builder that the longer periods are checked against.
    std::vector<BAR32> m5(m1.size());
    int n5 = 0;
    market::BuildMinuteBars(market::kPeriodMin5, 0, m1.data(), int(m1.size()), m5.data(), int(m5.size()), n5, 2);
    m5.resize(size_t(n5));

    // Each row names the source a period must be built from. Day and longer periods use the day
    // bars, and 1, 3 and 7 minutes use the one-minute bars. For 5, 15 and 10 minutes it is the
    // five-minute bars, so choosing the wrong file shows up as a difference in the bytes.
    struct Case {
        int period;
        int n;
        int wanted;  // that reads the whole source file
        const std::vector<BAR32>* source;
    } cases[] = {
        {market::kPeriodDay, 0, 1, &days},          {market::kPeriodWeek, 0, 1, &days},
        {market::kPeriodMonth, 0, 1, &days},        {market::kPeriodQuarter, 0, 1, &days},
        {market::kPeriodDayN, 5, 1, &days},         {market::kPeriodMin1, 0, mdm, &m1},
        {market::kPeriodMin3, 0, mdm, &m1},         {market::kPeriodMinN, 7, mdm, &m1},
        {market::kPeriodMin5, 0, mdm / 5 + 1, &m5}, {market::kPeriodMin15, 0, mdm / 5 + 1, &m5},
        {market::kPeriodMinN, 10, mdm / 5 + 1, &m5},
    };
    for (const Case& c : cases) {
        void* holder = nullptr;
        int count = -1;
        int complete = -1;
        ASSERT_EQ(io.ReadHistory(holder, 3, code, count, c.period, c.n, c.wanted, 0, false, complete), 1) << c.period;
        const std::vector<BAR32> want = expected(c.period, c.n, *c.source);
        ASSERT_EQ(count, int(want.size())) << c.period << "/" << c.n;
        EXPECT_EQ(std::memcmp(holder, want.data(), want.size() * sizeof(BAR32)), 0) << c.period << "/" << c.n;
        // Parsed as (period is DayN and there is a remainder) ? 0 : 1. Only an unfinished last
        // group of five days is incomplete: 260 day bars give 1, 262 would give 0.
        EXPECT_EQ(complete, c.period == market::kPeriodDayN && days.size() % 5 ? 0 : 1) << c.period;
        MemFree(holder);
    }

    // wanted counts the room kept for today's bars: the day reader takes wanted - 1 - (mdm + 16).
    void* holder = nullptr;
    int count = -1;
    int complete = 0;
    // Here wanted leaves exactly 10 bars: (mdm + 16 + 1 + 10) - 1 - (mdm + 16). With the wanted
    // value of 1 used for the day periods above, the same sum falls below zero and the whole file
    // is read.
    ASSERT_EQ(io.ReadHistory(holder, 3, code, count, market::kPeriodDay, 0, mdm + 16 + 1 + 10, 0, false, complete), 1);
    ASSERT_EQ(count, 10);
    EXPECT_EQ(static_cast<BAR32*>(holder)[9].time, days.back().time);
    MemFree(holder);

    // A rejected request returns 0 and also resets count, which still holds 10 from the read
    // before. The markets cover an unused slot (4), one past the last slot (48) and a negative
    // number.
    struct Bad {
        int market;
        std::string code;
        int period;
    } bad[] = {{3, "", market::kPeriodDay}, {4, code, market::kPeriodDay}, {48, code, market::kPeriodDay},
               {-1, code, market::kPeriodDay}, {3, code, market::kPeriodTick}, {3, code, 20}};
    for (const Bad& b : bad) {
        holder = nullptr;
        EXPECT_EQ(io.ReadHistory(holder, b.market, b.code, count, b.period, 0, 1, 0, false, complete), 0)
            << b.market << " " << b.period;
        EXPECT_EQ(count, 0);
        MemFree(holder);
    }
}

TEST_F(Registry, HistoryTablesFollowTheRecordLimit)
{
    WriteWorld();
    // Set before the stores are loaded and far below the 260 day bars that serve as the reference,
    // so the limit is what decides the count.
    market::SetMaxDataRecords(100);
    TDataIO io;
    ASSERT_EQ(io.Status(), 0);
    const std::string code = Stocks().instruments[2].code;
    void* holder = nullptr;
    int count = 0;
    int complete = 0;
    ASSERT_EQ(io.ReadHistory(holder, 0, code, count, market::kPeriodDay, 0, 1, 0, false, complete), 1);
    EXPECT_EQ(count, 100);  // the newest, as many as the limit allows
    const std::vector<BAR32> days = sim::SimDayBars(world, Stocks(), 2, 260);
    EXPECT_EQ(static_cast<BAR32*>(holder)[count - 1].time, days.back().time);
    // The table is allocated for the limit plus 16 spare bars, not for the number of bars read.
    EXPECT_EQ(MemSize(holder), uint32_t((100 + 16) * sizeof(BAR32)));
    // A held table big enough is kept, one too small is replaced.
    void* kept = holder;
    ASSERT_EQ(io.ReadHistory(holder, 0, code, count, market::kPeriodWeek, 0, 1, 0, false, complete), 1);
    EXPECT_EQ(holder, kept);
    MemFree(holder);
    holder = core::MemAllocArray(2, sizeof(BAR32));
    ASSERT_EQ(io.ReadHistory(holder, 0, code, count, market::kPeriodDay, 0, 1, 0, false, complete), 1);
    EXPECT_GE(MemSize(holder), uint32_t(count * sizeof(BAR32)));
    MemFree(holder);
}

TEST_F(Registry, ReadersAskTheClientForWhatIsMissing)
{
    sim::SimFolderOptions options;
    options.ticks = true;
    WriteWorld(options);
    // The tick files were written this morning and the session is still on: they are kept.
    market::SetServerClock(PackDateTime(2024, 3, 5, 10, 30));
    FakeClient client;
    client.download = [](int) { return -1; };
    TDataIO io;  // offline load: no client yet
    ASSERT_EQ(io.Status(), 0);
    // Set after the load, so the stores come from disk and the failing download hook is never
    // reached.
    market::SetMarketRequests(&client);

    const STKPTR a(0, 2);
    const STKPTR missing(0, 5);
    std::filesystem::remove(UserFile("data/stka/tick/" + Stocks().instruments[5].code + ".tik"));
    const std::string trd = UserFile("data/stka/tick/" + Stocks().instruments[2].code + ".trd");
    std::string trades(16, '\0');
    // Byte 4 is the low byte of the second 32-bit header word on a little-endian machine, so
    // header[1] reads 7 and header[0] reads 0. The 84 bytes that follow are three records of 28
    // bytes.
    trades[4] = 7;
    Write(trd, trades + std::string(28 * 3, 't'));
    for (const auto& e : std::filesystem::directory_iterator(UserFile("data/stka/tick")))
        SetWriteTime(e.path().string(), PackDateTime(2024, 3, 5, 10, 0));

    void* holder = core::MemAllocArray(1, 20);  // too small: replaced
    int count = -1;
    EXPECT_EQ(io.TickCountOf(a), 200);
    EXPECT_EQ(io.ReadTicks(holder, a, count, true), 1);
    EXPECT_EQ(count, 200);
    EXPECT_GE(MemSize(holder), 200u * 20);
    // A missing file is not an error: the read succeeds with no ticks and the request goes out.
    EXPECT_EQ(io.ReadTicks(holder, missing, count, true), 1);
    EXPECT_EQ(count, 0);
    // The last argument is the tag of the request, and false means 0, do not ask. That is why the
    // expected log holds "ticks 0 2 #1" only once; true arrives as tag 1.
    EXPECT_EQ(io.ReadTicks(holder, a, count, false), 1);
    EXPECT_EQ(io.ReadTickDetail(holder, a, count, true), 1);  // no .nnt
    EXPECT_EQ(count, 0);
    // Filled with nines so that the zero checked below must have come from the file.
    uint32_t header[4] = {9, 9, 9, 9};
    EXPECT_EQ(io.ReadTrades(holder, a, count, header, true), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(header[1], 7u);
    EXPECT_EQ(header[0], 0u);
    EXPECT_EQ(io.ReadTicks(holder, STKPTR(0, 99), count, true), 0);
    EXPECT_EQ(io.ReadTicks(holder, STKPTR(2, 0), count, true), 0);
    MemFree(holder);

    TRENDREC recs[300];
    // Today's trend data is on disk and causes no request. The old date in the next read has none,
    // so that read returns 0 and asks the client.
    EXPECT_EQ(io.ReadTrendRecords(a, world.today, recs, 300, count, true), 1);
    EXPECT_EQ(count, Stocks().info.classes[1].tradingMinutes + 1);
    EXPECT_EQ(io.ReadTrendRecords(a, PackDateTime(2020, 1, 6), recs, 300, count, true), 0);

    void* bars = nullptr;
    int complete = 0;
    EXPECT_EQ(io.ReadHistory(bars, 0, Stocks().instruments[2].code, count, market::kPeriodMin15, 0, 1, 3, true,
                             complete), 1);
    MemFree(bars);
    BAR32 pair[2];
    EXPECT_EQ(io.ReadDayFile(0, Stocks().instruments[2].code, world.today, pair), 1);
    EXPECT_EQ(io.ReadDayFile(0, "", world.today, pair), 0);
    EXPECT_EQ(io.ReadDayFile(2, Stocks().instruments[2].code, world.today, pair), 0);
    EXPECT_EQ(io.ReadDayFile(0, Stocks().instruments[2].code, world.today, nullptr), 0);

    // The comparison covers the whole log, so it also proves that the invalid keys, the read with
    // false, the local trend day and the day file reads asked for nothing.
    const std::vector<std::string> expected = {
        "ticks 0 2 #1", "ticks 0 5 #1", "detail 0 2 30 #1", "trades 0 2 #1", "trend 0 2 6", "history 0 2 0 5 0 3 1",
    };
    EXPECT_EQ(client.calls, expected);
    // The client is a local object, so it has to leave the global slot before it is destroyed.
    market::SetMarketRequests(nullptr);
}

// A read that may ask the server asks for the whole file only when the local copy may lack what the
// server has: not when no session minute has passed since it was written (after the close, in a break,
// on a weekend), always when it is missing or trading went on since.
TEST_F(Registry, ACurrentLocalTickFileIsNotAskedForAgain)
{
    sim::SimFolderOptions options;
    options.ticks = true;
    WriteWorld(options);
    const std::string code = Stocks().instruments[2].code;
    const std::string tik = UserFile("data/stka/tick/" + code + ".tik");
    const std::string ticks = Read(tik);
    // The session times are taken from the loaded store in a scope of its own, which closes that
    // TDataIO before the loop opens others. Two sessions are required because the break is
    // computed from start[1].
    TClassInfo c;
    {
        market::SetServerClock(PackDateTime(2024, 3, 5, 10, 30));
        TDataIO io;
        ASSERT_NE(io.Store(0), nullptr);
        c = io.Store(0)->Info().classes[io.Store(0)->ClassOf(2)];
        ASSERT_GE(c.sessionCount, 2);
    }
    // Turns a minute of the day into a time in March 2024: minute 630 becomes 10:30.
    auto at = [](uint32_t day, int minute) { return PackDateTime(2024, 3, day, uint32_t(minute / 60), uint32_t(minute % 60)); };
    // Halfway between the sessions: an end at minute 690 and a start at 780 would give 735, which
    // is 12:15.
    const int breakMinute = (c.end[0] + c.start[1]) / 2;
    struct Case {
        const char* what;
        uint32_t now, written;
        bool asked;
    };
    // The border is the end of a session. A file written at end[0] is complete during the break,
    // while one written a minute earlier lacks a minute and is asked for. Inside a session even a
    // file from the current minute is asked for, since more trades may follow within it. A written
    // value of 0 stands for no file.
    const Case cases[] = {
        {"after the close", at(5, c.dayEnd + 30), at(5, c.dayEnd + 1), false},
        {"in the break, written after the morning", at(5, breakMinute), at(5, c.end[0]), false},
        {"in the break, written in the morning", at(5, breakMinute), at(5, c.end[0] - 1), true},
        {"in the session", at(5, c.start[0] + 30), at(5, c.start[0] + 29), true},
        {"in the session, written this minute", at(5, c.start[0] + 30), at(5, c.start[0] + 30), true},
        {"on a Saturday", at(9, c.start[0] + 30), at(9, c.start[0] + 20), false},
        {"missing", at(5, c.dayEnd + 30), 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        market::SetServerClock(k.now);
        if (k.written) {
            Write(tik, ticks);
            SetWriteTime(tik, k.written);
        } else {
            std::filesystem::remove(tik);
        }
        TDataIO io;
        FakeClient client;
        market::SetMarketRequests(&client);
        void* holder = nullptr;
        int count = 0;
        // The read succeeds whether or not it asks, and delivers the local ticks at once, 20 bytes
        // each. The tag 7 must come back in the logged request.
        EXPECT_EQ(io.ReadTicks(holder, STKPTR(0, 2), count, 7), 1);
        EXPECT_EQ(count, k.written ? int(ticks.size() / 20) : 0);
        EXPECT_EQ(client.calls, k.asked ? std::vector<std::string>{"ticks 0 2 #7"} : std::vector<std::string>{});
        market::SetMarketRequests(nullptr);
        MemFree(holder);
    }
}

// The chart data agents pass their id with every request they make, bars and ticks alike.
TEST_F(Registry, DataAgentsAskWithTheirOwnId)
{
    WriteWorld();
    market::SetServerClock(PackDateTime(2024, 3, 5, 10, 30));
    TDataIO io;
    FakeClient client;
    market::SetMarketRequests(&client);
    market::RegistryAgentSource source(&io);
    // Agents are kept in static state, so any left from elsewhere are dropped before this source
    // is attached.
    CDataAgent::Clear();
    CDataAgent::SetSource(&source);
    // Never used as a real window; it only identifies the subscriber.
    const HWND chart = HWND(1);
    const int ticks = CDataAgent::Subscribe(STKPTR(0, 2), CDataAgent::kTicks, 0, uintptr_t(chart), 0);
    const int fiveMinutes = CDataAgent::Subscribe(STKPTR(0, 2), CDataAgent::kMinuteBars, 5, uintptr_t(chart), 0);
    ASSERT_GE(ticks, 0);
    ASSERT_GE(fiveMinutes, 0);
    // The ids are read before Clear(), which drops the agents they belong to.
    const std::string tickId = std::to_string(CDataAgent::At(ticks)->Id());
    const std::string barId = std::to_string(CDataAgent::At(fiveMinutes)->Id());
    const std::string baseId = std::to_string(CDataAgent::At(CDataAgent::At(fiveMinutes)->Base())->Id());
    // Agents go first, while the source, the TDataIO and the client they use still exist. The two
    // global pointers are then reset before those locals are destroyed.
    CDataAgent::Clear();
    CDataAgent::SetSource(nullptr);
    market::SetMarketRequests(nullptr);
    // The five-minute agent asks for its bars under its own id, while the trades request carries
    // the id of the agent it is based on. A reply can thus be matched to the agent that asked.
    const std::vector<std::string> expected = {"ticks 0 2 #" + tickId, "trades 0 2 #" + baseId,
                                               "history 0 2 0 4 5 1 " + barId};
    EXPECT_EQ(client.calls, expected);
}
