/*
 * Checks how indicator parameter values are stored per slot in a binary file and loaded back into
 * a chart's copy. The fixture points the global file path at a temporary folder and keeps a
 * library with one indicator. Tests take a copy from that library, save or load through one slot,
 * then read raw bytes by offset, so the on-disk layout is pinned as well as the round trip.
 * Changing the header size, the record size or the slot order means changing the offsets here too.
 */
#include "formula/param_values_file.h"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "formula/vm_index.h"
#include "formula/vm_index_manager.h"
#include "platform/files.h"
#include "test_library_fixture.h"

namespace {

using namespace library_test;

class ParamValues : public ::testing::Test {
protected:
    // The numbers after a parameter's name are its value, lowest and highest, as the clamping test
    // below shows with 2 and 200.
    void SetUp() override
    {
        formula::SetParamValuesFile(dir.File("iparam.dat"));
        auto* g = new CVmIndexGroup("G");
        g->Add(MakeIndex("MACD", "DIF:EMA(C,S)-EMA(C,L);", {Param("S", 12, 2, 200), Param("L", 26, 2, 200)}));
        library.AddGroup(g);
    }
    // The path is global state, so it is emptied to keep later tests off this folder.
    void TearDown() override { formula::SetParamValuesFile({}); }

    // A chart's copy of the library indicator.
    std::unique_ptr<CVmIndex> Copy(const char* name = "MACD")
    {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has
        // to return one.
        auto copy = std::make_unique<CVmIndex>();
        EXPECT_TRUE(library.CopyIndex(name, copy.get()));
        return copy;
    }

    std::string File()
    {
        std::string bytes;
        ReadWholeFile(dir.File("iparam.dat"), 1 << 20, bytes);
        return bytes;
    }

    static double Slot(const std::string& file, size_t record, uint32_t param, uint32_t slot)
    {
        // A record is a 16-byte name followed by 16 doubles per parameter. For record 0, parameter
        // 1, slot 5 the offset is 4 + 16 + 21 * 8 = 188. Nothing checks the bounds, so the file
        // must hold the record. The doubles start at offset 20, which is not a multiple of 8,
        // hence memcpy instead of a cast.
        double v;
        std::memcpy(&v, file.data() + 4 + record * 2064 + 16 + (16 * param + slot) * 8, 8);
        return v;
    }

    TempFolder dir;
    CVmIndexManager library;
};

TEST_F(ParamValues, NoFileLoadsTheLibraryValuesAndSavingCreatesIt)
{
    auto copy = Copy();
    // 99 differs from the library's 12, so the load has to overwrite it to pass.
    copy->params[0].value = 99;
    formula::LoadParamValues(*copy, 3, &library);
    EXPECT_EQ(copy->params[0].value, 12);

    copy->params[0].value = 5;
    formula::SaveParamValues(*copy, 0, &library);
    const std::string file = File();
    ASSERT_EQ(file.size(), 4u + 2064u);
    EXPECT_EQ(file[0], 1);
    EXPECT_STREQ(file.data() + 4, "MACD");
    for (uint32_t j = 0; j < 16; ++j) {
        EXPECT_EQ(Slot(file, 0, 0, j), 5) << "slot 0 saves every slot";
        EXPECT_EQ(Slot(file, 0, 1, j), 26);
    }
}

TEST_F(ParamValues, SlotSavesChangeOnlyTheirSlot)
{
    auto copy = Copy();
    copy->params[1].value = 40;
    formula::SaveParamValues(*copy, 5, &library);  // a new record: library values elsewhere
    std::string file = File();
    EXPECT_EQ(Slot(file, 0, 1, 5), 40);
    EXPECT_EQ(Slot(file, 0, 1, 4), 26);
    // The copy now holds 50, yet slot 5 must keep 40. The unchanged file size shows that the
    // record was found by name and not appended again.
    copy->params[1].value = 50;
    formula::SaveParamValues(*copy, 7, &library);  // the found record: slot 7 only
    file = File();
    ASSERT_EQ(file.size(), 4u + 2064u);
    EXPECT_EQ(Slot(file, 0, 1, 5), 40);
    EXPECT_EQ(Slot(file, 0, 1, 7), 50);
    EXPECT_EQ(Slot(file, 0, 1, 6), 26);

    // A fresh copy starts at 26, so 40 and 50 can come from the file alone.
    auto chart = Copy();
    formula::LoadParamValues(*chart, 5, &library);
    EXPECT_EQ(chart->params[1].value, 40);
    formula::LoadParamValues(*chart, 7, &library);
    EXPECT_EQ(chart->params[1].value, 50);
    formula::LoadParamValues(*chart, 16, &library);  // no such slot: unchanged
    EXPECT_EQ(chart->params[1].value, 50);
}

TEST_F(ParamValues, StoredValuesAreClampedOrDefaultedAndNamesIgnoreCase)
{
    auto copy = Copy();
    // Saved under a lower-case name and loaded below as "MACD".
    std::snprintf(copy->name, sizeof(copy->name), "macd");
    formula::SaveParamValues(*copy, 0, &library);
    std::string file = File();
    // Planted straight into the file: parameter 0 gets 1e9 in slot 2 and -5 in slot 3, parameter 1
    // gets NaN in slot 2. NaN compares false with both bounds, so a clamp made of comparisons
    // would let it through.
    const double big = 1e9, nan = NAN, low = -5;
    std::memcpy(file.data() + 4 + 16 + (16 * 0 + 2) * 8, &big, 8);
    std::memcpy(file.data() + 4 + 16 + (16 * 1 + 2) * 8, &nan, 8);
    std::memcpy(file.data() + 4 + 16 + (16 * 0 + 3) * 8, &low, 8);
    ASSERT_TRUE(WriteFileAtomic(dir.File("iparam.dat"), file));

    auto chart = Copy("MACD");
    // 33 differs from the library's 26, which shows that the fallback is the copy's defaultValue
    // and not the library's value.
    chart->params[1].defaultValue = 33;
    formula::LoadParamValues(*chart, 2, &library);
    EXPECT_EQ(chart->params[0].value, 200) << "above max loads as max";
    EXPECT_EQ(chart->params[1].value, 33) << "not a number loads as the default";
    formula::LoadParamValues(*chart, 3, &library);
    EXPECT_EQ(chart->params[0].value, 2) << "below min loads as min";
}

TEST_F(ParamValues, WrongVersionIsDeletedOnLoadAndReplacedOnSave)
{
    // The explicit length 4 keeps the zero bytes, at which a plain C string would end. A wrong
    // version leaves 7 in place, unlike an absent file, which loads the library's values.
    ASSERT_TRUE(WriteFileAtomic(dir.File("iparam.dat"), std::string("\2\0\0\0", 4) + std::string(2064, 'x')));
    auto copy = Copy();
    copy->params[0].value = 7;
    formula::LoadParamValues(*copy, 1, &library);
    EXPECT_EQ(copy->params[0].value, 7) << "values unchanged";
    EXPECT_FALSE(FileExists(dir.File("iparam.dat")));

    ASSERT_TRUE(WriteFileAtomic(dir.File("iparam.dat"), std::string("\2\0\0\0", 4)));
    formula::SaveParamValues(*copy, 0, &library);
    EXPECT_EQ(File().size(), 4u + 2064u);
    EXPECT_EQ(File()[0], 1);
}

TEST_F(ParamValues, PartialRecordAtTheEndIsDroppedOnSave)
{
    auto* g = library.FindGroup("G");
    g->Add(MakeIndex("KDJ", "K:SMA(C,N,1);", {Param("N", 9, 1, 100)}));
    auto macd = Copy();
    formula::SaveParamValues(*macd, 0, &library);
    // The file is now 4 + 2064 + 100 bytes. The next record must start at 2068, over the cut part,
    // or the records after it would be read out of step.
    std::string file = File() + std::string(100, 'z');  // a cut record
    ASSERT_TRUE(WriteFileAtomic(dir.File("iparam.dat"), file));
    auto kdj = Copy("KDJ");
    kdj->params[0].value = 14;
    formula::SaveParamValues(*kdj, 0, &library);
    file = File();
    ASSERT_EQ(file.size(), 4u + 2 * 2064u);
    EXPECT_STREQ(file.data() + 4 + 2064, "KDJ");
    // Slot 9 holds 14 because a save through slot 0 fills the whole row of a parameter.
    EXPECT_EQ(Slot(file, 1, 0, 9), 14);
}

}  // namespace
