// The intraday chart view over an in-memory stock market: it folds its agent's trades into today's
// minutes and follows each new one, moves its cursor by key, leaves its list pages by Esc, ends a
// Page Down run when the focus leaves (and rebuilds the push list once after it), shows a past day
// the server never answers as empty until a later reply fills it, takes its properties and a day
// from the main window's dialogs, and keeps the day's files under a simulated server clock.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "core/ewnd.h"
#include "core/packed_time.h"
#include "market/data_agent.h"
#include "market/market_env.h"
#include "market/market_requests.h"
#include "platform/files.h"
#include "trend/big_amount.h"
#include "trend/index_class.h"
#include "trend/rend_form.h"
#include "trend/trend_dialogs.h"
#include "views/multi_view_main.h"
#include "views/report_fixture.h"

namespace {

constexpr uint32_t kDay = PackDateTime(2026, 12, 30);

// Trades of the day for every instrument; a quote appends through the agents as in the program.
class TradeSource final : public IAgentSource {
public:
    bool ReadRecords(int type, STKPTR, std::vector<uint8_t>& out, int& count, bool, uint32_t) override
    {
        out.clear();
        count = 0;
        if (type != CDataAgent::kTrades)
            return true;
        for (int m = firstMinute; m < 30; ++m)
            Put(out, kDay | uint32_t((9 + (30 + m) / 60) << 6) | uint32_t((30 + m) % 60), 1000 + uint32_t(m % 9) * 5, 10);
        count = int(out.size() / 28);
        return true;
    }
    int firstMinute = 0;  // the agent's trades begin here (a program started during the session)
    bool ReadBars(STKPTR, int, int, std::vector<BAR32>& out, int, bool, uint32_t, int& lastComplete) override
    {
        out.clear();
        lastComplete = 1;
        return true;
    }
    uint32_t ReferencePrice(STKPTR) const override { return 1000; }
    int MarketKind(int) const override { return 1; }
    uint32_t TradingDay(STKPTR) const override { return kDay; }
    bool ClassDayOver(STKPTR) const override { return false; }

    static void Put(std::vector<uint8_t>& out, uint32_t time, uint32_t price, float volume)
    {
        uint8_t r[28] = {};
        std::memcpy(r, &time, 4);
        std::memcpy(r + 8, &price, 4);
        std::memcpy(r + 12, &volume, 4);
        out.insert(out.end(), r, r + 28);
    }
};

class RecordingRequests final : public IMarketRequests {
public:
    int DownloadNameTable(int) override { return 0; }
    void RequestTicks(int, int, uint32_t) override {}
    void RequestTickDetail(int, int, int, uint32_t) override {}
    void RequestTrades(int, int, uint32_t) override {}
    void RequestTrendDay(int, int, uint32_t date) override { trendDays.push_back(date); }
    void RequestHistory(int, int, int, int, int, int, int) override {}
    std::vector<uint32_t> trendDays;
};

class RendFormTest : public report_test::ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        CDataAgent::SetSource(&source);
        trend::ResetReloadGuard();
    }
    void TearDown() override
    {
        form.reset();
        trend::SetDialogs({}, {});
        CDataAgent::Clear();
        CDataAgent::SetSource(nullptr);
        market::SetMarketRequests(nullptr);
        ReportFixture::TearDown();
    }
    TRendForm& Make(uint16_t index, int block, TMultiViewMain* host = nullptr, uint8_t market = 0)
    {
        VIEW_ATTR_12 attr;
        InitViewAttr(kViewTrend, &attr);
        attr.SetKeyBytes(market, 0, index);
        attr.blockId = uint32_t(block);
        form = std::make_unique<TRendForm>(nullptr, host, &attr, nullptr, nullptr, nullptr);
        form->resize(900, 600);
        form->AfterCreate();
        return *form;
    }

    TradeSource source;
    std::unique_ptr<TRendForm> form;
};

}  // namespace

TEST_F(RendFormTest, TodaysMinutesFollowEveryTrade)
{
    TRendForm& f = Make(3, BlockIdByName("自选一"));
    ASSERT_FALSE(f.BackBuffer().isNull());
    const TTrendDay* today = f.Trend().Day(0);
    ASSERT_NE(today, nullptr);
    EXPECT_FALSE(today->history);
    EXPECT_EQ(today->PointCount(), 30);
    EXPECT_EQ(today->Minutes()[0].price, 1000u);
    EXPECT_EQ(f.Trend().RefPrice(), 1000u);
    // A quote of the instrument appends a trade; the chart follows at once.
    REALREC q {};
    q.reference = 1000;
    q.last = 1050;
    q.volume = 100;
    CDataAgent::DispatchQuote(f.Attr().Key(), q, kDay | (10 << 6) | 5);  // sets the running totals
    q.volume = 140;
    CDataAgent::DispatchQuote(f.Attr().Key(), q, kDay | (10 << 6) | 5);
    today = f.Trend().Day(0);
    ASSERT_EQ(today->PointCount(), 36);
    EXPECT_EQ(today->Minutes()[35].price, 1050u);
    EXPECT_FLOAT_EQ(today->Minutes()[35].volume, 40);
    EXPECT_EQ(today->Minutes()[33].price, today->Minutes()[29].price);  // minutes without trades

    // Keys move the cursor minute by minute from the newest one.
    f.FormKeyDown(37, 0);
    EXPECT_TRUE(f.CrosshairOn());
    EXPECT_EQ(f.Trend().Cursor().index, 35);
    f.FormKeyDown(37, 0);
    f.FormKeyDown(37, 0);
    EXPECT_EQ(f.Trend().Cursor().index, 33);
    f.FormKeyDown(39, 0);
    EXPECT_EQ(f.Trend().Cursor().index, 34);
    EXPECT_TRUE(f.ReadOut().contains(QStringLiteral("10:04")));
    f.FormKeyDown(27, 0);
    EXPECT_FALSE(f.CrosshairOn());
}

TEST_F(RendFormTest, EscLeavesEachPageForTheChartItCameFrom)
{
    TRendForm& f = Make(3, BlockIdByName("自选一"));
    f.ShowSubView(28);
    EXPECT_EQ(f.Display(), TRendForm::kShowDetail);
    f.FormKeyDown(27, 0);
    EXPECT_EQ(f.Display(), 0u);
    f.N16Click(f.Tickfm);
    EXPECT_EQ(f.Display(), TRendForm::kShowTick);
    f.ShowSubView(30);
    EXPECT_EQ(f.Display(), TRendForm::kShowTick | TRendForm::kShowDistribution);
    f.FormKeyDown(27, 0);
    EXPECT_EQ(f.Display(), TRendForm::kShowTick);
    f.ShowSubView(28);
    f.FormKeyDown(27, 0);
    EXPECT_EQ(f.Display(), TRendForm::kShowTick);
    f.N16Click(nullptr);
    EXPECT_EQ(f.Display(), 0u);
}

TEST_F(RendFormTest, PageDownRunEndsWhenTheFocusLeaves)
{
    TRendForm& f = Make(3, BlockIdByName("自选一"));
    const uint16_t start = f.Attr().keyIndex;
    f.FormKeyDown(34, 0);
    f.FormKeyDown(34, 0);
    f.FormKeyDown(34, 0);
    EXPECT_EQ(f.Attr().keyIndex, start + 3);
    EXPECT_TRUE(f.PagingByKey());
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&f, &out);
    EXPECT_FALSE(f.PagingByKey());
    // Each new instrument shows its own day.
    EXPECT_EQ(f.Trend().Day(0)->PointCount(), 30);
}

TEST_F(RendFormTest, TheCursorReadOutGoesWithTheInstrumentItRead)
{
    TRendForm& f = Make(3, BlockIdByName("自选一"));
    f.FormKeyDown(37, 0);
    ASSERT_TRUE(f.CrosshairOn());
    ASSERT_FALSE(f.ReadOut().isEmpty());
    f.FormKeyDown(34, 0);
    EXPECT_TRUE(f.ReadOut().isEmpty());
    f.FormKeyDown(37, 0);
    EXPECT_FALSE(f.ReadOut().isEmpty());
}

TEST_F(RendFormTest, APastDayTheServerNeverSendsShowsEmptyUntilItArrives)
{
    RecordingRequests requests;
    market::SetMarketRequests(&requests);
    TRendForm& f = Make(5, BlockIdByName("自选一"));
    const uint32_t past = PackDateTime(2026, 12, 29);
    f.AddHistoryDay(PackDateTime(2026, 12, 29, 14, 0));
    ASSERT_EQ(f.Trend().DayCount(), 1);
    const TTrendDay& day = *f.Trend().Day(0);
    EXPECT_TRUE(day.history);
    EXPECT_EQ(day.date, past);
    EXPECT_EQ(std::count(requests.trendDays.begin(), requests.trendDays.end(), past), 1);
    EXPECT_EQ(day.minuteCount, -1);
    EXPECT_EQ(f.PendingDays(), 1);
    // No reply within the time-out: empty, no longer loading.
    f.ExpirePendingDays(day.requestedAt + TRendForm::kPastDayTimeoutMs);
    EXPECT_EQ(day.minuteCount, 0);
    // A late reply (the day merged into the trend file, notice 31) still fills it.
    TMarketData* store = report::StoreOf(0);
    const std::string trn = store->InstrumentFile("trend", report::CodeOf(f.Attr().Key()), ".trn");
    const uint32_t slotCount = store->TrendSlots(5);
    std::vector<uint8_t> bytes(4 + 4 + slotCount * 12);
    std::memcpy(bytes.data(), &slotCount, 4);
    std::memcpy(bytes.data() + 4, &past, 4);
    for (uint32_t i = 0; i < slotCount; ++i) {
        const market::TRENDREC r {900 + i % 3, 2, 0};
        std::memcpy(bytes.data() + 8 + i * 12, &r, 12);
    }
    ASSERT_TRUE(CreateDirectoryPath(trn.substr(0, trn.rfind('/'))));
    ASSERT_TRUE(WriteFileAtomic(trn, std::string(bytes.begin(), bytes.end())));
    f.Notify(31, f.Attr().Key(), 0, nullptr);
    EXPECT_EQ(f.Trend().Day(0)->minuteCount, int(slotCount));
    EXPECT_EQ(f.PendingDays(), 0);
    EXPECT_EQ(f.Trend().Day(0)->Minutes()[0].price, 900u);
    // Weekend dates step back to the Friday.
    f.AddHistoryDay(PackDateTime(2026, 12, 27));
    EXPECT_EQ(f.Trend().Day(0)->date, PackDateTime(2026, 12, 25));
}

namespace {

// Today's block of the instrument's .trn, every minute at 900: the first `traded` with volume 2, the
// rest padded as the merge pads a day cut short (last price, volume 0).
void WriteTodayTrend(TMarketData* store, int index, uint32_t date, uint32_t traded)
{
    const std::string trn = store->InstrumentFile("trend", report::CodeOf(STKPTR(0, index)), ".trn");
    const uint32_t slotCount = store->TrendSlots(index);
    std::vector<uint8_t> bytes(4 + 4 + slotCount * 12);
    std::memcpy(bytes.data(), &slotCount, 4);
    std::memcpy(bytes.data() + 4, &date, 4);
    for (uint32_t i = 0; i < slotCount; ++i) {
        const market::TRENDREC r {900, i < traded ? 2.0f : 0.0f, 0};
        std::memcpy(bytes.data() + 8 + i * 12, &r, 12);
    }
    ASSERT_TRUE(CreateDirectoryPath(trn.substr(0, trn.rfind('/'))));
    ASSERT_TRUE(WriteFileAtomic(trn, std::string(bytes.begin(), bytes.end())));
}

}  // namespace

// Started again during the session, the program has the agent's trades from its start and today's trend
// file as the earlier run left it: a file that ends before the first trade is asked for again, once.
TEST_F(RendFormTest, ATrendFileFromAnEarlierRunIsAskedForWhenItEndsBeforeTheFirstTrade)
{
    struct Case {
        int firstTrade;  // the agent's first minute
        long asked;
    };
    for (const Case c : {Case {20, 1}, Case {1, 0}}) {
        RecordingRequests requests;
        market::SetMarketRequests(&requests);
        source.firstMinute = c.firstTrade;
        const uint32_t today = Make(4, BlockIdByName("自选一")).Trend().Day(0)->date;
        form.reset();
        requests.trendDays.clear();
        TMarketData* store = report::StoreOf(0);
        WriteTodayTrend(store, 4, today, 1);  // the earlier run's file: traded up to its first minute
        TRendForm& f = Make(4, BlockIdByName("自选一"));
        EXPECT_EQ(std::count(requests.trendDays.begin(), requests.trendDays.end(), today), c.asked) << c.firstTrade;
        // The reply (the day merged into the file, notice 31) is read; nothing is asked again.
        f.Notify(31, f.Attr().Key(), 0, nullptr);
        f.Refresh(false);
        EXPECT_EQ(std::count(requests.trendDays.begin(), requests.trendDays.end(), today), c.asked) << c.firstTrade;
        EXPECT_EQ(f.Trend().Day(0)->Minutes()[0].price, 900u) << c.firstTrade;
        form.reset();
        market::SetMarketRequests(nullptr);
    }
}

TEST(BigAmount, ThresholdIsBoundedAndKeptWithoutOk)
{
    TestApp();
    TBigAmount dialog(nullptr);
    struct Case {
        const char* typed;
        int stored;
    };
    const Case cases[] = {{"120", 120}, {"40000", 32767}, {"-5", 0}, {"0", 0}};
    for (const Case& c : cases) {
        dialog.SetThreshold(7);
        dialog.UpDown1->findChild<QLineEdit*>()->setText(QString::fromLatin1(c.typed));
        dialog.Button1->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Threshold(), c.stored) << c.typed;
    }
    dialog.SetThreshold(99999);
    EXPECT_EQ(dialog.Threshold(), TBigAmount::kMaxThreshold);
    // Closed without 确定: the threshold stays.
    QTimer::singleShot(0, [] {
        if (auto* open = qobject_cast<TBigAmount*>(QApplication::activeModalWidget())) {
            open->UpDown1->setValue(300);
            open->reject();
        }
    });
    EXPECT_EQ(TBigAmount::Ask(nullptr, 42), 42);
}

TEST_F(RendFormTest, TheDetailListLeavesOutTradesBelowTheThreshold)
{
    TRendForm& f = Make(3, BlockIdByName("自选一"));
    f.ShowSubView(28);
    // The tick agent of this source holds no ticks: a quote appends two trades of 40 and 5.
    REALREC q {};
    q.reference = 1000;
    q.last = 1010;
    q.volume = 100;
    CDataAgent::DispatchQuote(f.Attr().Key(), q, kDay | (10 << 6));
    q.volume = 140;
    CDataAgent::DispatchQuote(f.Attr().Key(), q, kDay | (10 << 6));
    q.volume = 145;
    CDataAgent::DispatchQuote(f.Attr().Key(), q, kDay | (10 << 6) | 1);
    f.Refresh(true);
    EXPECT_EQ(f.DetailRowCount(), 2);
    f.SetBigOrderThreshold(10);
    EXPECT_EQ(f.DetailRowCount(), 1);
    f.SetBigOrderThreshold(50000);
    EXPECT_EQ(f.BigOrderThreshold(), TBigAmount::kMaxThreshold);
    EXPECT_EQ(f.DetailRowCount(), 0);
}

namespace {
// The main window's side of a page: the messages posted to it.
class MessageLog final : public EWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back(msg);
        return EWnd::WindowProc(msg, wParam, lParam);
    }
    std::vector<UINT> messages;
};
}  // namespace

TEST_F(RendFormTest, ReleasingPageDownAfterSeveralPressesRebuildsThePushListOnce)
{
    MessageLog main;
    ASSERT_EQ(main.Create(0, 0, 0, 0, 10, 10, 0), 1);
    TMultiViewMain host(nullptr, TMultiViewMain::kPageKindNew, "", main.GetHandle());
    TRendForm& f = Make(3, BlockIdByName("自选一"), &host);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();  // the page's own start-up messages
    main.messages.clear();
    for (int i = 0; i < 4; ++i)
        f.FormKeyDown(34, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(std::count(main.messages.begin(), main.messages.end(), UINT(kMsgRebuildPushList)), 0);
    f.FormKeyUp(34);
    f.FormKeyUp(34);  // a second release of the same run
    QCoreApplication::processEvents();
    EXPECT_EQ(std::count(main.messages.begin(), main.messages.end(), UINT(kMsgRebuildPushList)), 1);
    // A switch that is not a key run rebuilds at once.
    f.Notify(1, STKPTR(0, 9), BlockIdByName("自选一"), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(std::count(main.messages.begin(), main.messages.end(), UINT(kMsgRebuildPushList)), 2);
    form.reset();
    main.Destroy();
}

TEST_F(RendFormTest, PropertiesChangeTheViewsOptionsAndItems)
{
    TRendForm& f = Make(3, BlockIdByName("自选一"));
    int opened = 0;
    trend::SetDialogs(
        [&](QWidget*, trend::ViewProperties& p) {
            ++opened;
            EXPECT_TRUE(p.stockNames);
            EXPECT_FALSE(p.itemsLocked);
            p.property |= TRendForm::kOptionNotCentred | TRendForm::kOptionNoTickAverage;
            p.infoLeft = true;
            const uint8_t items[] = {5, 1, 0, 7};  // ends at the 0
            std::memcpy(p.items, items, sizeof items);
            return opened == 1;  // the second time the user cancels
        },
        {});
    f.NPropertyClick();
    const uint32_t set = TRendForm::kOptionNotCentred | TRendForm::kOptionNoTickAverage | TRendForm::kOptionInfoLeft;
    EXPECT_EQ(f.Attr().property & set, set);
    EXPECT_FALSE(f.Ticks().showAverage);
    EXPECT_EQ(f.Attr().detailItems[0], 5);
    EXPECT_EQ(f.Attr().detailItems[1], 1);
    EXPECT_EQ(f.Attr().detailItems[2], 0);
    EXPECT_EQ(f.Attr().detailItems[3], 0);
    // Not centred on the previous close: the reference row is the middle of the day's range.
    const uint32_t middle = f.Trend().MaxPrice() / 2 + f.Trend().MinPrice() / 2;
    EXPECT_LE(f.Trend().RefPrice() > middle ? f.Trend().RefPrice() - middle : middle - f.Trend().RefPrice(), 1u);
    // Cancelled: nothing changes.
    trend::ViewProperties before = f.Properties();
    f.NPropertyClick();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(f.Attr().property, before.property);
}

TEST_F(RendFormTest, TheDatePickersDayIsShownAlone)
{
    TRendForm& f = Make(5, BlockIdByName("自选一"));
    f.HistoryRecall(3);
    uint32_t offered = 0;
    trend::SetDialogs({}, [&](QWidget*, uint32_t& date) {
        offered = date;
        date = PackDateTime(2026, 12, 27);  // a Sunday
        return true;
    });
    f.PickHistoryDay();
    EXPECT_EQ(offered, f.CurrentTradingDay());  // the calendar opens on the shown day
    ASSERT_EQ(f.Trend().DayCount(), 1);
    EXPECT_EQ(f.Trend().Day(0)->date, PackDateTime(2026, 12, 25));
    EXPECT_TRUE(f.Trend().Day(0)->history);
    // Cancelled: the day stays.
    trend::SetDialogs({}, [](QWidget*, uint32_t& date) {
        date = PackDateTime(2026, 12, 21);
        return false;
    });
    f.PickHistoryDay();
    EXPECT_EQ(f.Trend().Day(0)->date, PackDateTime(2026, 12, 25));
}

TEST(IndexClass, ByTheClassName)
{
    struct Case {
        std::vector<uint8_t> name;  // GBK
        bool index;
    };
    const Case cases[] = {
        {{0xD6, 0xB8, 0xCA, 0xFD}, true},                          // 指数
        {{0xB3, 0xC9, 0xB7, 0xDD, 0xD6, 0xB8, 0xCA, 0xFD}, true},  // 成份指数
        {{'A', 0xB9, 0xC9}, false},                                // A股
        {{0x81, 0xD6, 0xB8, 0xCA, 0xFD, 0x40}, false},             // the bytes only across characters
        {{}, false},
    };
    for (const Case& c : cases) {
        TMarketInfo info;
        info.classCount = 1;
        std::copy(c.name.begin(), c.name.end(), info.raw.begin() + market::mkinfo::kClasses);
        EXPECT_EQ(trend::IsIndexClass(info, 0), c.index) << c.name.size();
        EXPECT_FALSE(trend::IsIndexClass(info, 1));  // beyond the class count
    }
}

// The day's tick file, written on this computer's clock, is compared with the market's date on the
// server clock: a simulated day far from today keeps it, a file of an earlier day is dropped.
TEST_F(RendFormTest, TheCacheCheckReadsFileTimesOnTheServersClock)
{
    TMarketData* store = report::StoreOf(0);
    const std::string tik = store->InstrumentFile("tick", report::CodeOf(STKPTR(0, 3)), ".tik");
    ASSERT_TRUE(CreateDirectoryPath(tik.substr(0, tik.rfind('/'))));
    struct Case {
        const char* what;
        uint32_t serverClock;
        std::chrono::hours age;
        bool kept;
    };
    const Case cases[] = {
        {"a simulated morning half a year ahead", PackDateTime(2027, 6, 15, 10, 30), std::chrono::hours(0), true},
        {"a simulated morning half a year back", PackDateTime(2026, 6, 15, 10, 30), std::chrono::hours(0), true},
        {"a file two days older than the simulated day", PackDateTime(2026, 6, 15, 10, 30), std::chrono::hours(48),
         false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFileAtomic(tik, std::string(20, '\0')));
        std::filesystem::last_write_time(tik, std::filesystem::file_time_type::clock::now() - c.age);
        market::SetServerClock(c.serverClock);
        store->UpdateClock();
        store->CheckTickFile(3);
        EXPECT_EQ(std::filesystem::exists(tik), c.kept) << c.what;
    }
    market::SetServerClock(0);
    store->UpdateClock();
}
