/*
 * Edits a detached copy of the user blocks and later merges it back into the live group. The
 * constructor sorts the group's blocks into editable drafts, a list of originals, and the names
 * and number of blocks that cannot be edited. Add and Replace pass names through CheckName, which
 * also compares them with those fixed names. Apply works by difference: an original whose id no
 * draft carries is deleted, a draft matched to its block is updated, and the remaining drafts
 * become new blocks.
 */
#include "market/block_edits.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/string_helpers.h"
#include "platform/gbk.h"

namespace {

bool IsUserKind(const TBlockGroupRecord& g) { return g.kind == TBlockGroup::kKindUser; }

// The class byte is not compared, so a difference in class alone does not count as a change for
// Apply.
bool SameItems(const TBlock& block, const std::vector<blocks::StockKey>& items)
{
    if (block.items.size() != items.size())
        return false;
    for (size_t i = 0; i < items.size(); ++i)
        if (block.items[i].market != items[i].market || block.items[i].index != items[i].index)
            return false;
    return true;
}

void Fill(TBlock& block, const TBlockDraft& draft)
{
    AnsiToBuffer(draft.nameGbk, block.name, int(sizeof block.name));
    block.items.clear();
    const size_t n = std::min(draft.items.size(), size_t(TBlockGroup::kMaxItems));
    block.items.reserve(n);
    // Positions are renumbered from 0 in draft order, so reordering the draft is enough to reorder
    // the block.
    for (size_t i = 0; i < n; ++i)
        block.items.push_back({draft.items[i].market, draft.items[i].cls, draft.items[i].index, uint16_t(i)});
}

// The user block the copy was taken from: still at its slot, else (the tables were reloaded)
// the user block of that name.
TBlock* FindOriginal(TBlockGroup& group, int id, const std::string& name)
{
    // An id is only a slot number, and a reload hands slots out again from the lowest. The id is
    // therefore trusted only while the block there is a user block with the remembered name.
    TBlock* b = group.FindBlockById(id);
    if (b && b->kind == TBlockGroup::kKindUser && name == b->name)
        return b;
    b = group.FindBlockByName(name);
    return b && b->kind == TBlockGroup::kKindUser ? b : nullptr;
}

}  // namespace

std::vector<blocks::StockKey> BlockKeys(const TBlock& block)
{
    std::vector<blocks::StockKey> keys;
    keys.reserve(block.items.size());
    for (const TBlockItem& it : block.items)
        keys.push_back({it.market, it.cls, it.index});
    return keys;
}

TBlockEdits::TBlockEdits(const TBlockGroup& group)
{
    for (const TBlockGroupRecord& g : group.Groups()) {
        for (int16_t id : g.blockIds) {
            const TBlock* b = group.FindBlockById(id);
            if (!b)
                continue;
            const std::string name(b->name, strnlen(b->name, sizeof b->name));
            if (!IsUserKind(g) || b->kind != TBlockGroup::kKindUser) {
                m_otherNames.push_back(name);
                ++m_otherBlocks;
                continue;
            }
            // Both lists start with the same ids. Remove shortens only m_drafts, and that
            // difference tells Apply what to delete.
            m_originals.push_back({b->id, name});
            m_drafts.push_back({b->id, name, name, BlockKeys(*b)});
        }
    }
}

int TBlockEdits::IndexOfId(int id) const
{
    for (size_t i = 0; i < m_drafts.size(); ++i)
        if (m_drafts[i].id == id)
            return int(i);
    return -1;
}

// With 500 other blocks and 11 drafts the sum is 511 and one more fits; at 512 none does.
bool TBlockEdits::CanAddBlock() const { return m_otherBlocks + Count() < TBlockGroup::kMaxBlocks; }

bool TBlockEdits::NameUsedElsewhere(std::string_view nameGbk, int draftIndex) const
{
    if (std::find(m_otherNames.begin(), m_otherNames.end(), nameGbk) != m_otherNames.end())
        return true;
    // An index of -1 matches no draft, so a new block's name is compared with every draft.
    for (size_t i = 0; i < m_drafts.size(); ++i)
        if (int(i) != draftIndex && m_drafts[i].nameGbk == nameGbk)
            return true;
    return false;
}

std::string TBlockEdits::NewName() const
{
    const std::string prefix = Utf8ToGbk("板块");
    // Gaps are filled first: with 01 and 03 in use the result ends in 02. From 100 on the number
    // simply grows to three digits.
    for (int n = 1;; ++n) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%02d", n);
        std::string name = prefix + digits;
        if (!NameUsedElsewhere(name, -1))
            return name;
    }
}

EBlockNameError TBlockEdits::CheckName(std::string_view nameGbk, int draftIndex) const
{
    if (nameGbk.empty())
        return EBlockNameError::Empty;
    // blocks.ini holds the name as "[name]": the reader cuts at the first ']' byte (a GBK
    // trail byte too), trims blanks and control bytes, and skips "FileInfo".
    if (nameGbk.size() > size_t(kMaxNameBytes))
        return EBlockNameError::BadCharacter;
    for (size_t i = 0; i < nameGbk.size(); ++i) {
        const auto u = static_cast<unsigned char>(nameGbk[i]);
        // A lead byte at the very end gets t = 0, which the range test refuses as half a
        // character.
        if (IsGbkLeadByte(u)) {
            // A double-byte character: a trail byte 0x40-0xFE (not 0x7F) must follow.
            const auto t = i + 1 < nameGbk.size() ? static_cast<unsigned char>(nameGbk[i + 1]) : 0;
            if (t < 0x40 || t == 0x7F || t == 0xFF || t == '[' || t == ']')
                return EBlockNameError::BadCharacter;
            // Steps over the trail byte, which would otherwise be tested as a single byte and
            // refused from 0x7F up.
            ++i;
        } else if (u < 0x20 || u >= 0x7F || u == '[' || u == ']') {
            return EBlockNameError::BadCharacter;
        }
    }
    if (nameGbk.front() == ' ' || nameGbk.back() == ' ')
        return EBlockNameError::BadCharacter;
    // Case is ignored because LoadFile skips that section name in any case; a block saved as
    // "fileinfo" would be gone after the next load.
    if (GbkCompareNoCase(nameGbk, "FileInfo") == 0)
        return EBlockNameError::Reserved;
    if (NameUsedElsewhere(nameGbk, draftIndex))
        return EBlockNameError::Taken;
    return EBlockNameError::None;
}

bool TBlockEdits::Add(TBlockDraft draft)
{
    if (!CanAddBlock() || CheckName(draft.nameGbk, -1) != EBlockNameError::None)
        return false;
    // A draft copied from an existing block must lose its link to it, or Apply would match two
    // drafts to one block.
    draft.id = -1;
    draft.originalName.clear();
    if (draft.items.size() > size_t(TBlockGroup::kMaxItems))
        draft.items.resize(size_t(TBlockGroup::kMaxItems));
    m_drafts.push_back(std::move(draft));
    return true;
}

bool TBlockEdits::Replace(int index, TBlockDraft draft)
{
    // Passing the draft's own index lets it keep its present name without being reported as Taken.
    if (index < 0 || index >= Count() || CheckName(draft.nameGbk, index) != EBlockNameError::None)
        return false;
    TBlockDraft& d = m_drafts[size_t(index)];
    d.nameGbk = std::move(draft.nameGbk);
    d.items = std::move(draft.items);
    if (d.items.size() > size_t(TBlockGroup::kMaxItems))
        d.items.resize(size_t(TBlockGroup::kMaxItems));
    return true;
}

void TBlockEdits::Remove(int index)
{
    if (index >= 0 && index < Count())
        m_drafts.erase(m_drafts.begin() + index);
}

TBlockEdits::Result TBlockEdits::Apply(TBlockGroup& group) const
{
    Result r;
    r.ids.assign(m_drafts.size(), -1);
    bool touched = false;

    // 1. The user blocks no draft keeps.
    for (const Original& o : m_originals) {
        if (IndexOfId(o.id) >= 0)
            continue;
        if (TBlock* b = FindOriginal(group, o.id, o.name)) {
            // The id is read first because DeleteBlock frees the block.
            const int id = b->id;
            if (group.DeleteBlock(int16_t(id))) {
                r.removedIds.push_back(id);
                touched = true;
            }
        }
    }
    // 2. The kept ones, renamed or refilled.
    std::vector<size_t> fresh;
    for (size_t i = 0; i < m_drafts.size(); ++i) {
        const TBlockDraft& d = m_drafts[i];
        TBlock* b = d.id >= 0 ? FindOriginal(group, d.id, d.originalName) : nullptr;
        if (!b) {
            // Creation waits until the loop ends, so that a new block cannot be found by name
            // while later drafts are still being matched to their old blocks.
            fresh.push_back(i);
            continue;
        }
        r.ids[i] = b->id;
        if (d.nameGbk != b->name || !SameItems(*b, d.items)) {
            Fill(*b, d);
            r.changedIds.push_back(b->id);
            touched = true;
        }
    }
    // 3. The new ones.
    for (size_t i : fresh) {
        // NewBlock takes the lowest free slot, possibly one freed in step 1. If block 7 was
        // deleted and 7 is the lowest free slot, 7 appears in both removedIds and changedIds.
        TBlock* b = group.NewBlock();
        if (!b) {
            r.failed = true;  // 512 blocks
            continue;
        }
        Fill(*b, m_drafts[i]);
        r.ids[i] = b->id;
        r.changedIds.push_back(b->id);
        touched = true;
    }
    if (touched) {
        // Runs even if some block could not be created, so the changes that succeeded are still
        // written while failed stays true.
        r.saved = group.Save();
        r.failed = r.failed || !r.saved;
    }
    return r;
}
