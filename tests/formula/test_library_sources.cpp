// The shipped indicator sources: every one compiles, and calculates over a
// series without producing values that are not numbers where the data allow.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../tools/indexlib/indicator_source.h"
#include "formula/vm_index.h"
#include "formula/vm_index_manager.h"
#include "formula/vm_index_variable.h"
#include "platform/files.h"

namespace {

// The environment variable wins over the path fixed at build time, so the tests can run against a
// source tree that has moved.
std::filesystem::path SourceFolder()
{
    const char* root = std::getenv("VEMO_SOURCE_DIR");
    return std::filesystem::path(root ? root : VEMO_SOURCE_ROOT) / "resources" / "indicators";
}

// A failed ASSERT leaves only this function; the calling test goes on with whatever was loaded.
void LoadAll(CVmIndexManager& library)
{
    // The order of directory entries is unspecified, so the position of an indicator in the
    // library is too. The tests look indicators up by name or walk all of them.
    for (const auto& entry : std::filesystem::directory_iterator(SourceFolder())) {
        if (entry.path().extension() != ".txt")
            continue;
        std::string text;
        ASSERT_TRUE(ReadWholeFile(entry.path().string(), 1 << 20, text));
        indexlib::SourceError err;
        ASSERT_TRUE(indexlib::ReadSource(entry.path().string(), text, library, err))
            << err.file << ":" << err.line << ": " << err.message;
    }
}

// A random walk of bars from the start price (never below 10.00); times from firstTime up, or all 0.
std::vector<BarRecord> RandomWalkBars(uint32_t seed, int count, int64_t price, uint32_t firstTime = 0)
{
    // The standard fixes the sequence of mt19937 for a given seed, so the bars are the same in
    // every run.
    std::mt19937 rng(seed);
    std::vector<BarRecord> bars;
    for (int i = 0; i < count; ++i) {
        // A step lies between -150 and +150. From 1100 a draw of 20 gives 970, which is raised to
        // 1000. The cast makes the sum signed; unsigned arithmetic would wrap on a downward step.
        price = std::max<int64_t>(1000, price + int64_t(rng() % 301) - 150);
        BarRecord b{};
        b.time = firstTime ? firstTime + uint32_t(i) : 0;
        b.open = uint32_t(price + int64_t(rng() % 101) - 50);
        b.close = uint32_t(price);
        b.high = std::max(b.open, b.close) + uint32_t(rng() % 80) + 1;
        // High and low each lie at least 1 beyond open and close, so no bar has a zero range. The
        // unsigned subtraction cannot wrap: open is at least 950, so low is at least 870.
        b.low = std::min(b.open, b.close) - uint32_t(rng() % 80) - 1;
        b.volume = float(1000 + rng() % 5000);
        b.amount = b.volume * 20;
        bars.push_back(b);
    }
    return bars;
}

TEST(LibrarySources, EveryShippedIndicatorCompilesAndCalculates)
{
    CVmIndexManager library;
    LoadAll(library);
    for (const char* name : {"K", "VOL", "AMOUNT", "MA", "MACD", "RSI", "DMA", "BAR", "TWR", "OX", "KDJ", "BOLL",
                             "WR", "CCI", "OBV", "SAR", "BIAS", "ROC", "DMI", "TRIX", "EXPMA", "ASI", "PSY", "VR",
                             "EMV", "CR", "ARBR", "MTM", "BBI"}) {
        const CVmIndex* index = library.FindIndex(name);
        ASSERT_NE(index, nullptr) << name;
        EXPECT_TRUE(index->flags & CVmIndex::SystemIndicator) << name;
    }
    // Placement is a small number held in some of the flag bits, so it is masked and compared, not
    // tested as a single bit.
    EXPECT_EQ(library.FindIndex("K")->flags & CVmIndex::PlacementMask, 2u);
    EXPECT_EQ(library.FindIndex("MA")->flags & CVmIndex::PlacementMask, 1u);
    EXPECT_TRUE(library.FindIndex("SAR")->flags & CVmIndex::WholeSeries);

    const std::vector<BarRecord> bars = RandomWalkBars(17, 600, 20000);
    FormulaInstrument instrument;
    instrument.priceDivisor = 100;
    for (uint32_t n = 0; CVmIndex* source = library.IndexAt(n); ++n) {
        // Calculating on a copy leaves the library as loaded for the write and read further down.
        CVmIndex copy;
        ASSERT_TRUE(library.CopyIndex(source->name, &copy)) << source->name;
        copy.Calculate(0, 0, 0, &instrument, bars.data(), uint32_t(bars.size()), 0, 0);
        EXPECT_EQ(copy.computedCount, bars.size()) << source->name;
        for (CVmIndexVariable* v = copy.variables; v; v = v->next) {
            if (v->IsNumericStyle()) {
                // Checks the last of the 600 bars only, since early bars may lack the history a
                // formula needs.
                EXPECT_TRUE(std::isfinite(v->ValueAt(599))) << source->name << "." << v->name;
            }
        }
    }
    // The library writes and reads back whole through the library format.
    CVmIndexManager again;
    int32_t failures = 0;
    ASSERT_TRUE(again.ReadPlain(library.WritePlain(true), false, failures));
    EXPECT_EQ(failures, 0);
    EXPECT_NE(again.FindIndex("ARBR"), nullptr);
}

TEST(LibrarySources, FaultsNameTheirLine)
{
    CVmIndexManager library;
    indexlib::SourceError err;
    EXPECT_FALSE(indexlib::ReadSource("x.txt", "GROUP: G\nINDICATOR: BAD\nFORMULA:\nNOSUCH(C);\nEND\n", library, err));
    EXPECT_EQ(err.line, 5);
    EXPECT_NE(err.message.find("BAD"), std::string::npos);
    // An indicator before any GROUP is refused on its own line.
    EXPECT_FALSE(indexlib::ReadSource("x.txt", "INDICATOR: A\n", library, err));
    EXPECT_EQ(err.line, 1);
    EXPECT_FALSE(indexlib::ReadSource("x.txt", "GROUP: G\nINDICATOR: A\nPARAM: N 50 1 10\n", library, err));
    EXPECT_EQ(err.line, 3);
}

// The build writes the system library next to the binaries (CFG/ of the
// build tree, the program folder's ..\CFG\): it loads with the shipped key
// and holds every indicator of the sources, with the same formulas.
TEST(LibrarySources, TheBuildShipsTheSystemLibrary)
{
    const char* binary = std::getenv("VEMO_BINARY_DIR");
    if (!binary)
        binary = VEMO_BINARY_ROOT;
    const std::string shippedFile = (std::filesystem::path(binary) / "CFG" / "VmIndexS.dat").string();
    ASSERT_TRUE(std::filesystem::exists(shippedFile)) << shippedFile;
    CVmIndexManager shipped;
    // The user path names a file that is not there, so everything found in the manager comes from
    // the system library.
    shipped.SetFiles(shippedFile, (std::filesystem::path(binary) / "no-such-user-library.dat").string());
    shipped.SetLibraryKey(CVmIndexManager::kDefaultLibraryKey);
    shipped.Load();  // false: there is no user library
    CVmIndexManager sources;
    LoadAll(sources);
    // Declared outside the loop because its final value is the number of source indicators. A null
    // at that position in the shipped library shows that it holds no extra ones.
    uint32_t n = 0;
    for (; const CVmIndex* source = sources.IndexAt(n); ++n) {
        const CVmIndex* index = shipped.FindIndex(source->name);
        ASSERT_NE(index, nullptr) << source->name;
        EXPECT_STREQ(index->formulaText, source->formulaText) << source->name;
        EXPECT_EQ(index->paramCount, source->paramCount) << source->name;
    }
    EXPECT_EQ(shipped.IndexAt(n), nullptr);
}

// Every shipped indicator updated bar by bar (and the last bar again, as a
// new tick does) ends with what a full calculation gives; the whole-series
// ones are left to full calculations.
TEST(LibrarySources, IncrementalUpdatesOfEveryIndicatorEqualFullCalculations)
{
    CVmIndexManager library;
    LoadAll(library);
    // A nonzero first time gives each bar its own time, from 20000000 to 20000699.
    const std::vector<BarRecord> bars = RandomWalkBars(5, 700, 30000, 20000000);
    FormulaInstrument instrument;
    instrument.priceDivisor = 100;
    for (uint32_t n = 0; CVmIndex* source = library.IndexAt(n); ++n) {
        if (source->flags & CVmIndex::WholeSeries)
            continue;
        CVmIndex updated;
        CVmIndex full;
        ASSERT_TRUE(library.CopyIndex(source->name, &updated));
        ASSERT_TRUE(library.CopyIndex(source->name, &full));
        // The first 650 bars are calculated in one go with a last argument of 0; the updates after
        // it pass 1.
        ASSERT_TRUE(updated.Calculate(0, 7, 1, &instrument, bars.data(), 650, 0, 0));
        for (uint32_t count = 651; count <= 700; ++count) {
            ASSERT_TRUE(updated.Calculate(0, 7, 1, &instrument, bars.data(), count, 0, 1));
            // Repeating the same count catches functions that accumulate: one that added the last
            // bar again without first undoing it would drift away from the full calculation.
            ASSERT_TRUE(updated.Calculate(0, 7, 1, &instrument, bars.data(), count, 0, 1));
        }
        ASSERT_TRUE(full.Calculate(0, 7, 1, &instrument, bars.data(), 700, 0, 0));
        for (uint32_t v = 0; v < full.VariableCount(); ++v) {
            const CVmIndexVariable* a = updated.VariableAt(int32_t(v));
            const CVmIndexVariable* b = full.VariableAt(int32_t(v));
            if (!b->IsNumericStyle())
                continue;
            // Compares all bars, not just the 50 updated ones, so an update that disturbed earlier
            // values would show too.
            for (uint32_t i = 0; i < 700; ++i) {
                const double want = b->ValueAt(i);
                // The tolerance is 1e-9 for values up to 1 and relative above that, so 30000 may
                // differ by 0.00003. A NaN on either side fails, because it never meets the bound.
                ASSERT_NEAR(a->ValueAt(i), want, 1e-9 * std::max(1.0, std::fabs(want)))
                    << source->name << "." << b->name << " bar " << i;
            }
        }
    }
}

}  // namespace
