/*
 * Runs the condition-order file functions in a fresh temporary folder per test and checks both
 * what comes back and what stays on disk. The pending list is saved, loaded with a date and a
 * contract filter, converted from older headers, or set aside when its header is unknown. Presets
 * and fired orders have files of their own, with other rules for a bad header and for growth.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "platform/files.h"
#include "trading/condition_order_files.h"

namespace {

using trading::ConditionListLoad;
using trading::ConditionOrderSaved;

// The volume tells the sample records apart after loading. A validDate of 0 means no expiry.
ConditionOrderSaved Order(const char* code, int volume, int32_t validDate = 0)
{
    ConditionOrderSaved o {};
    std::strncpy(o.code, code, 7);
    o.direction = '0';
    o.openClose = '0';
    o.hedge = '1';
    o.consecutive = 1;
    o.priceMode = 1;
    o.volume = volume;
    o.cancelAfter = -1;
    o.triggerPrice = 5000;
    o.stopLoss = 4900;
    o.takeProfit = 5200;
    o.trailing = 10;
    o.validDate = validDate;
    return o;
}

bool KnownSugar(void*, std::string_view code) { return code.substr(0, 2) == "SR"; }

TEST(ConditionFiles, PendingListRoundTripDropsExpiredAndUnknownContracts)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/DEALLIST.SET";
    ASSERT_TRUE(trading::SaveConditionOrders(
        path, {Order("SR2705", 1), Order("SR2709", 2, 20261230), Order("XX2705", 3), Order("SR2701", 4, 20261231)}));
    std::vector<ConditionOrderSaved> out;
    // With 20261231 as today, SR2709 ended the day before and goes, while SR2701 is still valid on
    // its last day. XX2705 fails the filter, so volumes 1 and 4 remain, in file order.
    ASSERT_EQ(trading::LoadConditionOrders(path, 20261231, KnownSugar, nullptr, out), ConditionListLoad::Loaded);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].volume, 1);
    EXPECT_EQ(out[0].trailing, 10);
    EXPECT_EQ(out[1].volume, 4);
    const ConditionOrderSaved first = Order("SR2705", 1);
    EXPECT_EQ(std::memcmp(&out[0], &first, sizeof first), 0);
}

TEST(ConditionFiles, OlderPendingListsAreConverted)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/DEALLIST.SET";
    const ConditionOrderSaved o = Order("SR2705", 7, 20261231);
    // Makes an old file from the front of a current record, relying on the older layouts agreeing
    // with its first 80 or 72 bytes.
    const auto image = [&](const char* magic, size_t size) {
        return std::string(magic) + std::string(reinterpret_cast<const char*>(&o), size);
    };
    const struct {
        const char* magic;
        size_t size;
        uint8_t priceMode;
        int32_t validDate;
    } cases[] = {{"VMDL12", 80, 1, 20261231}, {"VMDL11", 72, 1, 0}, {"VMDL10", 72, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.magic);
        // Three stray bytes follow the record: a tail too short for a record is ignored and the
        // load still succeeds.
        ASSERT_TRUE(WriteFileAtomic(path, image(c.magic, c.size) + "cut"));
        std::vector<ConditionOrderSaved> out;
        ASSERT_EQ(trading::LoadConditionOrders(path, 20261231, nullptr, nullptr, out), ConditionListLoad::Loaded);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].volume, 7);
        // The sample sets 4900 here and 10 for trailing, yet both must come out as 0 after
        // conversion.
        EXPECT_EQ(out[0].stopLoss, 0);
        EXPECT_EQ(out[0].trailing, 0);
        EXPECT_EQ(out[0].reorder, 1);
        EXPECT_EQ(out[0].priceMode, c.priceMode);
        EXPECT_EQ(out[0].validDate, c.validDate);
    }
}

TEST(ConditionFiles, UnknownPendingListIsKeptAsideOnce)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/DEALLIST.SET";
    const std::string bytes = "VMDL99" + std::string(88, 'x');
    ASSERT_TRUE(WriteFileAtomic(path, bytes));
    std::vector<ConditionOrderSaved> out;
    EXPECT_EQ(trading::LoadConditionOrders(path, 0, nullptr, nullptr, out), ConditionListLoad::Unknown);
    EXPECT_TRUE(out.empty());
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(path + ".bad", 1 << 20, kept));
    EXPECT_EQ(kept, bytes);
    // The first load moved the file to .bad, so the second finds nothing to set aside.
    EXPECT_EQ(trading::LoadConditionOrders(path, 0, nullptr, nullptr, out), ConditionListLoad::Missing);
}

TEST(ConditionFiles, PresetsAndFiredHistory)
{
    QTemporaryDir dir;
    const std::string presets = dir.path().toStdString() + "/pcorder.dat";
    std::string a(120, '\0'), b(120, '\1');
    ASSERT_TRUE(trading::SaveConditionPresets(presets, {a, b}));
    std::vector<std::string> read;
    ASSERT_TRUE(trading::LoadConditionPresets(presets, read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1], b);
    ASSERT_TRUE(WriteFileAtomic(presets, "VMPCO0" + a));
    EXPECT_FALSE(trading::LoadConditionPresets(presets, read));
    EXPECT_TRUE(FileExists(presets));  // kept

    const std::string fired = dir.path().toStdString() + "/Dealed.dat";
    const uint16_t at[8] = {2026, 12, 4, 31, 10, 30, 0, 0};
    // Of the volumes 1 to 151, the newest 100 are 52 to 151.
    for (int i = 1; i <= 151; ++i)
        ASSERT_TRUE(trading::AppendFiredOrder(fired, Order("SR2705", i), at));
    int64_t size = 0;
    {
        FileHandle f(FileOpen(fired, kFileRead, FileDisposition::OpenExisting));
        size = FileSize(f.fd());
    }
    EXPECT_EQ(size, 6 + 100 * 88);  // cut back to the newest 100
    const std::vector<std::string> history = trading::ReadFiredOrders(fired);
    ASSERT_EQ(history.size(), 100u);
    ConditionOrderSaved last {};
    // Each entry is 72 bytes of order followed by eight 16-bit time values: 72 + 16 = 88.
    std::memcpy(&last, history.back().data(), 72);
    EXPECT_EQ(last.volume, 151);
    uint16_t time[8];
    std::memcpy(time, history.back().data() + 72, 16);
    EXPECT_EQ(time[0], 2026);
    EXPECT_EQ(time[5], 30);
}

}  // namespace
