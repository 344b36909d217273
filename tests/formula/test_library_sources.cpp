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

std::filesystem::path SourceFolder()
{
    const char* root = std::getenv("VEMO_SOURCE_DIR");
    return std::filesystem::path(root ? root : VEMO_SOURCE_ROOT) / "resources" / "indicators";
}

void LoadAll(CVmIndexManager& library)
{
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
    EXPECT_EQ(library.FindIndex("K")->flags & CVmIndex::PlacementMask, 2u);
    EXPECT_EQ(library.FindIndex("MA")->flags & CVmIndex::PlacementMask, 1u);
    EXPECT_TRUE(library.FindIndex("SAR")->flags & CVmIndex::WholeSeries);

    std::mt19937 rng(17);
    std::vector<BarRecord> bars;
    int64_t price = 20000;
    for (int i = 0; i < 600; ++i) {
        price = std::max<int64_t>(1000, price + int64_t(rng() % 301) - 150);
        BarRecord b{};
        b.open = uint32_t(price + int64_t(rng() % 101) - 50);
        b.close = uint32_t(price);
        b.high = std::max(b.open, b.close) + uint32_t(rng() % 80) + 1;
        b.low = std::min(b.open, b.close) - uint32_t(rng() % 80) - 1;
        b.volume = float(1000 + rng() % 5000);
        b.amount = b.volume * 20;
        bars.push_back(b);
    }
    FormulaInstrument instrument;
    instrument.priceDivisor = 100;
    for (uint32_t n = 0; CVmIndex* source = library.IndexAt(n); ++n) {
        CVmIndex copy;
        ASSERT_TRUE(library.CopyIndex(source->name, &copy)) << source->name;
        copy.Calculate(0, 0, 0, &instrument, bars.data(), uint32_t(bars.size()), 0, 0);
        EXPECT_EQ(copy.computedCount, bars.size()) << source->name;
        for (CVmIndexVariable* v = copy.variables; v; v = v->next) {
            if (v->IsNumericStyle()) {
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
    EXPECT_FALSE(indexlib::ReadSource("x.txt", "INDICATOR: A\n", library, err));
    EXPECT_EQ(err.line, 1);
    EXPECT_FALSE(indexlib::ReadSource("x.txt", "GROUP: G\nINDICATOR: A\nPARAM: N 50 1 10\n", library, err));
    EXPECT_EQ(err.line, 3);
}

}  // namespace
