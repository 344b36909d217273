/*
 * Checks that page files survive being written and read, and that older or damaged ones are
 * converted or refused. A page is a 76-byte header (8 bytes of magic, 64 of name, the body length
 * at 72) and a body of 20-byte node records, a leaf's being followed by its view and data records.
 * Links to children are offsets from the start of the body, 0 for none. Current pages come from
 * WritePage and older ones are laid out byte by byte; both go through ReadPage. Several tests
 * change the blocks or instruments in between, so the bytes must be built before that change.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "views/page_file.h"
#include "views/views_fixture.h"

namespace {

// Adds nothing to ViewsFixture; it only gives these tests a suite name of their own.
class PageFileTest : public ViewsFixture {};

// Builds a pane without children, owned by the caller. The attributes start from the defaults of
// the kind, so a test sets only the fields it is about.
std::unique_ptr<TPageNode> Leaf(int kind, uint32_t placement, float share)
{
    auto n = std::make_unique<TPageNode>();
    n->leaf = true;
    n->placement = placement;
    n->share = share;
    InitViewAttr(kind, &n->attr);
    n->attr.kind = int16_t(kind);
    return n;
}

// Pads a page name to the fixed 64 bytes of the header. At most 63 characters are copied into the
// zeroed buffer, so a terminating zero always remains. The result is a copy, so a later call does
// not change it.
std::string Name(const char* text)
{
    static char name[64];
    std::memset(name, 0, sizeof name);
    std::strncpy(name, text, 63);
    return std::string(name, 64);
}

// The temporary from Name lives until the end of the full expression, so its data stays valid
// during the WritePage call.
std::string Page(const TPageNode& top, const char* name = "P")
{
    return views::WritePage(Name(name).data(), top);
}

// Header and one leaf node record in front of raw records of an older version.
std::string OldPage(int version, const std::string& view, const std::string& data)
{
    // Eight characters and the terminator: version 5 gives "vmpage05". Only the eight are put in
    // the file.
    char magic[9];
    std::snprintf(magic, sizeof magic, "vmpage%02d", version);
    std::string b(magic, 8);
    b += Name("old");
    // The single node record: both child offsets stay 0, the leaf flag at 8 and the placement at
    // 12 are 1, and the share at 16 is the whole window.
    std::string body(20, '\0');
    PutU32At(body, 8, 1);
    PutU32At(body, 12, 1);
    PutF32At(body, 16, 1.0f);
    body += view + data;
    // Magic and name fill 72 bytes; the resize makes room for the length, which counts the body
    // without the header.
    b.resize(76);
    PutU32At(b, 72, uint32_t(body.size()));
    return b + body;
}

// Neither helper checks a bound or extends the string, so the buffer must already have its full
// size. PutText writes no terminator and relies on the zeros the buffer was filled with.
void Put16(std::string& b, size_t off, uint16_t v) { std::memcpy(b.data() + off, &v, 2); }
void PutText(std::string& b, size_t off, const std::string& gbk) { std::memcpy(b.data() + off, gbk.data(), gbk.size()); }

// Record sizes by version. The view grows by 256 bytes in 7 (16 block names of 16 bytes), by two
// 32-bit words in 8 and by a 32-byte instrument text in 10. Version 11 has 64 names instead of 16.
size_t ViewSize(int v) { return v == 5 ? 268 : v == 7 ? 524 : v <= 9 ? 532 : v == 10 ? 564 : 1396; }
// The data record grows by 256 bytes in version 10, for the texts of 8 overlaid instruments at 32
// bytes each.
size_t DataSize(int v) { return v == 5 ? 3752 : v == 7 ? 3776 : v <= 9 ? 3784 : v == 10 ? 4040 : 4088; }

// A quote table of an older version: key zn0 (v10, v11: a wrong key and the text "大连商品 a0"),
// 3 columns, blocks 100 and 101 named "自选C" and "自选A", 3 indicator windows, period 9, flags 8.
std::string OldView(int v, int16_t kind)
{
    std::string b(ViewSize(v), '\0');
    // Version 11 keeps its block ids as 16-bit values, 64 of them from 92 to 220, where the older
    // ones have 16 ids of 32 bits from 92 to 156. Everything behind the ids therefore moves by 64
    // bytes: the indicator count is at 224 here and at 160 below.
    if (v == 11) {
        // The names start at 340 and take 64 * 16 bytes, which puts the instrument text at 1364.
        Put16(b, 0, uint16_t(kind));
        Put16(b, 4, 0x30);
        PutU32At(b, 8, 3);
        PutU32At(b, 12, 2);
        PutU32At(b, 16, 7);
        b[22] = 6;
        PutU32At(b, 84, 2);
        PutU32At(b, 88, 5);
        Put16(b, 92, 100);
        Put16(b, 94, 101);
        PutU32At(b, 224, 3);
        PutText(b, 228, "MA");
        b[324] = 9;
        PutU32At(b, 328, 8);
        PutU32At(b, 332, 1);
        PutU32At(b, 336, 77);
        PutText(b, 340, Utf8ToGbk("自选C"));
        PutText(b, 356, Utf8ToGbk("自选A"));
        PutText(b, 1364, Utf8ToGbk("大连商品 a0"));
        return b;
    }
    Put16(b, 0, uint16_t(kind));
    // Index 2 is zn0 in market 0. For version 10 the index is deliberately wrong, so that a reader
    // going by the key instead of the text is noticed.
    Put16(b, 4, v == 10 ? 0x30 : 2);
    PutU32At(b, 8, 3);
    PutU32At(b, 12, 2);
    PutU32At(b, 16, 7);
    b[22] = 6;
    PutU32At(b, 84, 2);
    PutU32At(b, 88, 5);
    PutU32At(b, 92, 100);
    PutU32At(b, 96, 101);
    PutU32At(b, 156, 0xDEADBEEF);  // dropped on conversion
    PutU32At(b, 160, 3);
    PutText(b, 164, "MA");
    PutU32At(b, 260, 0x109);  // the period is the low byte
    PutU32At(b, 264, 8);
    // Versions 5 and 7 have no words at 268 and 272. From version 8 on these two words push the
    // names back from 268 to 276.
    size_t names = 268;
    if (v >= 8) {
        PutU32At(b, 268, 1);
        PutU32At(b, 272, 77);
        names = 276;
    }
    // Version 5 stores no names, so its blocks are known by their ids alone.
    if (v >= 7) {
        PutText(b, names, Utf8ToGbk("自选C"));
        PutText(b, names + 16, Utf8ToGbk("自选A"));
    }
    if (v == 10)
        PutText(b, 532, Utf8ToGbk("大连商品 a0"));
    return b;
}

// Layout data of an older version in the MVCDATA_10 arrangement (v11: MVCDATA_11).
std::string OldData(int v)
{
    std::string b(DataSize(v), '\0');
    // Picks the offset for the version being built. Version 11 shifts the fields up to 3747 by 64
    // bytes, but the layout values by only 60 (3752 to 3812) and the texts by 48 (3784 to 3832),
    // so no single shift would do.
    const bool ten = v <= 10;
    auto at = [ten](size_t old10, size_t new12) { return ten ? old10 : new12; };
    PutU32At(b, at(72, 136), 3);
    PutU32At(b, at(152, 216), 3);
    PutText(b, at(156, 220), "MA");
    PutText(b, at(252, 316), "BOLL");
    // Overlaid instrument m0, then the none key.
    const size_t keys = at(380, 444);
    // A key takes 4 bytes, with the market in byte 0 and the index in bytes 2 and 3. The second
    // key is all 0xFF, which ends the list; the first becomes market 1, index 0, that is m0.
    b[keys + 4] = char(255);
    b[keys + 5] = char(255);
    Put16(b, keys + 6, 0xFFFF);
    Put16(b, keys + 2, 0);
    b[keys] = 1;
    PutU32At(b, at(412, 476), 5);
    // 251 is a prime just below 256, so the pattern does not line up with blocks of 256 bytes, and
    // a copy taken from a shifted offset shows up as a mismatch.
    for (size_t i = 0; i < 3328; ++i)
        b[at(416, 480) + i] = char(i % 251);
    b[at(3744, 3808)] = 1;
    b[at(3746, 3810)] = 1;
    b[at(3747, 3811)] = 0;
    // Version 5 ends at 3752, before the layout values, and writing there would run past the
    // buffer. The conversion test expects 0 for that version and 0.25 for the others.
    if (b.size() >= at(3772, 3832))
        PutF32At(b, at(3752, 3812), 0.25f);
    if (v >= 10)
        PutText(b, at(3784, 3832), Utf8ToGbk("大连商品 m0"));
    return b;
}

TEST_F(PageFileTest, OnePaneVersion12PageIs5656BytesWithLength5580)
{
    const std::string b = Page(*Leaf(kViewReport, 1, 1.0f));
    // 76 bytes of header, 20 of node record and 5560 for the view and data records together. The
    // length field leaves out the header: 5656 - 76 = 5580.
    ASSERT_EQ(b.size(), 5656u);
    EXPECT_EQ(b.substr(0, 8), "vmpage12");
    EXPECT_EQ(U32At(b, 72), 5580u);
    // The node record starts at 76: no first child, no second child, then the leaf flag.
    EXPECT_EQ(U32At(b, 76), 0u);
    EXPECT_EQ(U32At(b, 80), 0u);
    EXPECT_EQ(U32At(b, 84), 1u);
    EXPECT_EQ(views::CheckPageBytes(b), PageReadResult::Ok);
}

// Covers two levels of inner nodes and three kinds of view. Shares, attributes and data are
// compared as bytes, so that a rounded float or a field left out cannot pass.
TEST_F(PageFileTest, SavedTreeReadsBackBitExact)
{
    TPageNode top;
    top.first = Leaf(kViewReport, 3, 0.3333333433f);
    top.first->attr.SetKeyBytes(1, 0, 1);
    top.first->attr.blockCount = 2;
    top.first->attr.blockIds[0] = int16_t(BlockId("自选C"));
    top.first->attr.blockIds[1] = int16_t(BlockId("自选A"));
    top.first->attr.word336 = 12;
    top.first->data.blockCount = 2;  // as the host collects it from the record
    top.first->data.blockIds[0] = top.first->attr.blockIds[0];
    top.first->data.blockIds[1] = top.first->attr.blockIds[1];
    top.second = std::make_unique<TPageNode>();
    top.second->placement = 4;
    // One float step above the literal, a value that any rounding on the way would change.
    top.second->share = std::nextafter(0.6666666f, 1.0f);
    top.second->first = Leaf(kViewKLine, 1, 0.123456789f);
    top.second->first->attr.SetKeyBytes(0, 1, 2);
    top.second->first->attr.periodCode = 10;
    MVCDATA_12& d = top.second->first->data;
    // Fills the array bytewise. As 7 is odd, the values repeat only after 256 bytes, so misplaced
    // or swapped parts are likely to differ.
    for (size_t i = 0; i < sizeof d.refLines; ++i)
        reinterpret_cast<uint8_t*>(d.refLines)[i] = uint8_t(i * 7);
    d.overlayKeys[0][0] = 1;  // m0, a0, then the none key
    d.overlayKeys[0][1] = 0;
    d.overlayKeys[0][2] = 0;
    d.overlayKeys[0][3] = 0;
    d.overlayKeys[1][0] = 1;
    d.overlayKeys[1][1] = 0;
    d.overlayKeys[1][2] = 1;
    d.overlayKeys[1][3] = 0;
    std::memset(d.overlayKeys[2], 0xFF, 4);
    d.linked = 1;
    top.second->second = Leaf(kViewTrend, 2, 1.0f - 0.123456789f);
    top.second->second->attr.viewFlags = kViewFlagTickMode;
    top.second->second->attr.SetKeyBytes(0, 0, 0);

    const std::string bytes = Page(top, "Four");
    TPageContent read;
    ASSERT_EQ(views::ReadPage(bytes, read), PageReadResult::Ok);
    EXPECT_EQ(read.version, 12);
    EXPECT_STREQ(read.name, "Four");
    ASSERT_TRUE(read.top && read.top->first && read.top->second && read.top->second->first && read.top->second->second);
    // The top node is not in the list; its children are reached through it. The order must match
    // that of the expected nodes below.
    const TPageNode* nodes[] = {read.top->first.get(), read.top->second.get(), read.top->second->first.get(),
                                read.top->second->second.get()};
    const TPageNode* expect[] = {top.first.get(), top.second.get(), top.second->first.get(), top.second->second.get()};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(std::memcmp(&nodes[i]->share, &expect[i]->share, 4), 0) << i;
        EXPECT_EQ(nodes[i]->placement, expect[i]->placement) << i;
        EXPECT_EQ(nodes[i]->leaf, expect[i]->leaf) << i;
        if (!expect[i]->leaf)
            continue;
        EXPECT_EQ(std::memcmp(&nodes[i]->attr, &expect[i]->attr, sizeof(VIEW_ATTR_12)), 0) << i;
        // The data read back is not quite what was set: the overlay texts are filled in, and a
        // quote table takes its block list from the attributes. The same is done to a copy before
        // comparing.
        MVCDATA_12 want = expect[i]->data;
        want.FillOverlayTexts(true);  // the texts are written from the keys
        if (expect[i]->attr.kind == kViewReport) {
            want.blockCount = expect[i]->attr.blockCount;
            std::memcpy(want.blockIds, expect[i]->attr.blockIds, sizeof want.blockIds);
        }
        EXPECT_EQ(std::memcmp(&nodes[i]->data, &want, sizeof want), 0) << i;
    }
    EXPECT_STREQ(read.top->second->first->data.overlayTexts[1], Utf8ToGbk("大连商品 a0").c_str());
    // Writing what was read gives the same bytes.
    EXPECT_EQ(FirstDifference(views::WritePage(read.name, *read.top), bytes), -1);
}

TEST_F(PageFileTest, QuoteTableKeepsTheBlocksThatStillExistInStoredOrder)
{
    TPageNode top = std::move(*Leaf(kViewReport, 1, 1.0f));
    top.attr.blockCount = 3;
    top.attr.blockIds[0] = int16_t(BlockId("自选C"));
    top.attr.blockIds[1] = int16_t(BlockId("自选B"));
    top.attr.blockIds[2] = int16_t(BlockId("自选A"));
    // Written while all three blocks exist, so the names behind the ids can go into the file. Each
    // case then replaces the blocks and reads the same bytes.
    const std::string bytes = Page(top);

    struct Case {
        std::vector<const char*> blocks;  // the user's blocks when the page is read
        std::vector<const char*> expect;
    };
    const Case cases[] = {
        {{"新的", "自选A", "自选C"}, {"自选C", "自选A"}},  // B deleted, ids moved
        {{"自选A", "自选B2", "自选C"}, {"自选C", "自选A"}},  // B renamed
        {{"别的"}, {}},                                    // none left: one id 0
    };
    for (const Case& c : cases) {
        WriteBlocks(c.blocks);
        TPageContent read;
        ASSERT_EQ(views::ReadPage(bytes, read), PageReadResult::Ok);
        const VIEW_ATTR_12& a = read.top->attr;
        // With no block left the table does not stay empty: it gets a count of 1 and the id 0.
        if (c.expect.empty()) {
            EXPECT_EQ(a.blockCount, 1u);
            EXPECT_EQ(a.blockIds[0], 0);
            continue;
        }
        ASSERT_EQ(a.blockCount, c.expect.size());
        for (size_t i = 0; i < c.expect.size(); ++i) {
            EXPECT_EQ(a.blockIds[i], BlockId(c.expect[i])) << c.expect[i];
            // The data record must carry the same converted ids as the attributes; a stale copy
            // would still hold the old ones.
            EXPECT_EQ(read.top->data.blockIds[i], a.blockIds[i]);
        }
        EXPECT_EQ(read.top->data.blockCount, a.blockCount);
    }
}

TEST_F(PageFileTest, InstrumentsThatNoLongerExistBecomeZeroKeys)
{
    TPageNode top = std::move(*Leaf(kViewKLine, 1, 1.0f));
    top.attr.SetKeyBytes(1, 0, 1);  // a0
    top.data.overlayKeys[0][0] = 0;  // cu0, then zn0 which will be gone
    top.data.overlayKeys[0][1] = 0;
    top.data.overlayKeys[0][2] = 0;
    top.data.overlayKeys[0][3] = 0;
    top.data.overlayKeys[1][0] = 0;
    top.data.overlayKeys[1][1] = 1;
    top.data.overlayKeys[1][2] = 2;
    top.data.overlayKeys[1][3] = 0;
    std::memset(top.data.overlayKeys[2], 0xFF, 4);
    // The page has to be built before the directory shrinks, as the test is about instruments that
    // vanish between saving and reading.
    const std::string bytes = Page(top);
    dir.markets[1].codes.clear();       // DCE lost its instruments
    dir.markets[0].codes.pop_back();   // and SHFE its zn0
    TPageContent read;
    ASSERT_EQ(views::ReadPage(bytes, read), PageReadResult::Ok);
    // The view's own instrument falls back to market 0, index 0, while a lost overlay gets the
    // none key with 255. An overlay of zeros would mean cu0, which is the valid first entry here.
    EXPECT_EQ(read.top->attr.keyMarket, 0);
    EXPECT_EQ(read.top->attr.keyIndex, 0);
    EXPECT_EQ(read.top->data.overlayKeys[0][0], 0);
    EXPECT_EQ(read.top->data.overlayKeys[1][0], 255);  // the list ends at the first that is gone
}

TEST_F(PageFileTest, OlderVersionsConvertToVersion12)
{
    // There is no version 6; FileLevelChecks expects its magic to be refused.
    for (int v : {5, 7, 8, 9, 10, 11}) {
        SCOPED_TRACE("version " + std::to_string(v));
        const std::string bytes = OldPage(v, OldView(v, kViewReport), OldData(v));
        TPageContent read;
        ASSERT_EQ(views::ReadPage(bytes, read), PageReadResult::Ok);
        EXPECT_EQ(read.version, v);
        const VIEW_ATTR_12& a = read.top->attr;
        EXPECT_EQ(a.kind, kViewReport);
        if (v >= 10) {
            EXPECT_EQ(a.keyMarket, 1);  // from the text, not the stored key
            EXPECT_EQ(a.keyIndex, 1);
        } else {
            EXPECT_EQ(a.keyMarket, 0);
            EXPECT_EQ(a.keyIndex, 2);
        }
        EXPECT_EQ(a.columnCount, 3u);
        EXPECT_EQ(a.stateWord, 2);
        EXPECT_EQ(a.displayMode, 7u);
        EXPECT_EQ(a.columns[2], 6);
        // Version 5 has only the numbers, so 100 and 101 come through unchanged. Later versions
        // are matched by name and get the ids the blocks have now.
        if (v == 5) {
            ASSERT_EQ(a.blockCount, 2u);
            EXPECT_EQ(a.blockIds[0], 100);
            EXPECT_EQ(a.blockIds[1], 101);
        } else {
            ASSERT_EQ(a.blockCount, 2u);
            EXPECT_EQ(a.blockIds[0], BlockId("自选C"));
            EXPECT_EQ(a.blockIds[1], BlockId("自选A"));
        }
        EXPECT_EQ(a.blockId, 5u);
        // The word at 156 in versions 5 to 10 must not leak into this field.
        EXPECT_EQ(a.reserved220, 0u);
        EXPECT_EQ(a.indicatorCount, 3u);
        EXPECT_STREQ(a.indicatorNames[0], "MA");
        // From 0x109 in the versions before 11 only the low byte 0x09 is kept.
        EXPECT_EQ(a.periodCode, 9);
        EXPECT_EQ(a.viewFlags, 8u);
        EXPECT_EQ(a.word332, 1);
        // Versions 5 and 7 do not store this word. A quote table then gets -1; the version 5 test
        // below shows that a chart gets 1.
        EXPECT_EQ(a.word336, v <= 7 ? -1 : 77);
        EXPECT_EQ(a.detailItems[0], 31);  // from defui.ini's default
        const MVCDATA_12& d = read.top->data;
        EXPECT_EQ(d.blockCount, a.blockCount);
        EXPECT_EQ(d.blockIds[0], a.blockIds[0]);
        EXPECT_EQ(d.columnCount, 3u);
        EXPECT_EQ(d.chartWindows, 3u);
        EXPECT_STREQ(d.indicatorNames[0], "MA");
        EXPECT_STREQ(d.overlayNames[0], "BOLL");
        EXPECT_EQ(d.overlayKeys[0][0], 1);
        EXPECT_EQ(d.overlayKeys[0][2], 0);
        EXPECT_EQ(d.overlayKeys[1][0], 255);
        EXPECT_STREQ(d.overlayTexts[0], Utf8ToGbk("大连商品 m0").c_str());
        EXPECT_EQ(d.overlayOption, 5u);
        const auto* chart = reinterpret_cast<const uint8_t*>(d.refLines);
        bool same = true;
        for (size_t i = 0; i < 3328; ++i)
            same = same && chart[i] == uint8_t(i % 251);
        EXPECT_TRUE(same) << "reference lines and parameters";
        EXPECT_EQ(d.overlayFlagA, 1);
        EXPECT_EQ(d.linked, 1);
        EXPECT_EQ(d.infoVisible, 0);
        float layout0;
        std::memcpy(&layout0, d.layoutValues[0], 4);
        EXPECT_EQ(layout0, v == 5 ? 0.0f : 0.25f);
        EXPECT_EQ(d.detailItems[0], 31);
        EXPECT_EQ(d.unused, 0u);
    }
}

TEST_F(PageFileTest, OldOverlayListsEndAtAnInstrumentThatIsGone)
{
    // Only versions that store overlays as keys without texts are used, since the list is altered
    // through its keys.
    for (int v : {5, 8}) {
        std::string data = OldData(v);
        // m0, then cu0, then a key of no instrument, then a0.
        const uint8_t keys[] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 1, 0, 1, 0};
        std::memcpy(data.data() + 380, keys, sizeof keys);
        TPageContent read;
        ASSERT_EQ(views::ReadPage(OldPage(v, OldView(v, kViewKLine), data), read), PageReadResult::Ok) << v;
        const MVCDATA_12& d = read.top->data;
        EXPECT_EQ(d.overlayKeys[1][0], 0) << v;
        EXPECT_EQ(d.overlayKeys[2][0], 255) << v;
        EXPECT_STREQ(d.overlayTexts[1], Utf8ToGbk("上海期货 cu0").c_str()) << v;
        EXPECT_STREQ(d.overlayTexts[2], "") << v;
    }
}

TEST_F(PageFileTest, Version5GivesOtherViewsDirectionOne)
{
    TPageContent read;
    ASSERT_EQ(views::ReadPage(OldPage(5, OldView(5, kViewKLine), OldData(5)), read), PageReadResult::Ok);
    EXPECT_EQ(read.top->attr.word336, 1);
    EXPECT_EQ(read.top->attr.blockIds[0], 0);  // charts keep no block ids
}

TEST_F(PageFileTest, FileLevelChecks)
{
    const std::string good = Page(*Leaf(kViewReport, 1, 1.0f));
    struct Case {
        const char* what;
        std::string bytes;
        PageReadResult expect;
    };
    std::string longer = good + "x";
    std::string badMagic = good;
    badMagic.replace(0, 8, "vmpage06");
    std::string header = good.substr(0, 76);
    // A declared length of 0 agrees with the 76 bytes present, so the refusal is for the missing
    // body and not for a wrong length.
    PutU32At(header, 72, 0);
    const Case cases[] = {
        {"empty body", header, PageReadResult::TooShort},
        {"no version 06", badMagic, PageReadResult::BadMagic},
        {"one byte too many", longer, PageReadResult::BadLength},
        {"sound", good, PageReadResult::Ok},
    };
    for (const Case& c : cases) {
        TPageContent read;
        EXPECT_EQ(views::ReadPage(c.bytes, read), c.expect) << c.what;
        // The tree is set only on success; a caller can rely on a null top after each of these
        // failures.
        EXPECT_EQ(read.top != nullptr, c.expect == PageReadResult::Ok) << c.what;
    }
}

TEST_F(PageFileTest, DamagedTreesAreRefused)
{
    TPageNode top;
    top.first = Leaf(kViewReport, 1, 0.5f);
    top.second = Leaf(kViewEmpty, 2, 0.5f);
    const std::string good = Page(top);
    const size_t body = 76;
    // The body length, used to aim offsets at or just before its end.
    const uint32_t length = U32At(good, 72);
    struct Case {
        const char* what;
        size_t offset;  // into the file
        uint32_t value;
        bool asFloat;
        float f;
    };
    // The top node's record is at the start of the body with its child offsets at +0 and +4. The
    // first child follows at +20, so its leaf flag is at 20 + 8, its placement at 20 + 12 and its
    // share at 20 + 16. An offset of length - 10 leaves half a node record; length - 30 leaves
    // room for the record but only 10 bytes behind it.
    const Case cases[] = {
        {"first child points at its parent", body + 0, 0 + 4, false, 0},  // offset 4 lies inside the parent's record
        {"child beyond the body", body + 0, length, false, 0},
        {"child record cut by the body's end", body + 4, length - 10, false, 0},
        {"child leaf records cut", body + 4, length - 30, false, 0},
        {"inner node without children", body + 0, 0, false, 0},
        {"leaf flag 2", body + 20 + 8, 2, false, 0},
        {"placement 7", body + 20 + 12, 7, false, 0},
        {"share above 1", body + 20 + 16, 0, true, 1.5f},
        {"share NaN", body + 20 + 16, 0, true, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        // A table entry holds a single write, but here both child offsets have to be cleared; with
        // only one cleared the node would still have a child.
        if (c.what == std::string("inner node without children")) {
            PutU32At(bad, body + 0, 0);
            PutU32At(bad, body + 4, 0);
        } else if (c.asFloat) {
            PutF32At(bad, c.offset, c.f);
        } else {
            PutU32At(bad, c.offset, c.value);
        }
        TPageContent read;
        EXPECT_EQ(views::ReadPage(bad, read), PageReadResult::Damaged) << c.what;
        EXPECT_EQ(read.top, nullptr) << c.what;
    }
    // A child that names itself, and a chain that loops back to an earlier node.
    std::string self = good;
    // The flag must be cleared too, as the child offsets matter only on an inner node. The offset
    // 20 is the child's own place in the body, so following it would never end.
    PutU32At(self, body + 20 + 8, 0);   // the first child becomes an inner node...
    PutU32At(self, body + 20 + 0, 20);  // ...whose first child is itself
    TPageContent read;
    EXPECT_EQ(views::ReadPage(self, read), PageReadResult::Damaged);
}

TEST_F(PageFileTest, DeepOrExplodingTreesAreRefused)
{
    // 40 nested inner nodes, one leaf at the bottom.
    auto deep = std::make_unique<TPageNode>();
    // Walks down while building, so that each new node hangs below the last; after the loop it
    // points at the innermost one.
    TPageNode* n = deep.get();
    for (int i = 0; i < 40; ++i) {
        n->first = std::make_unique<TPageNode>();
        n->first->placement = 3;
        n->first->share = 0.5f;
        n = n->first.get();
    }
    n->leaf = true;
    TPageContent read;
    EXPECT_EQ(views::ReadPage(Page(*deep), read), PageReadResult::Damaged);

    // 20 inner records whose two children are both the next record: 2^20 paths over 20 records.
    std::string body;
    for (uint32_t i = 0; i < 20; ++i) {
        std::string rec(20, '\0');
        // Record i lies at 20 * i, so both links lead to the next one. The last, i = 19, points at
        // 400, where the leaf is appended.
        PutU32At(rec, 0, 20 * (i + 1));
        PutU32At(rec, 4, 20 * (i + 1));
        PutU32At(rec, 12, i % 2 ? 1 : 2);
        PutF32At(rec, 16, 0.5f);
        body += rec;
    }
    // The page without its 76-byte header is a complete leaf: node, view and data. Its own child
    // offsets are 0, so it can be moved to 400 unchanged.
    const std::string leaf = Page(*Leaf(kViewEmpty, 1, 0.5f)).substr(76);
    body += leaf;
    std::string file = "vmpage12" + Name("x");
    file.resize(76);
    PutU32At(file, 72, uint32_t(body.size()));
    EXPECT_EQ(views::ReadPage(file + body, read), PageReadResult::Damaged);
}

}  // namespace

namespace {

TEST_F(PageFileTest, ShippedDefaultPageIsAQuoteTableOverTwoLinkedCharts)
{
    // The build tree: VEMO_BINARY_DIR, else the folder above the test program (build/tests/).
    const char* env = std::getenv("VEMO_BINARY_DIR");
    // A variable that is set but empty counts as not set.
    const std::string bin = env && *env ? std::string(env) + "/" : ProgramFolder() + "../";
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(bin + "CFG/Default.ppg", kPageMaxFileBytes, bytes)) << bin;
    // Its quote table names the shipped SysBlocks markets: whatever ids their blocks get here,
    // the table opens on them.
    WriteBlocks({"自选A", "stka", "futx"});
    // Must come before ReadPage, which looks the names up. The blocks are listed with stka before
    // futx, while the page expects futx first, so the checks below also show that the stored order
    // wins.
    TPageContent page;
    ASSERT_EQ(views::ReadPage(bytes, page), PageReadResult::Ok);
    EXPECT_EQ(page.version, 12);
    EXPECT_EQ(std::string(page.name), Utf8ToGbk("默认页面"));
    ASSERT_TRUE(page.top->first && page.top->second && page.top->second->first && page.top->second->second);
    EXPECT_EQ(page.top->first->attr.kind, kViewReport);
    EXPECT_EQ(page.top->first->placement, 3u);
    EXPECT_EQ(page.top->first->attr.columnCount, 16u);
    ASSERT_EQ(page.top->first->attr.blockCount, 2u);
    EXPECT_EQ(page.top->first->attr.blockIds[0], BlockId("futx"));
    EXPECT_EQ(page.top->first->attr.blockIds[1], BlockId("stka"));
    EXPECT_EQ(page.top->second->first->attr.kind, kViewTrend);
    EXPECT_EQ(page.top->second->second->attr.kind, kViewKLine);
    EXPECT_EQ(page.top->second->first->data.linked, 1);
    EXPECT_EQ(page.top->second->second->data.linked, 1);
    EXPECT_EQ(page.top->second->second->attr.periodCode, 8);
}

}  // namespace
