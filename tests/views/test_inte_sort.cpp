#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "market/block_group.h"
#include "platform/temp_folder.h"
#include "platform/test_app.h"
#include "views/inte_sort.h"
#include "views/report_host.h"

namespace {

// Two markets with three classes each: market m has n instruments, instrument i in class i % 3.
class TwoMarkets : public blocks::IMarketDirectory {
public:
    explicit TwoMarkets(int n) : m_n(n) {}
    int MarketSlotCount() const override { return 2; }
    bool IsMarketLoaded(int) const override { return true; }
    std::string MarketFolder(int m) const override { return "mk" + std::to_string(m); }
    std::string MarketName(int m) const override { return MarketFolder(m); }
    int InstrumentCount(int) const override { return m_n; }
    int ClassCount(int) const override { return 6; }
    std::string ClassName(int m, int c) const override { return "c" + std::to_string(m) + std::to_string(c); }
    bool Instrument(int, int i, uint8_t& cls, std::string& code) const override
    {
        if (i < 0 || i >= m_n)
            return false;
        cls = uint8_t(i % 6);
        code = "C" + std::to_string(i);
        return true;
    }
    int FindMarketByName(std::string_view) const override { return -1; }
    int FindInstrumentInMarketByCode(int, std::string_view) const override { return -1; }
    bool ParseInstrument(std::string_view, blocks::StockKey&) const override { return false; }

private:
    int m_n;
};

class RecordingHost : public IReportHost {
public:
    bool HasMarketRight(int market, int cls) const override { return !(market == 1 && cls == 2) || rightToM1C2; }
    bool HasRequestClient() const override { return true; }
    bool RequestSort(int sequence, int code, int, const STKMS*, int, int, int) override
    {
        sent.emplace_back(sequence, code);
        return answered;
    }
    std::vector<std::pair<int, int>> sent;
    bool answered = true;  // false: the main window found no pane to answer (not placed yet)
    bool rightToM1C2 = false;
};

class InteSort : public ::testing::Test {
protected:
    InteSort() : markets(60)
    {
        TestAppEnvironment::Get();
        group = std::make_unique<TBlockGroup>(folder.Path("p.ini"), folder.Path("u.ini"), &markets);
        SetBlockGroup(group.get());
        report::SetReportHost(&host);
    }
    ~InteSort() override
    {
        report::SetReportHost(nullptr);
        SetBlockGroup(nullptr);
    }

    int ClassBlock(int market, int cls) const
    {
        for (const TBlockGroupRecord& g : group->Groups())
            for (int16_t id : g.blockIds) {
                const TBlock* b = group->FindBlockById(id);
                if (b->kind == TBlockGroup::kKindClass && b->number1 == market && b->number2 == cls)
                    return id;
            }
        return -1;
    }

    std::unique_ptr<TInteSort> View(int blockId)
    {
        VIEW_ATTR_12 attr;
        InitViewAttr(TInteSort::kKind, &attr);
        attr.blockId = uint32_t(blockId);
        return std::make_unique<TInteSort>(nullptr, &attr, nullptr, nullptr, nullptr);
    }

    // Result records of one sequence for the view's keys: key (3 bytes), then floats.
    static std::vector<uint8_t> Records(const TInteSort& view, size_t size, float (*a)(int))
    {
        std::vector<uint8_t> out;
        for (size_t i = 0; i < view.Keys().size(); ++i) {
            const STKPTR k = view.Keys()[i];
            uint8_t rec[15] = {k.market, uint8_t(k.index), uint8_t(k.index >> 8)};
            const float fa = a(int(i)), fb = 100.0f;
            std::memcpy(rec + 3, &fa, 4);
            std::memcpy(rec + 7, &fb, 4);
            out.insert(out.end(), rec, rec + size);
        }
        return out;
    }

    TempFolder folder;
    TwoMarkets markets;
    std::unique_ptr<TBlockGroup> group;
    RecordingHost host;
};

}  // namespace

TEST_F(InteSort, OnlyTheSixRankingBlocksWithTheRightSendRequests)
{
    const struct {
        int market, cls;
        bool sends;
    } cases[] = {{0, 1, true}, {0, 2, true}, {0, 5, true}, {1, 1, true}, {1, 5, true},
                 {0, 0, false}, {0, 3, false}, {1, 2, false},  // no right to market 1 class 2
                 {1, 4, false}};
    for (const auto& c : cases) {
        host.sent.clear();
        auto view = View(ClassBlock(c.market, c.cls));
        EXPECT_EQ(view->StartChain(), c.sends) << c.market << "/" << c.cls;
        EXPECT_EQ(host.sent.size(), c.sends ? 1u : 0u);
    }
    host.sent.clear();
    auto market = View(0);  // a market's own block is no ranking block
    EXPECT_FALSE(market->StartChain());
    EXPECT_TRUE(host.sent.empty());
}

TEST_F(InteSort, TheChainRunsInItsOrderAndOldChainsAreIgnored)
{
    auto view = View(ClassBlock(0, 1));
    ASSERT_EQ(view->Keys().size(), 10u);  // fewer keys than 20 lines: every key is ranked
    ASSERT_TRUE(view->StartChain());
    const int generation = host.sent.at(0).first / 8;
    std::vector<std::pair<int, int>> codes;
    for (int step = 0; step < 6; ++step) {
        const auto [sequence, code] = host.sent.back();
        codes.emplace_back(sequence % 8, code);
        const int s = sequence % 8;
        const auto data = Records(*view, inte_sort::RecordSize(s), [](int i) { return float(100 + i); });
        view->ApplyResult(sequence, data.data(), data.size());
    }
    EXPECT_EQ(codes, (std::vector<std::pair<int, int>>{{1, 11}, {6, 21}, {2, 20}, {3, 12}, {4, 13}, {5, 8}}));
    EXPECT_EQ(host.sent.size(), 6u);  // nothing after 5

    // Cell 8 (total amount, descending): all ten keys, the largest value first.
    const auto& amounts = view->CellAt(8)->Entries();
    ASSERT_EQ(amounts.Count(), 10);
    EXPECT_DOUBLE_EQ(amounts[0].second, 109 * 0.0001);
    EXPECT_DOUBLE_EQ(amounts[9].second, 100 * 0.0001);
    // Every cell keeps its ranking while the later results of the chain arrive.
    for (int cell = 0; cell < 9; ++cell)
        EXPECT_EQ(view->CellAt(cell)->Entries().Count(), 10) << cell;
    // Cell 4 (5-minute fall, ascending) holds the smallest change first.
    ASSERT_EQ(view->CellAt(4)->Entries().Count(), 10);
    EXPECT_LT(view->CellAt(4)->Entries()[0].second, view->CellAt(4)->Entries()[9].second);

    // A result of the chain before a restart is not applied.
    ASSERT_TRUE(view->StartChain());
    const auto data = Records(*view, 8, [](int) { return 5.0f; });
    view->ApplyResult(generation * 8 + 5, data.data(), data.size());
    EXPECT_DOUBLE_EQ(view->CellAt(8)->Entries()[0].second, 109 * 0.0001);
}

TEST_F(InteSort, AChainThatCouldNotBeSentStartsOnceTheViewIsPlaced)
{
    auto view = View(ClassBlock(0, 1));
    host.answered = false;
    view->StartChain();
    ASSERT_EQ(host.sent.size(), 1u);
    host.answered = true;
    view->AfterCreate();
    ASSERT_EQ(host.sent.size(), 2u);
    EXPECT_EQ(host.sent[1].second, 11);
    EXPECT_EQ(host.sent[1].first % 8, 1);
    view->AfterCreate();  // a chain under way is not started again
    EXPECT_EQ(host.sent.size(), 2u);
}

// The main window's notice every SortTime seconds (Notify 8 with 1) ranks the block again while
// the view is shown; a chain that is still bringing results is left to finish, a stalled one is
// started again, and the abandoned chain's late results change nothing.
TEST_F(InteSort, ThePeriodicNoticeStartsTheChainAgainWhileShown)
{
    auto view = View(ClassBlock(0, 1));
    auto answer = [&](float base) {
        const auto [sequence, code] = host.sent.back();
        const auto data = Records(*view, inte_sort::RecordSize(sequence % 8), [](int i) { return float(100 + i); });
        std::vector<uint8_t> scaled = data;
        if (sequence % 8 == 5)  // total amount: the values of this round
            for (size_t at = 0; at + 8 <= scaled.size(); at += 8)
                std::memcpy(scaled.data() + at + 3, &base, 4);
        view->ApplyResult(sequence, scaled.data(), scaled.size());
        return code;
    };

    view->hide();
    EXPECT_EQ(view->Notify(8, STKPTR::None(), 1, nullptr), 1);
    EXPECT_TRUE(host.sent.empty());  // not shown: nothing asked
    view->resize(900, 600);
    view->show();
    view->AfterCreate();
    ASSERT_EQ(host.sent.size(), 1u);
    for (int step = 0; step < 6; ++step)
        answer(5000);
    EXPECT_FALSE(view->ChainRunning());
    EXPECT_DOUBLE_EQ(view->CellAt(8)->Entries()[0].second, 0.5);

    // A finished chain: every notice ranks again from (1, 11), with fresh values.
    host.sent.clear();
    view->Notify(8, STKPTR::None(), 1, nullptr);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].first % 8, 1);
    EXPECT_EQ(host.sent[0].second, 11);
    for (int step = 0; step < 6; ++step)
        answer(7000);
    EXPECT_DOUBLE_EQ(view->CellAt(8)->Entries()[0].second, 0.7);

    // A chain that moved since the last notice goes on; one that did not is started again.
    host.sent.clear();
    view->Notify(8, STKPTR::None(), 1, nullptr);
    answer(0);  // sequence 1 answered: (6, 21) asked
    ASSERT_EQ(host.sent.size(), 2u);
    const int stalled = host.sent.back().first;
    view->Notify(8, STKPTR::None(), 1, nullptr);
    EXPECT_EQ(host.sent.size(), 2u);
    view->Notify(8, STKPTR::None(), 1, nullptr);
    ASSERT_EQ(host.sent.size(), 3u);
    EXPECT_EQ(host.sent.back().second, 11);
    EXPECT_NE(host.sent.back().first / 8, stalled / 8);
    const auto late = Records(*view, 11, [](int) { return 1.0f; });
    view->ApplyResult(stalled, late.data(), late.size());
    EXPECT_EQ(host.sent.size(), 3u);  // the old chain asks nothing more

    // Hidden again (another pane zoomed): the notices wait.
    view->hide();
    view->Notify(8, STKPTR::None(), 1, nullptr);
    view->Notify(8, STKPTR::None(), 1, nullptr);
    EXPECT_EQ(host.sent.size(), 3u);
}

TEST(InteSortRank, RecordsWithAnotherKeyOrPastTheEndKeepTheMissingValue)
{
    struct NoStore : inte_sort::IRankSource {
        bool LastAndPrevious(STKPTR, double&, double&) const override { return false; }
        void StoreLastAndPrevious(STKPTR, uint32_t, uint32_t) override { ++writes; }
        void StoreHighLowPrevious(STKPTR, uint32_t, uint32_t, uint32_t) override { ++writes; }
        void ClassMinutes(STKPTR, double& k, double& m) const override { k = 9, m = 240; }
        int writes = 0;
    } source;
    const STKPTR keys[3] = {STKPTR(0, 1), STKPTR(0, 2), STKPTR(0, 3)};
    auto record = [](uint8_t market, uint16_t index, float a, float b) {
        std::vector<uint8_t> r = {market, uint8_t(index), uint8_t(index >> 8)};
        r.resize(11);
        std::memcpy(r.data() + 3, &a, 4);
        std::memcpy(r.data() + 7, &b, 4);
        return r;
    };
    std::vector<uint8_t> data = record(0, 1, 110, 100);
    const auto wrong = record(0, 7, 120, 100);  // not the second key: not applied
    data.insert(data.end(), wrong.begin(), wrong.end());
    std::vector<double> down, up;
    inte_sort::ComputeValues(1, data.data(), data.size(), keys, 3, source, down, up);
    EXPECT_NEAR(down[0], 10.0, 1e-9);
    EXPECT_EQ(down[1], -1e15);
    EXPECT_EQ(down[2], -1e15);  // past the end
    EXPECT_EQ(up[0], 1e15);     // the ascending pass reads the quote records, absent here
    EXPECT_EQ(source.writes, 1);

    inte_sort::ComputeValues(4, data.data(), data.size(), keys, 3, source, down, up);
    EXPECT_NEAR(down[0], 240.0 * 110 / 100 / 10, 1e-9);
    data = record(0, 1, 5, 0.001f);  // average volume too small: 1.0
    inte_sort::ComputeValues(4, data.data(), data.size(), keys, 1, source, down, up);
    EXPECT_EQ(down[0], 1.0);
    const auto full = record(0, 1, 25000, 0);
    const std::vector<uint8_t> amount(full.begin(), full.begin() + 8);  // 5: 8-byte records, key and a only
    inte_sort::ComputeValues(5, amount.data(), amount.size(), keys, 1, source, down, up);
    EXPECT_DOUBLE_EQ(down[0], 2.5);
    data = record(0, 1, 1, 0);  // 6: zero reference gives 0, never a division
    inte_sort::ComputeValues(6, data.data(), data.size(), keys, 1, source, down, up);
    EXPECT_EQ(down[0], 0.0);

    EXPECT_EQ(inte_sort::SecondFlags(6, 0.0004), inte_sort::kSecondFlat);  // below a thousandth
    EXPECT_EQ(inte_sort::SecondFlags(2, 0.002), inte_sort::kSecondUp);
    EXPECT_EQ(inte_sort::SecondFlags(2, -0.002), 0);
    EXPECT_EQ(inte_sort::SecondFlags(5, 3), inte_sort::kSecondNeutral);
}

TEST(InteSortRank, AWholeMarketReplyIsMatchedByItsKeys)
{
    // A block's ranking is answered for every instrument of the markets, by market then
    // index: each record goes to its own key, the others are skipped.
    struct Store : inte_sort::IRankSource {
        bool LastAndPrevious(STKPTR, double&, double&) const override { return false; }
        void StoreLastAndPrevious(STKPTR key, uint32_t, uint32_t) override { written.push_back(key.index); }
        void StoreHighLowPrevious(STKPTR, uint32_t, uint32_t, uint32_t) override {}
        void ClassMinutes(STKPTR, double& k, double& m) const override { k = 0, m = 0; }
        std::vector<int> written;
    } source;
    const STKPTR keys[3] = {STKPTR(0, 7), STKPTR(0, 2), STKPTR(1, 4)};
    std::vector<uint8_t> data;
    const struct {
        uint8_t market;
        uint16_t index;
        float a;
    } records[] = {{0, 0, 50}, {0, 2, 120}, {0, 7, 90}, {0, 8, 500}, {1, 4, 101}, {1, 7, 300}};
    for (const auto& r : records) {
        uint8_t rec[11] = {r.market, uint8_t(r.index), uint8_t(r.index >> 8)};
        const float b = 100;
        std::memcpy(rec + 3, &r.a, 4);
        std::memcpy(rec + 7, &b, 4);
        data.insert(data.end(), rec, rec + 11);
    }
    data.push_back(0);  // a torn last record
    std::vector<double> down, up;
    inte_sort::ComputeValues(1, data.data(), data.size(), keys, 3, source, down, up);
    EXPECT_NEAR(down[0], -10.0, 1e-9);
    EXPECT_NEAR(down[1], 20.0, 1e-9);
    EXPECT_NEAR(down[2], 1.0, 1e-9);
    EXPECT_EQ(source.written, (std::vector<int>{2, 7, 4}));  // only the block's instruments
}
