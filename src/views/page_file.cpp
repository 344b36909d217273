/*
 * Converts page files between bytes and a tree of page nodes. Reading checks the header first,
 * then follows the stored offsets from the top node, bringing the leaf records of older versions
 * to the current layout on the way. Writing uses version 12 only and emits each node before its
 * children, filling in their offsets afterwards. Instruments and blocks are also stored as text,
 * and on reading those texts are looked up again to rebuild keys and ids. Damage in any node
 * rejects the whole page, so callers get a complete tree or none.
 */
#include "views/page_file.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "core/string_helpers.h"
#include "market/block_group.h"

static_assert(std::endian::native == std::endian::little, "page records are stored little-endian");

namespace views {
namespace {

// The stored sizes of the two records that follow a leaf node, by file version. The reader uses
// them for its bounds check and to find the second record.
struct VersionSizes {
    int version;
    size_t attr;
    size_t data;
};
// This table also decides which versions can be read: a number not listed, such as 6, is refused
// by PageMagicVersion.
constexpr VersionSizes kSizes[] = {
    {5, 268, 3752}, {7, 524, 3776}, {8, 532, 3784}, {9, 532, 3784}, {10, 564, 4040}, {11, 1396, 4088}, {12, 1432, 4128},
};

const VersionSizes* SizesOf(int version)
{
    for (const VersionSizes& s : kSizes)
        if (s.version == version)
            return &s;
    return nullptr;
}

uint32_t U32(const uint8_t* p)
{
    // Copied bytewise because a record may start at any address inside the file's bytes.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

int32_t I32(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void PutU32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

// The 16-byte block names (slots) of a stored record to block ids: those still found, in order.
// The names themselves go to tabNames (a quote table finds the blocks missing now once they exist).
void BlockIdsFromNames(VIEW_ATTR_12& a, const uint8_t* names, int slots, std::vector<std::string>* tabNames)
{
    const TBlockGroup* blocks = BlockGroup();
    int n = 0;
    int16_t ids[64] = {};
    // A stored count outside 1..slots is not believed, and then every slot is searched. Empty
    // names are skipped in either case.
    const int used = a.blockCount >= 1 && a.blockCount <= uint32_t(slots) ? int(a.blockCount) : slots;
    for (int i = 0; i < used; ++i) {
        const char* name = reinterpret_cast<const char*>(names + 16 * i);
        const std::string text(name, strnlen(name, 16));
        if (text.empty())
            continue;
        if (tabNames)
            tabNames->push_back(text);
        if (const TBlock* b = blocks ? blocks->FindBlockByName(text) : nullptr)
            ids[n++] = b->id;
    }
    std::memset(a.blockIds, 0, sizeof a.blockIds);
    if (n == 0) {
        // When no block is found the ids are all zero and the count is 1, not 0.
        a.blockCount = 1;
        return;
    }
    std::memcpy(a.blockIds, ids, sizeof(int16_t) * size_t(n));
    a.blockCount = uint32_t(n);
}

// VIEW_ATTR_5 / VIEW_ATTR_10 fields moved to their VIEW_ATTR_11 offsets.
void ConvertOldAttr(const uint8_t* p, bool hasWords, VIEW_ATTR_12& a)
{
    // Clears the first 340 bytes only; the fields behind them are filled by ReadAttr or keep their
    // constructed values.
    auto* raw = reinterpret_cast<uint8_t*>(&a);
    std::memset(raw, 0, 340);
    std::memcpy(raw, p, 92);  // kind, key, columns, state, mode, codes, block count and id
    // The old record holds sixteen 32-bit ids, which are narrowed to 16 bits here.
    for (int i = 0; i < 16; ++i)
        a.blockIds[i] = int16_t(I32(p + 92 + 4 * i));
    a.indicatorCount = U32(p + 160);
    std::memcpy(a.indicatorNames, p + 164, 96);
    a.periodCode = uint8_t(U32(p + 260));
    a.viewFlags = U32(p + 264);
    a.reserved220 = 0;
    // Versions 8 to 10 store these two words. Earlier versions lack them, and the values then
    // depend on the view kind.
    if (hasWords) {
        a.word332 = I32(p + 268);
        a.word336 = I32(p + 272);
    } else if (a.kind == kViewReport) {
        a.word332 = 1;
        a.word336 = -1;
    } else {
        a.word336 = 1;
    }
    if (a.blockCount > 16)
        a.blockCount = 16;
}

// Brings one stored attribute record to the current layout and then repairs it with what exists
// now. The fixed part comes first because the later steps depend on its kind and block count.
void ReadAttr(const uint8_t* p, int version, VIEW_ATTR_12& a, std::vector<std::string>* tabNames)
{
    const uint8_t* names = nullptr;
    const uint8_t* text = nullptr;
    int slots = 0;
    switch (version) {
    case 5:
        ConvertOldAttr(p, false, a);
        break;
    case 7:
        ConvertOldAttr(p, false, a);
        names = p + 268;
        // The block names close the older records: 268 + 16 * 16 = 524 bytes for version 7, and
        // 276 + 256 = 532 for versions 8 and 9. Version 10 adds a 32-byte instrument text, which
        // gives 564.
        slots = 16;
        break;
    case 8:
    case 9:
    case 10:
        ConvertOldAttr(p, true, a);
        names = p + 276;
        slots = 16;
        if (version == 10)
            text = p + 532;
        break;
    case 11:
        std::memcpy(static_cast<void*>(&a), p, 340);
        names = p + 340;
        text = p + 1364;
        slots = 64;
        break;
    default:
        // The fixed part is 36 bytes longer than in version 11, so the names end at 376 + 64 * 16
        // = 1400 and the text at 1432.
        std::memcpy(static_cast<void*>(&a), p, 376);
        names = p + 376;
        text = p + 1400;
        slots = 64;
        break;
    }
    // Versions before 12 do not store these two fields, so they come from the current settings.
    if (version < 12)
        ReadDefui(a.detailItems, a.property);
    if (a.kind == kViewReport && names)
        BlockIdsFromNames(a, names, slots, tabNames);
    // The id array has 64 entries, so a larger count from the file must not get past this point.
    if (a.blockCount > 64)
        a.blockCount = 64;
    for (auto& n : a.indicatorNames)
        n[15] = 0;
    if (text) {
        const char* t = reinterpret_cast<const char*>(text);
        STKPTR key;
        // A text that parses replaces the stored key; otherwise the key from the fixed part stays
        // and has to pass the check below.
        if (ParseStockText(std::string_view(t, strnlen(t, 32)), key))
            a.SetKey(key);
    }
    // A key whose instrument does not exist is replaced by all zeros.
    if (!InstrumentExists(a.keyMarket, a.keyIndex))
        a.SetKeyBytes(0, 0, 0);
    if (a.kind == kViewTrend || a.kind == kViewKLine || a.kind == kViewF10)
        std::memset(a.blockIds, 0, sizeof a.blockIds);  // also clears the hand-over area
}

// MVCDATA_10 (4040 bytes) to the first 4088 bytes of MVCDATA_12.
void ConvertData10(const uint8_t* o, MVCDATA_12& d)
{
    // Stops at 4088, so the last 40 bytes are left for the caller to fill.
    auto* raw = reinterpret_cast<uint8_t*>(&d);
    std::memset(raw, 0, 4088);
    d.blockCount = U32(o + 0);
    d.blockId = U32(o + 4);
    for (int i = 0; i < 16; ++i)
        d.blockIds[i] = int16_t(I32(o + 8 + 4 * i));
    std::memcpy(raw + 136, o + 72, 76);     // columns, state, mode, codes
    std::memcpy(raw + 212, o + 148, 232);   // trend and chart windows, names, overlay names
    std::memcpy(raw + 444, o + 380, 36);    // overlaid keys, option word
    std::memcpy(raw + 480, o + 416, 3328);  // reference lines, parameters, overlay parameters
    std::memcpy(raw + 3808, o + 3744, 4);   // flags A, B, linked, info panel
    std::memcpy(raw + 3812, o + 3752, 20);  // layout values
    std::memcpy(raw + 3832, o + 3784, 256); // overlay texts
}

// Brings one stored layout record to the current form. After it, the overlay keys have been
// rebuilt from the texts, so they match the instruments known now.
void ReadData(const uint8_t* p, int version, MVCDATA_12& d)
{
    auto* raw = reinterpret_cast<uint8_t*>(&d);
    const VersionSizes* s = SizesOf(version);
    if (version <= 10) {
        // Shorter old records are copied into a zeroed buffer of version 10 size, so the fields
        // they lack read as zero and one conversion serves them all.
        uint8_t old[4040] = {};
        std::memcpy(old, p, s->data);
        // Versions before 10 have no overlay texts: their records end at or before 3784, where the
        // texts begin. The texts are made from the keys, whereas version 10 stores them and the
        // keys follow from them.
        if (version < 10)
            OverlayTextsFromKeys(old, 380, 3784);
        else
            OverlayKeysFromTexts(old, 380, 3784);
        ConvertData10(old, d);
        ReadDefui(d.detailItems, d.property);
        d.unused = 0;
        if (version < 10)
            d.FillOverlayTexts(false);  // an overlaid instrument that is gone ends the list here too
    } else {
        std::memcpy(raw, p, s->data);
        if (version == 11) {
            ReadDefui(d.detailItems, d.property);
            d.unused = 0;
        }
        d.FillOverlayTexts(false);
    }
    // Texts from the file end inside their fields.
    for (auto& n : d.indicatorNames)
        n[15] = 0;
    for (auto& n : d.overlayNames)
        n[15] = 0;
    for (auto& t : d.overlayTexts)
        t[31] = 0;
}

// Walks the node records of one file body. Offsets count from the start of the body, and nodes
// counts over the whole page, so a Reader is good for a single read.
struct Reader {
    const uint8_t* body;
    size_t length;
    const VersionSizes* sizes;
    int nodes = 0;

    std::unique_ptr<TPageNode> Node(size_t offset, int depth)
    {
        // Depth bounds the recursion and the node count bounds the total work, whatever the
        // offsets in the file say.
        if (depth > kPageMaxDepth || ++nodes > kPageMaxNodes)
            return nullptr;
        // The subtraction is done only once offset is known not to exceed length, so it can't wrap
        // below zero.
        if (offset > length || length - offset < size_t(kPageNodeSize))
            return nullptr;
        const uint8_t* r = body + offset;
        const uint32_t firstOff = U32(r), secondOff = U32(r + 4), leaf = U32(r + 8), placement = U32(r + 12);
        float share;
        std::memcpy(&share, r + 16, 4);
        // isfinite is tested as well because a NaN would pass both range comparisons.
        if (placement < 1 || placement > 4 || !std::isfinite(share) || share < 0.0f || share > 1.0f)
            return nullptr;
        auto node = std::make_unique<TPageNode>();
        node->placement = placement;
        node->share = share;
        const size_t end = offset + kPageNodeSize;
        if (leaf == 1) {
            // end is at most length after the check above. A version 12 leaf needs 1432 + 4128 =
            // 5560 bytes here.
            if (length - end < sizes->attr + sizes->data)
                return nullptr;
            node->leaf = true;
            ReadAttr(body + end, sizes->version, node->attr, &node->tabNames);
            ReadData(body + end + sizes->attr, sizes->version, node->data);
            // A report's block list was rebuilt from names in the attributes, so the layout record
            // takes it over and both agree.
            if (node->attr.kind == kViewReport) {
                node->data.blockCount = node->attr.blockCount;
                std::memcpy(node->data.blockIds, node->attr.blockIds, sizeof node->data.blockIds);
            }
            return node;
        }
        if (leaf != 0)
            return nullptr;
        // Offset 0 is "no child"; every child lies behind its parent's record, so the offsets
        // only grow and no chain of offsets can loop.
        if ((firstOff == 0 && secondOff == 0) || (firstOff != 0 && firstOff < end) || (secondOff != 0 && secondOff < end))
            return nullptr;
        // A null child here means damage, not absence, and it fails the parent too, up to the top.
        if (firstOff != 0 && !(node->first = Node(firstOff, depth + 1)))
            return nullptr;
        if (secondOff != 0 && !(node->second = Node(secondOff, depth + 1)))
            return nullptr;
        return node;
    }
};

void WriteNode(std::string& out, const TPageNode& n)
{
    // Positions are kept as offsets and not as pointers because appending the children can move
    // the string's storage.
    const size_t at = out.size() - kPageHeaderSize;
    // The two child offsets are placeholders, and 0 stays in place for a missing child.
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, n.leaf ? 1 : 0);
    PutU32(out, n.placement);
    out.append(reinterpret_cast<const char*>(&n.share), 4);
    if (n.leaf) {
        VIEW_ATTR_FILE_VERSION_12 stored;
        BuildStoredViewAttr(&stored, &n.attr);
        // The texts are refreshed on a copy, as the caller's node is const; they must match the
        // keys, since reading rebuilds the keys from them.
        MVCDATA_12 data = n.data;
        data.FillOverlayTexts(true);
        data.unused = 0;
        out.append(reinterpret_cast<const char*>(&stored), sizeof stored);
        out.append(reinterpret_cast<const char*>(&data), sizeof data);
        return;
    }
    // Each child starts where the output ends at that moment. For a split with two leaves the
    // first lies at 20 and the second at 20 + 20 + 5560 = 5600.
    const uint32_t firstAt = uint32_t(out.size() - kPageHeaderSize);
    if (n.first)
        WriteNode(out, *n.first);
    const uint32_t secondAt = uint32_t(out.size() - kPageHeaderSize);
    if (n.second)
        WriteNode(out, *n.second);
    if (n.first)
        std::memcpy(out.data() + kPageHeaderSize + at, &firstAt, 4);
    if (n.second)
        std::memcpy(out.data() + kPageHeaderSize + at + 4, &secondAt, 4);
}

}  // namespace

// Returns the version from the two digits after "vmpage", or 0 if the text is not a magic or the
// version has no entry in kSizes. "vmpage12" gives 1 * 10 + 2 = 12.
int PageMagicVersion(const char magic[8])
{
    if (std::memcmp(magic, "vmpage", 6) != 0)
        return 0;
    const int v = (magic[6] - '0') * 10 + (magic[7] - '0');
    if (magic[6] < '0' || magic[6] > '9' || magic[7] < '0' || magic[7] > '9')
        return 0;
    return SizesOf(v) ? v : 0;
}

PageReadResult CheckPageBytes(std::string_view bytes)
{
    // A bare header without a body is too short as well. This check comes first because the magic
    // and the length are read without further tests.
    if (bytes.size() <= size_t(kPageHeaderSize))
        return PageReadResult::TooShort;
    if (!PageMagicVersion(bytes.data()))
        return PageReadResult::BadMagic;
    const uint32_t length = U32(reinterpret_cast<const uint8_t*>(bytes.data()) + 72);
    // The sum is formed in 64 bits so that a huge stored length can't wrap around and match. The
    // size must fit exactly, so trailing bytes are refused too.
    if (uint64_t(length) + kPageHeaderSize != bytes.size())
        return PageReadResult::BadLength;
    return PageReadResult::Ok;
}

PageReadResult ReadPage(std::string_view bytes, TPageContent& out)
{
    // An old tree is dropped first, so out.top is set only when the result is Ok.
    out.top.reset();
    const PageReadResult check = CheckPageBytes(bytes);
    if (check != PageReadResult::Ok)
        return check;
    out.version = PageMagicVersion(bytes.data());
    std::memcpy(out.name, bytes.data() + 8, 64);
    out.name[63] = 0;
    Reader r{reinterpret_cast<const uint8_t*>(bytes.data()) + kPageHeaderSize, bytes.size() - kPageHeaderSize,
             SizesOf(out.version)};
    // The top node always lies at offset 0, which is why 0 can stand for a missing child
    // elsewhere.
    out.top = r.Node(0, 0);
    return out.top ? PageReadResult::Ok : PageReadResult::Damaged;
}

// name must point to 64 readable bytes, since the whole field is copied, zeros included.
std::string WritePage(const char name[64], const TPageNode& top)
{
    std::string out("vmpage12", 8);
    out.append(name, 64);
    // Reserves the length field at 72, behind 8 bytes of magic and 64 of name. It is filled in
    // below, once the size of the body is known.
    PutU32(out, 0);
    WriteNode(out, top);
    const uint32_t length = uint32_t(out.size() - kPageHeaderSize);
    std::memcpy(out.data() + 72, &length, 4);
    return out;
}

}  // namespace views
