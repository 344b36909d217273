// Forward and backward ex-rights adjustment of bars, and the weight-file reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chart/ex_rights.h"
#include "core/packed_time.h"
#include "platform/files.h"
#include "platform/temp_folder.h"

namespace {

BarRecord Bar(uint32_t date, uint32_t price)
{
    BarRecord b {};
    b.time = date;
    b.close = b.open = b.high = b.low = price;
    return b;
}

ExRightsRecord Event(uint32_t date, uint32_t bonus, uint32_t rights, uint32_t rightsPrice, uint32_t dividend,
                     uint32_t transfer = 0)
{
    ExRightsRecord r {};
    r.date = date;
    r.bonus = bonus;
    r.rights = rights;
    r.rightsPrice = rightsPrice;
    r.dividend = dividend;
    r.transfer = transfer;
    return r;
}

constexpr uint32_t D(uint32_t m, uint32_t d) { return PackDateTime(2025, m, d); }

}  // namespace

TEST(ExRights, OnePriceByOneEvent)
{
    // 10 bonus shares per 10: forward 1000 -> 500, backward 500 -> 1000.
    const ExRightsRecord bonus = Event(D(3, 1), 100000, 0, 0, 0);
    EXPECT_EQ(exrights::Forward(1000, bonus), 500u);
    EXPECT_EQ(exrights::Backward(500, bonus), 1000u);
    // Cash dividend of 5.00 (500 units) per 10 shares: forward (10 * 1000 - 500) / 10.
    const ExRightsRecord cash = Event(D(3, 1), 0, 0, 0, 500);
    EXPECT_EQ(exrights::Forward(1000, cash), 950u);
    EXPECT_EQ(exrights::Backward(950, cash), 1000u);
    // Rights issue 3 per 10 at 8.00 and 2 transferred per 10.
    const ExRightsRecord rights = Event(D(3, 1), 0, 30000, 800, 0, 20000);
    EXPECT_EQ(exrights::Forward(1000, rights), uint32_t((3 * 800 + 10 * 1000.0) / 15));
    // A dividend larger than the price clamps at 0 instead of wrapping the unsigned price.
    const ExRightsRecord huge = Event(D(3, 1), 0, 0, 0, 50000);
    EXPECT_EQ(exrights::Forward(1000, huge), 0u);
    EXPECT_EQ(exrights::Forward(0, huge), 0u);
    // A rights price so high that the backward formula goes negative: 0 too.
    const ExRightsRecord dear = Event(D(3, 1), 0, 100000, 100000, 0);
    EXPECT_EQ(exrights::Backward(10, dear), 0u);
}

TEST(ExRights, BarsByEventTables)
{
    // Bars on 1/10, 2/10, 3/01, 3/05; events on 1/01 (before the first bar), 3/01 twice (two
    // records on one day: 10 bonus, then a 1.00 dividend), and 4/01 (after the last bar).
    const std::vector<BarRecord> bars = {Bar(D(1, 10), 2000), Bar(D(2, 10), 2000), Bar(D(3, 1), 1000), Bar(D(3, 5), 1000)};
    const std::vector<ExRightsRecord> events = {Event(D(1, 1), 0, 0, 0, 1000), Event(D(3, 1), 100000, 0, 0, 0),
                                                Event(D(3, 1), 0, 0, 0, 100), Event(D(4, 1), 0, 0, 0, 200)};
    auto forward = bars;
    exrights::ApplyForward(forward.data(), uint32_t(forward.size()), events.data(), uint32_t(events.size()));
    // 2/10: by 4/01 (2000 - 20 = 1980), then 3/01's dividend (1980 - 10 = 1970), then 3/01's
    // bonus (985); the event before the first bar does not touch it.
    const uint32_t early = exrights::Forward(exrights::Forward(exrights::Forward(2000, events[3]), events[2]), events[1]);
    EXPECT_EQ(early, 985u);
    EXPECT_EQ(forward[0].close, early);
    EXPECT_EQ(forward[1].open, early);
    // A bar on an event's date is adjusted forward only by later events.
    EXPECT_EQ(forward[2].close, exrights::Forward(1000, events[3]));
    EXPECT_EQ(forward[3].high, 980u);

    auto backward = bars;
    exrights::ApplyBackward(backward.data(), uint32_t(backward.size()), events.data(), uint32_t(events.size()));
    // 1/10 and 2/10: only the 1/01 event (2000 + 100).
    EXPECT_EQ(backward[0].close, 2100u);
    EXPECT_EQ(backward[1].low, 2100u);
    // 3/01: adjusted by both 3/01 records (latest first) and by 1/01.
    const uint32_t onDay = exrights::Backward(exrights::Backward(exrights::Backward(1000, events[2]), events[1]), events[0]);
    EXPECT_EQ(backward[2].close, onDay);
    EXPECT_EQ(backward[3].close, onDay);
    // The 4/01 event lies after every bar: nothing backward.
    EXPECT_EQ(onDay, ((1000 * 1 + 10) * 2) + 100);

    // Nothing happens without events or bars.
    auto same = bars;
    exrights::ApplyForward(same.data(), uint32_t(same.size()), nullptr, 0);
    exrights::ApplyBackward(nullptr, 0, events.data(), uint32_t(events.size()));
    EXPECT_EQ(same[0].close, 2000u);
}

TEST(ExRights, ReaderTakesWholeOrderedRecords)
{
    TempFolder folder;
    std::vector<ExRightsRecord> records = {Event(D(1, 5), 1, 0, 0, 0), Event(D(3, 5), 2, 0, 0, 0),
                                           Event(D(2, 5), 3, 0, 0, 0), Event(D(4, 5), 4, 0, 0, 0)};
    std::string bytes(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(ExRightsRecord));
    bytes += "partial";  // a cut last record is left out
    const std::string path = folder.Path("000001.wgt");
    ASSERT_TRUE(WriteFileAtomic(path, bytes));
    const std::vector<ExRightsRecord> read = exrights::ReadFile(path);
    ASSERT_EQ(read.size(), 3u);  // the record out of date order is skipped
    EXPECT_EQ(read[0].bonus, 1u);
    EXPECT_EQ(read[1].bonus, 2u);
    EXPECT_EQ(read[2].bonus, 4u);
    EXPECT_TRUE(exrights::ReadFile(folder.Path("missing.wgt")).empty());
    EXPECT_TRUE(exrights::ReadFile("").empty());
}
