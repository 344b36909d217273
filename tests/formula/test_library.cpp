/*
 * Checks how a library of indicator groups is saved, loaded, merged and searched. A library lives
 * in two enciphered files, one for indicators flagged as system and one for the others, and Load
 * joins them again. Some tests go through Save and Load in a temporary folder; others use
 * WritePlain and ReadPlain, which work on the deciphered text, so that bytes can be cut or altered
 * at known offsets. Most build one manager and read its output into another. A Boxes object has to
 * exist before a call that may report a fault, since it records only while alive.
 */
#include "formula/vm_index_manager.h"

#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/des_enc.h"
#include "formula/vm_index.h"
#include "platform/files.h"
#include "test_library_fixture.h"

namespace {

using namespace library_test;

// Compared in full, so the trailing spaces count.
const char kWarning[] = "部分技术分析指标未能导入，这些指标可能是由较新版本的软件所生成。  ";

// Two groups: "Trend" with MA (system) and MYMA (user), "Other" with VOLX
// (system); a third group "Mine" holding only a user indicator.
void Fill(CVmIndexManager& m)
{
    // Groups and indicators are created with new and handed over: an indicator to its group by
    // Add, a group to the manager by AddGroup. The tests delete none of them.
    auto* trend = new CVmIndexGroup("Trend");
    trend->Add(MakeIndex("MA", "MA1:MA(C,N1);MA2:MA(C,N2);", {Param("N1", 5), Param("N2", 10)}));
    // Flags of 0 make this a user indicator. The lower-case formula lets the round trip show that
    // the stored text is upper-cased.
    trend->Add(MakeIndex("MYMA", "x:ma(c,3);", {}, 0));
    auto* other = new CVmIndexGroup("Other");
    other->Add(MakeIndex("VOLX", "VOL,VOLSTICK;", {}));
    auto* mine = new CVmIndexGroup("Mine");
    mine->Add(MakeIndex("ZZ", "ZIG(3,10);", {}, 0));
    m.AddGroup(trend);
    m.AddGroup(other);
    m.AddGroup(mine);
}

// A null group gives an empty list, the same as a group without indicators, so a test that must
// tell the two apart also checks FindGroup.
std::vector<std::string> Names(const CVmIndexGroup* g)
{
    std::vector<std::string> out;
    for (const CVmIndex* i = g ? g->first : nullptr; i; i = i->next)
        out.push_back(i->name);
    return out;
}

TEST(Library, SaveAndLoadRoundTripThroughTheCipher)
{
    TempFolder dir;
    CVmIndexManager saved;
    saved.SetFiles(dir.File("VmIndexS.dat"), dir.File("vmindexu.dat"));
    Fill(saved);
    Boxes boxes;
    ASSERT_TRUE(saved.Save());
    EXPECT_TRUE(boxes.shown.empty());

    // Enciphered on disk: the plain magic does not show.
    std::string raw;
    ASSERT_TRUE(ReadWholeFile(dir.File("VmIndexS.dat"), 1 << 20, raw));
    EXPECT_EQ(raw.find("VmIndex"), std::string::npos);
    EXPECT_EQ(raw.find("MA(C,N1)"), std::string::npos);

    CVmIndexManager loaded;
    loaded.SetFiles(dir.File("VmIndexS.dat"), dir.File("vmindexu.dat"));
    ASSERT_TRUE(loaded.Load());
    EXPECT_TRUE(boxes.shown.empty());
    // MA comes from the system file and MYMA from the user file; both land in one Trend group with
    // the system indicator first. The lower-case name shows that the lookup ignores case.
    EXPECT_EQ(Names(loaded.FindGroup("trend")), (std::vector<std::string>{"MA", "MYMA"}));
    EXPECT_EQ(Names(loaded.FindGroup("Other")), (std::vector<std::string>{"VOLX"}));
    EXPECT_EQ(Names(loaded.FindGroup("Mine")), (std::vector<std::string>{"ZZ"}));

    const CVmIndex* ma = loaded.FindIndex("ma");
    ASSERT_NE(ma, nullptr);
    EXPECT_STREQ(ma->description, "MA description");
    // Has to stop the test on failure, because the next lines read params[1].
    ASSERT_EQ(ma->paramCount, 2u);
    EXPECT_STREQ(ma->params[1].name, "N2");
    EXPECT_EQ(ma->params[1].value, 10);
    EXPECT_STREQ(ma->formulaText, "MA1:MA(C,N1);MA2:MA(C,N2);");
    EXPECT_STREQ(ma->notes, "usage notes");
    EXPECT_TRUE(ma->flags & CVmIndex::SystemIndicator);
    EXPECT_NE(ma->VariableAt(1), nullptr) << "compiled on load";
    EXPECT_STREQ(loaded.FindIndex("MYMA")->formulaText, "X:MA(C,3);") << "saved upper-cased";
    // Fill passes flags of 0 for ZZ, so this bit does not come from the caller of MakeIndex.
    EXPECT_TRUE(loaded.FindIndex("ZZ")->flags & CVmIndex::WholeSeries);

    // IndexAt counts through the groups in order: MA is 0, MYMA 1, VOLX 2 and ZZ 3, so 4 is the
    // first number past the end and gives null.
    EXPECT_EQ(loaded.IndexAt(0), loaded.FindIndex("MA"));
    EXPECT_EQ(loaded.IndexAt(3), loaded.FindIndex("ZZ"));
    EXPECT_EQ(loaded.IndexAt(4), nullptr);
}

TEST(Library, EachFileHoldsItsIndicatorsAndEveryGroup)
{
    CVmIndexManager m;
    Fill(m);
    int32_t failures = 0;
    CVmIndexManager system, user;
    // WritePlain(true) writes the system indicators and WritePlain(false) the user ones. The group
    // list is the same in both texts, so either file alone can restore the order of the groups.
    ASSERT_TRUE(system.ReadPlain(m.WritePlain(true), false, failures));
    ASSERT_TRUE(user.ReadPlain(m.WritePlain(false), false, failures));
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(Names(system.FindGroup("Trend")), (std::vector<std::string>{"MA"}));
    EXPECT_EQ(Names(system.FindGroup("Mine")), (std::vector<std::string>{}));
    EXPECT_NE(system.FindGroup("Mine"), nullptr) << "a group without system indicators is written";
    EXPECT_EQ(Names(user.FindGroup("Trend")), (std::vector<std::string>{"MYMA"}));
    EXPECT_NE(user.FindGroup("Other"), nullptr);
}

TEST(Library, NoUserFileIsSilentAndKeepsTheSystemIndicators)
{
    TempFolder dir;
    {
        CVmIndexManager m;
        m.SetFiles(dir.File("VmIndexS.dat"), dir.File("vmindexu.dat"));
        Fill(m);
        ASSERT_TRUE(m.Save());
    }
    // Leaves a system file that was saved properly, so the missing user file is the only
    // difference from a normal load.
    std::filesystem::remove(dir.File("vmindexu.dat"));
    Boxes boxes;
    CVmIndexManager m;
    m.SetFiles(dir.File("VmIndexS.dat"), dir.File("vmindexu.dat"));
    // Load returns false although the system indicators are in place afterwards, so a false result
    // does not mean an empty library.
    EXPECT_FALSE(m.Load());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_NE(m.FindIndex("MA"), nullptr);
    EXPECT_NE(m.FindIndex("VOLX"), nullptr);
    EXPECT_EQ(m.FindIndex("MYMA"), nullptr);
}

TEST(Library, UserGroupsMergeByNameNewOnesComeLast)
{
    TempFolder dir;
    CVmIndexManager source;
    auto* sys = new CVmIndexGroup("Other");
    sys->Add(MakeIndex("A1", "C;"));
    auto* sys2 = new CVmIndexGroup("Trend");
    sys2->Add(MakeIndex("A2", "O;"));
    auto* usr = new CVmIndexGroup("OTHER");  // the same group, other letter case
    usr->Add(MakeIndex("U1", "H;", {}, 0));
    auto* usr2 = new CVmIndexGroup("New");
    usr2->Add(MakeIndex("U2", "L;", {}, 0));
    // AddGroup does not merge, so Other and OTHER stay two groups in the source and in the system
    // file. Only the user file's groups are matched by name while loading, and the first match
    // wins: U1 goes to Other and OTHER stays empty.
    source.AddGroup(sys);
    source.AddGroup(sys2);
    source.AddGroup(usr);
    source.AddGroup(usr2);
    source.SetFiles(dir.File("s.dat"), dir.File("u.dat"));
    ASSERT_TRUE(source.Save());

    CVmIndexManager m;
    m.SetFiles(dir.File("s.dat"), dir.File("u.dat"));
    ASSERT_TRUE(m.Load());
    std::vector<std::string> groups;
    for (CVmIndexGroup* g = m.groups; g; g = g->next)
        groups.push_back(g->name);
    // The system file holds all four groups (OTHER and New empty); the user
    // file's OTHER merges into Other, so does its Other.
    EXPECT_EQ(groups, (std::vector<std::string>{"Other", "Trend", "OTHER", "New"}));
    EXPECT_EQ(Names(m.FindGroup("Other")), (std::vector<std::string>{"A1", "U1"}));
    // The count has to grow with a merge too, not just the linked list.
    EXPECT_EQ(m.FindGroup("Other")->count, 2u);
    EXPECT_EQ(Names(m.FindGroup("New")), (std::vector<std::string>{"U2"}));
}

TEST(Library, CutFileKeepsTheWholeRecordsBeforeTheCut)
{
    CVmIndexManager m;
    auto* g = new CVmIndexGroup("G");
    g->Add(MakeIndex("ONE", "C;"));
    g->Add(MakeIndex("TWO", "MA(C,5);"));
    g->Add(MakeIndex("THREE", "O;"));
    m.AddGroup(g);
    const std::string plain = m.WritePlain(true);
    // Every cut inside the third record keeps ONE and TWO; the group is kept.
    const size_t third = plain.find("THREE") - 1;
    // The bound leaves at least two bytes off the end, so the complete text is never among the
    // cuts.
    for (size_t cut = third; cut < plain.size() - 1; cut += 7) {
        CVmIndexManager r;
        int32_t failures = 0;
        // A text that ends early is not a failure of ReadPlain: it returns true with the records
        // that were read whole.
        ASSERT_TRUE(r.ReadPlain(std::string_view(plain).substr(0, cut), false, failures));
        EXPECT_EQ(Names(r.FindGroup("G")), (std::vector<std::string>{"ONE", "TWO"})) << cut;
    }
    // Through the cipher and Load, a cut system file keeps what came before.
    TempFolder dir;
    std::string enc;
    // third + 30 is 29 bytes past the start of the name THREE, still inside the 48 bytes that come
    // before the description length. The shortened text is enciphered as a whole, so it deciphers
    // cleanly and only the record is incomplete.
    CDesEnc(CVmIndexManager::kDefaultLibraryKey).Encrypt(plain.substr(0, third + 30), enc);
    ASSERT_TRUE(WriteFileAtomic(dir.File("s.dat"), enc));
    CVmIndexManager loaded;
    loaded.SetFiles(dir.File("s.dat"), dir.File("u.dat"));
    Boxes boxes;
    EXPECT_FALSE(loaded.Load()) << "no user file";
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Names(loaded.FindGroup("G")), (std::vector<std::string>{"ONE", "TWO"}));
}

// Lengths in a record that claim more than the file holds end the reading.
TEST(Library, LengthsAreBoundedByWhatRemains)
{
    CVmIndexManager m;
    auto* g = new CVmIndexGroup("G");
    g->Add(MakeIndex("ONE", "C;"));
    g->Add(MakeIndex("TWO", "O;"));
    m.AddGroup(g);
    const std::string plain = m.WritePlain(true);
    const size_t two = plain.find("TWO");
    // Offsets count from the first byte of the name. The description length sits at 48; its 4
    // bytes and the 15 characters of "TWO description" put the parameter count at 67.
    for (size_t field : {size_t(48), size_t(48 + 4 + 15)}) {  // description length, parameter count
        std::string bad = plain;
        // Close to the top of 32 bits, so that a bounds check adding a position to it would wrap:
        // 0xFFFFFFF0 plus 16 is 0.
        const uint32_t huge = 0xFFFFFFF0u;
        // Copied bytewise, because the field need not be aligned for a uint32_t.
        std::memcpy(bad.data() + two + field, &huge, 4);
        CVmIndexManager r;
        int32_t failures = 0;
        ASSERT_TRUE(r.ReadPlain(bad, false, failures));
        // ONE was complete before the bad length and stays; TWO is dropped.
        EXPECT_EQ(Names(r.FindGroup("G")), (std::vector<std::string>{"ONE"}));
    }
    // A description beyond 511 bytes keeps 511 and the next record is read.
    auto* longDescription = MakeIndex("LONG", "C;");
    CVmIndexManager big;
    auto* bg = new CVmIndexGroup("G");
    bg->Add(longDescription);
    bg->Add(MakeIndex("NEXT", "C;"));
    big.AddGroup(bg);
    std::string text = big.WritePlain(true);
    // The search skips the name field, where LONG is not followed by a space, and finds the 16
    // characters of the description.
    const size_t at = text.find("LONG description");
    const std::string extra(1500, 'd');
    text.insert(at + 16, extra);
    uint32_t length = 16 + 1500;
    // The length field is the 4 bytes before the description. It has to be raised to 1516 to match
    // the inserted text, or the rest of the record would be read from the wrong place.
    std::memcpy(text.data() + at - 4, &length, 4);
    CVmIndexManager r;
    int32_t failures = 0;
    ASSERT_TRUE(r.ReadPlain(text, false, failures));
    ASSERT_NE(r.FindIndex("LONG"), nullptr);
    EXPECT_EQ(std::strlen(r.FindIndex("LONG")->description), 511u);
    // Finding NEXT shows that the reader moved on by all 1516 stored bytes and not by the 511 it
    // kept.
    EXPECT_NE(r.FindIndex("NEXT"), nullptr);
}

TEST(Library, RecordThatFailsToCompileIsDroppedWithOneWarning)
{
    CVmIndexManager m;
    auto* g = new CVmIndexGroup("G");
    // All four have to compile here, since MakeIndex checks that; the two bad formulas are put
    // into the written text afterwards.
    g->Add(MakeIndex("GOOD1", "C;"));
    g->Add(MakeIndex("BAD1", "C;"));
    g->Add(MakeIndex("BAD2", "O;"));
    g->Add(MakeIndex("GOOD2", "H;"));
    m.AddGroup(g);
    std::string plain = m.WritePlain(true);
    // Formulas the compiler does not know (same lengths as stored).
    for (const char* name : {"BAD1", "BAD2"}) {
        const size_t rec = plain.find(name);
        // Starting 48 bytes after the name skips the name field. The fourth character of the name
        // tells which formula to look for: C; for BAD1 and O; for BAD2.
        const size_t formula = plain.find(name[3] == '1' ? "C;" : "O;", rec + 48);
        plain.replace(formula, 2, "Q(");
    }
    TempFolder dir;
    std::string enc;
    const CDesEnc cipher(CVmIndexManager::kDefaultLibraryKey);
    cipher.Encrypt(plain, enc);
    ASSERT_TRUE(WriteFileAtomic(dir.File("s.dat"), enc));
    // The user file holds group G without indicators. It has to exist, because a missing user file
    // would turn the result of Load to false.
    cipher.Encrypt(m.WritePlain(false), enc);
    ASSERT_TRUE(WriteFileAtomic(dir.File("u.dat"), enc));
    Boxes boxes;
    CVmIndexManager loaded;
    loaded.SetFiles(dir.File("s.dat"), dir.File("u.dat"));
    // Dropped records do not make the load fail; the box is the only sign of them.
    EXPECT_TRUE(loaded.Load());
    EXPECT_EQ(Names(loaded.FindGroup("G")), (std::vector<std::string>{"GOOD1", "GOOD2"}));
    // Two records were dropped, yet one box is shown for the whole load.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, kWarning);
    EXPECT_EQ(boxes.shown[0].second, "提示");
}

TEST(Library, SeventeenParametersKeepSixteen)
{
    CVmIndexManager m;
    auto* index = MakeIndex("P", "C;");
    auto* g = new CVmIndexGroup("G");
    g->Add(index);
    m.AddGroup(g);
    // Fills the list to its limit with P0 to P15. The formula C; uses none of them, so adding them
    // after the compile does no harm.
    for (int i = 0; i < 16; ++i)
        index->AddParam(Param(("P" + std::to_string(i)).c_str(), i));
    ASSERT_EQ(index->paramCount, 16u);
    std::string plain = m.WritePlain(true);
    // Raise the stored count to 17 and insert a 17th record.
    const size_t countAt = plain.find("P description") + 13;
    uint32_t n = 17;
    std::memcpy(plain.data() + countAt, &n, 4);
    // A stored parameter takes 72 bytes and starts with its name, here P16 with zeros after it.
    std::string extra(72, '\0');
    std::memcpy(extra.data(), "P16", 3);
    // Goes in behind the count's 4 bytes and the 16 records of 72 bytes, 1156 bytes past the start
    // of the count.
    plain.insert(countAt + 4 + 16 * 72, extra);
    CVmIndexManager r;
    int32_t failures = 0;
    ASSERT_TRUE(r.ReadPlain(plain, false, failures));
    ASSERT_NE(r.FindIndex("P"), nullptr);
    EXPECT_EQ(r.FindIndex("P")->paramCount, 16u);
    EXPECT_STREQ(r.FindIndex("P")->params[15].name, "P15");
    // The record is found and has no failure, so the 17th parameter was stepped over: left unread,
    // it would have been taken for the formula that follows.
    EXPECT_EQ(failures, 0);
}

TEST(Library, DamagedOrMissingSystemFileIsReportedOnce)
{
    TempFolder dir;
    Boxes boxes;
    CVmIndexManager missing;
    missing.SetFiles(dir.File("none.dat"), dir.File("u.dat"));
    EXPECT_FALSE(missing.Load());
    // One box only: the user file is missing as well, but that is not reported.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].second, "错误");

    std::string enc;
    CDesEnc("some other key").Encrypt("VmIndex\1\0\0\0", enc);
    ASSERT_TRUE(WriteFileAtomic(dir.File("wrongkey.dat"), enc));
    CVmIndexManager wrongKey;
    wrongKey.SetFiles(dir.File("wrongkey.dat"), dir.File("u.dat"));
    EXPECT_FALSE(wrongKey.Load());
    // The same Boxes object collects from every manager in this test, so the number shown grows by
    // one with each failed load.
    EXPECT_EQ(boxes.shown.size(), 2u);

    // The explicit length keeps the zero bytes, at which a plain string literal would end: 7
    // letters and a 4-byte little-endian 2, 11 bytes in all.
    CDesEnc(CVmIndexManager::kDefaultLibraryKey).Encrypt(std::string("VmIndex\2\0\0\0", 11), enc);
    ASSERT_TRUE(WriteFileAtomic(dir.File("version.dat"), enc));
    CVmIndexManager wrongVersion;
    wrongVersion.SetFiles(dir.File("version.dat"), dir.File("u.dat"));
    EXPECT_FALSE(wrongVersion.Load());
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[2].first, "系统指标配置文件出错，请重新安装本软件。  ");
}

TEST(Library, KeyIsASettingAndTheFilesFollowIt)
{
    TempFolder dir;
    CVmIndexManager saved;
    saved.SetFiles(dir.File("s.dat"), dir.File("u.dat"));
    // The key has to be set before Save, which enciphers both files with it.
    saved.SetLibraryKey("another key 16ch");
    Fill(saved);
    ASSERT_TRUE(saved.Save());
    // Takes in the boxes raised by the loads that are expected to fail; they are not counted here.
    Boxes boxes;
    CVmIndexManager defaultKey;
    defaultKey.SetFiles(dir.File("s.dat"), dir.File("u.dat"));
    defaultKey.SetLibraryKey(CVmIndexManager::kDefaultLibraryKey);
    // The fallback works in one direction: a manager with the default key does not read files
    // written with another key.
    EXPECT_FALSE(defaultKey.Load());
    CVmIndexManager sameKey;
    sameKey.SetFiles(dir.File("s.dat"), dir.File("u.dat"));
    sameKey.SetLibraryKey("another key 16ch");
    EXPECT_TRUE(sameKey.Load());

    // Files written with the shipped key (the shipped library) are still
    // read under a changed key; the next save writes them with it.
    CVmIndexManager shipped;
    shipped.SetFiles(dir.File("s2.dat"), dir.File("u2.dat"));
    shipped.SetLibraryKey(CVmIndexManager::kDefaultLibraryKey);
    Fill(shipped);
    ASSERT_TRUE(shipped.Save());
    CVmIndexManager changed;
    changed.SetFiles(dir.File("s2.dat"), dir.File("u2.dat"));
    changed.SetLibraryKey("another key 16ch");
    ASSERT_TRUE(changed.Load());
    EXPECT_NE(changed.FindIndex("MYMA"), nullptr);
    ASSERT_TRUE(changed.Save());
    CVmIndexManager again;
    again.SetFiles(dir.File("s2.dat"), dir.File("u2.dat"));
    again.SetLibraryKey(CVmIndexManager::kDefaultLibraryKey);
    // The save has replaced the files under the changed key, so the default key that opened them
    // before no longer does.
    EXPECT_FALSE(again.Load());
}

TEST(Library, UserFileIsWrittenWhenTheSystemFileCannotBe)
{
    TempFolder dir;
    // A plain file named cfg makes every path below cfg/ impossible to create, so writing the
    // system file has to fail.
    ASSERT_TRUE(WriteFileAtomic(dir.File("cfg"), "a file where the folder should be"));
    CVmIndexManager m;
    m.SetFiles(dir.File("cfg/VmIndexS.dat"), dir.File("vmindexu.dat"));
    Fill(m);
    Boxes boxes;
    // Save reports failure as a whole although one of its two files was written; the first failure
    // does not stop it.
    EXPECT_FALSE(m.Save());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].second, "错误");
    CVmIndexManager user;
    int32_t failures = 0;
    std::string enc, plain;
    ASSERT_TRUE(ReadWholeFile(dir.File("vmindexu.dat"), 1 << 20, enc));
    // The user file is deciphered and parsed directly, because Load would also need the system
    // file that could not be written.
    ASSERT_EQ(CDesEnc(CVmIndexManager::kDefaultLibraryKey).Decrypt(enc, plain), CDesEnc::Result::Ok);
    ASSERT_TRUE(user.ReadPlain(plain, true, failures));
    EXPECT_NE(user.FindIndex("MYMA"), nullptr);
}

TEST(Library, FailedSaveKeepsTheOldFileWhole)
{
    TempFolder dir;
    CVmIndexManager m;
    m.SetFiles(dir.File("s.dat"), dir.File("u.dat"));
    Fill(m);
    ASSERT_TRUE(m.Save());
    std::string before;
    ASSERT_TRUE(ReadWholeFile(dir.File("s.dat"), 1 << 20, before));
    // Changes the library after the first save, so a save that did get through would alter the
    // file and show in the comparison.
    m.FindGroup("Trend")->Add(MakeIndex("NEWS", "C;"));
    Boxes boxes;
    platform_test::FailAtomicWriteStep(1);
    // Must not stop the test on failure: the next line has to run, or the forced write failure
    // would carry over to later tests.
    EXPECT_FALSE(m.Save());
    platform_test::FailAtomicWriteStep(0);
    std::string after;
    ASSERT_TRUE(ReadWholeFile(dir.File("s.dat"), 1 << 20, after));
    EXPECT_EQ(after, before);
    CVmIndexManager loaded;
    loaded.SetFiles(dir.File("s.dat"), dir.File("u.dat"));
    EXPECT_TRUE(loaded.Load());
}

TEST(Library, AsyncSavesRunOnTheSaveThreadAndAreJoined)
{
    TempFolder dir;
    {
        CVmIndexManager m;
        m.SetFiles(dir.File("s.dat"), dir.File("u.dat"));
        Fill(m);
        {
            // The save needs this same lock, so while it is held the file cannot appear, and the
            // check below does not depend on timing.
            EAutoLock dialogOpen(&m.lock);  // a dialog holds the library: the save waits
            EXPECT_TRUE(m.SaveAsync());
            EXPECT_TRUE(m.SaveAsync());  // queued once more
            EXPECT_FALSE(FileExists(dir.File("s.dat")));
        }
        // Has to come after the block that holds the lock. Waiting inside it would never end,
        // since the save could not get the lock.
        m.WaitForSave();
        EXPECT_TRUE(FileExists(dir.File("s.dat")));
        // Left unwaited on purpose, so that leaving the scope meets a save that may still be
        // running.
        EXPECT_TRUE(m.SaveAsync());
    }  // the destructor joins the running save before the groups go
    CVmIndexManager loaded;
    loaded.SetFiles(dir.File("s.dat"), dir.File("u.dat"));
    EXPECT_TRUE(loaded.Load());
}

TEST(Library, LookupsAndCopy)
{
    CVmIndexManager m;
    Fill(m);
    EXPECT_EQ(m.FindIndex("myma"), m.FindIndex("MYMA"));
    EXPECT_EQ(m.FindIndex("nothing"), nullptr);
    EXPECT_EQ(m.FindGroup("nothing"), nullptr);
    CVmIndex copy;
    EXPECT_TRUE(m.CopyIndex("ma", &copy));
    EXPECT_STREQ(copy.name, "MA");
    EXPECT_EQ(copy.paramCount, 2u);
    CVmIndex none;
    EXPECT_FALSE(m.CopyIndex("XYZ", &none));
    // On failure the reason is written into the object that was to receive the copy.
    EXPECT_STREQ(none.errorMessage, "指标未定义");
}

}  // namespace
