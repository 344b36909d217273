// vemo-report-demo [--rate N] [--seed N] [--two]: a quote table of the simulated futures exchange
// and stock market, their quotes moving at N updates a second (default 20000) through the views' Notify, as the main
// window's 2026 handler hands them on. --two puts a second table beside it on a user block, to
// drag instruments into (the drag-and-drop screenshot).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTimer>

#include "core/packed_time.h"
#include "market/block_group.h"
#include "market/market_data.h"
#include "market/market_env.h"
#include "market/market_slots.h"
#include "platform/gbk.h"
#include "sim/sim_market.h"
#include "store-support/installed_stores.h"
#include "store-support/store_directory.h"
#include "views/mvc_data.h"
#include "views/report.h"
#include "views/report_fields.h"
#include "views/view_attr.h"

namespace {

// Linear congruential step that advances the caller's state in place. The low 8 bits are dropped
// because in such a generator they repeat after very short cycles, the lowest merely alternating,
// and callers use the result with % and & 1. Results are 24 bits wide.
uint32_t Next(uint32_t& x)
{
    x = x * 1103515245u + 12345u;
    return x >> 8;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption rateOption("rate", "Quote updates a second.", "n", "20000");
    const QCommandLineOption seedOption("seed", "Seed of the simulated market.", "n", "1");
    const QCommandLineOption twoOption("two", "A second table on a user block beside the first.");
    parser.addOptions({rateOption, seedOption, twoOption});
    parser.addHelpOption();
    parser.process(app);
    // toInt gives 0 for text that is not a number, so bad, zero and negative rates all become 1.
    const int rate = std::max(1, parser.value(rateOption).toInt());

    // The process id keeps instances running at the same time in separate folders.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vemo_report_demo_" + std::to_string(QCoreApplication::applicationPid()));
    std::filesystem::create_directories(root);
    const std::string user = root.string() + "/";
    market::SetUserFolder(user);
    views::SetPageEnvironment({user, user});

    // The simulated world: its markets as stores, the last day's bar as each instrument's quote.
    const sim::SimWorld world = sim::MakeSimWorld(uint64_t(parser.value(seedOption).toULongLong()),
                                                  PackDateTime(2026, 12, 31));
    store_support::InstalledStores stores;
    for (const sim::SimMarket& m : world.markets) {
        TMarketInfo info = m.info;
        // Capacity is raised above the instrument count because Install writes a row for every
        // instrument; a smaller value in the market's own info would not hold them.
        info.capacity = std::max<int>(info.capacity, int(m.instruments.size()) + 1);
        stores.Install(m.number, info, user, int(m.instruments.size()), [&](int i, NAMETBL& n, REALREC& r) {
            const sim::SimInstrument& ins = m.instruments[size_t(i)];
            n.market = uint8_t(m.number);
            n.cls = ins.cls;
            store_support::PutText(n.code, ins.code);
            store_support::PutText(n.name, Utf8ToGbk(ins.nameUtf8));
            n.divisor = ins.divisor;
            const std::vector<BAR32> days = sim::SimDayBars(world, m, i, 2);
            if (!days.empty()) {
                // The last bar's extra is taken as the reference when it is nonzero, else its
                // open. The stream's 2% band is computed from this value, and with a zero
                // reference no price could rise.
                r.reference = days.back().extra ? days.back().extra : days.back().open;
                r.open = days.back().open;
                r.high = days.back().high;
                r.low = days.back().low;
                r.last = days.back().close;
                r.volume = days.back().volume;
                r.amountOrInterest = days.back().amountOrInterest;
            }
        });
    }
    // Each instrument's day values, as the quote server sends them (量比, the pivots, 仓差).
    for (const sim::SimMarket& m : world.markets) {
        TMarketData* store = market::StoreAt(uint8_t(m.number));
        // Needs Install to have run, as the rows come from Count(). A missing store or missing
        // day-value table ends the loop at once.
        for (int i = 0; store && store->Work244() && i < store->Count(); ++i) {
            const std::vector<sim::SimDay> days = sim::SimDays(world, m, i, 6);
            // The last day is the current one and the one before it supplies the previous-day
            // values. With fewer than two days, size() - 2 would wrap around.
            if (days.size() < 2)
                continue;
            market::DAYVALUES v{};
            v.present = 1;
            for (const BAR32& b : sim::SimDayMinutes(world, m, i, days, days.size() - 2)) {
                v.previousHigh = std::max(v.previousHigh, b.high);
                // Zero means no low has been taken yet; a plain min starting from zero would stay
                // there. Lows of 310, 305, 308 give 310, 305, 305.
                v.previousLow = v.previousLow ? std::min(v.previousLow, b.low) : b.low;
            }
            v.previousInterest = market::IsTurnoverKind(m.info.kind) ? 0.0f : days[days.size() - 2].interest;
            // The current day is left out: six days average the first five, each adding a fifth of
            // its volume.
            for (size_t d = 0; d + 1 < days.size(); ++d)
                v.averageVolume += days[d].volume / float(days.size() - 1);
            std::memcpy(store->Work244()[i].bytes, &v, sizeof v);
        }
    }
    store_support::StoreDirectory dir;
    blocks::SetMarketDirectory(&dir);
    const bool two = parser.isSet(twoOption);
    std::string userBlocks;
    if (two) {
        // A user block of three stocks for the second table.
        const TMarketData* stocks = market::StoreAt(sim::kSimStockMarket);
        std::string text = "[FileInfo]\r\nVersion=1\r\n[" + Utf8ToGbk("自选股") + "]\r\n";
        // The counter is both the key in the file and the store row, so it starts at 1 and row 0
        // is not listed. A store with three rows yields two entries.
        for (int i = 1; stocks && i <= 3 && i < stocks->Count(); ++i)
            text += std::to_string(i) + "=" + stocks->Folder() + " " +
                    std::string(market::FieldText(stocks->Names()[i].code, sizeof stocks->Names()[i].code)) + "\r\n";
        userBlocks = user + "blocks.ini";
        // Binary mode keeps the explicit \r\n as written; text mode on Windows would turn it into
        // \r\r\n.
        std::FILE* f = std::fopen(userBlocks.c_str(), "wb");
        if (f) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
    TBlockGroup blocks(std::string(), userBlocks, &dir);
    SetBlockGroup(&blocks);

    VIEW_ATTR_12 attr;
    InitViewAttr(kViewReport, &attr);
    attr.SetKeyBytes(sim::kSimFuturesMarket, 0, 0);
    auto layout = std::make_shared<MVCDATA_12>();
    layout->blockCount = 2;
    layout->blockIds[0] = int16_t(report::MarketBlockId(sim::kSimFuturesMarket));
    layout->blockIds[1] = int16_t(report::MarketBlockId(sim::kSimStockMarket));
    // The current block is the first in the list, so the table opens on futures with stocks as the
    // other tab.
    layout->blockId = uint32_t(layout->blockIds[0]);
    layout->columnCount = 0;
    QWidget page;
    page.setWindowTitle(QStringLiteral("行情报价表"));
    page.resize(1600, 1000);
    page.move(0, 0);
    // The table lives on the stack but becomes a child of page. Being declared after page, it is
    // destroyed first and detaches itself; in the reverse order page would try to delete it.
    TReport table(nullptr, layout, &attr, nullptr, nullptr);
    table.setParent(&page);
    table.setGeometry(0, 0, two ? 800 : 1600, 1000);
    std::unique_ptr<TReport> second;
    if (two) {
        const TBlock* mine = blocks.FindBlockByName(Utf8ToGbk("自选股"));
        VIEW_ATTR_12 attr2;
        InitViewAttr(kViewReport, &attr2);
        attr2.SetKeyBytes(255, 255, 0xFFFF);
        auto layout2 = std::make_shared<MVCDATA_12>();
        layout2->blockCount = 1;
        // Block id 0 is used when the name is not found, for instance if the file could not be
        // written.
        layout2->blockIds[0] = int16_t(mine ? mine->id : 0);
        layout2->blockId = uint32_t(layout2->blockIds[0]);
        layout2->columnCount = 0;
        second = std::make_unique<TReport>(nullptr, layout2, &attr2, nullptr, nullptr);
        second->setParent(&page);
        second->setGeometry(802, 0, 798, 1000);
    }
    page.show();
    table.show();
    // The host is a plain QWidget, so the pane message is sent by hand once the table is shown.
    table.WindowProc(kMsgPanePlaced, 0, 0);
    if (second) {
        second->show();
        second->WindowProc(kMsgPanePlaced, 0, 0);
    }

    // The stream: every millisecond the updates that are due, each a trade of one price tick away,
    // in both markets (the futures tab and the stock tab move).
    std::vector<std::pair<const sim::SimMarket*, TMarketData*>> streams;
    int instruments = 0;
    // Empty and missing stores are left out, so instruments is exactly the sum of the counts in
    // streams, which the row draw below depends on.
    for (const sim::SimMarket& m : world.markets) {
        if (TMarketData* store = market::StoreAt(uint8_t(m.number)); store && store->Count() > 0) {
            streams.emplace_back(&m, store);
            instruments += store->Count();
        }
    }
    uint32_t seed = 99;
    QElapsedTimer clock;
    clock.start();
    int64_t sent = 0;
    QTimer stream;
    QObject::connect(&stream, &QTimer::timeout, [&] {
        // Counted from the start, not per timeout, so late timeouts catch up: at 20000 a second, 5
        // ms after the start 100 updates are due.
        const int64_t due = clock.nsecsElapsed() * rate / 1000000000LL;
        for (; sent < due && instruments > 0; ++sent) {
            // One draw over all rows, then whole stores are subtracted until it fits: with counts
            // 50 and 30, a draw of 62 becomes row 12 of the second store.
            int i = int(Next(seed) % uint32_t(instruments));
            size_t s = 0;
            while (i >= streams[s].second->Count())
                i -= streams[s++].second->Count();
            const sim::SimMarket& m = *streams[s].first;
            REALREC& r = streams[s].second->Real()[i];
            const sim::SimInstrument& ins = m.instruments[size_t(i)];
            const uint32_t tick = std::max<uint32_t>(1, ins.tick);
            // Both limits are strict, and a refused move still counts as a trade at the old price.
            // With reference 5000 and tick 5, 5090 may rise to 5095 but not to 5100. Testing last
            // > tick first keeps the unsigned subtraction from wrapping.
            const bool up = (Next(seed) & 1) != 0;
            // Prices stay within 2% of the reference.
            if (up && r.last + tick < r.reference + r.reference / 50)
                r.last += tick;
            else if (!up && r.last > tick && r.last - tick > r.reference - r.reference / 50)
                r.last -= tick;
            r.high = std::max(r.high, r.last);
            r.low = std::min(r.low, r.last);
            const bool stocks = market::IsTurnoverKind(m.info.kind);
            const float trade = float((1 + Next(seed) % 20) * (stocks ? 100 : 1));
            r.volume += trade;
            r.value32 = trade;
            // Only turnover markets accumulate here; elsewhere the field keeps the day bar's
            // interest. 800 shares at a stored price of 1050 with divisor 100 add 8400.
            if (stocks)
                r.amountOrInterest += trade * float(r.last) / float(std::max<uint32_t>(1, ins.divisor));
            // The best bid is the last price and the best ask one tick above: last 5000, tick 5
            // gives bids 5000, 4995 and asks 5005, 5010. Bids that would reach zero or less are
            // set to 0.
            for (int level = 0; level < market::kBookLevels; ++level) {
                r.bidPrice[level] = r.last > tick * uint32_t(level) ? r.last - tick * uint32_t(level) : 0;
                r.askPrice[level] = r.last + tick * uint32_t(level + 1);
                r.bidVolume[level] = float((1 + Next(seed) % 200) * (stocks ? 100 : 1));
                r.askVolume[level] = float((1 + Next(seed) % 200) * (stocks ? 100 : 1));
            }
            const uint32_t bits = report::kChangeLast | report::kChangeVolume;
            // The row is already updated in the store; the call carries only its market, index and
            // change bits, not the prices.
            table.Notify(kNotifyQuote, STKPTR(uint8_t(m.number), i), 0, &bits);
            if (second)
                second->Notify(kNotifyQuote, STKPTR(uint8_t(m.number), i), 0, &bits);
        }
    });
    stream.start(1);
    const int status = app.exec();
    second.reset();
    // The directory and block group are locals of main, so the global pointers to them are cleared
    // before they go out of scope.
    blocks::SetMarketDirectory(nullptr);
    SetBlockGroup(nullptr);
    stores.Clear();
    std::error_code ec;
    // The error_code overload reports a failed delete without throwing, so the exit status is
    // still returned.
    std::filesystem::remove_all(root, ec);
    return status;
}
