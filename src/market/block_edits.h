#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "market/block_group.h"

// The block editor's working copy of the user blocks. The dialogs change the copy only;
// Apply carries the changes into TBlockGroup and saves blocks.ini once, so a cancelled
// dialog leaves the tables and the file as they were.

// One user block as the editor holds it.
struct TBlockDraft {
    int id = -1;               // the block's slot; -1 for a block not created yet
    std::string originalName;  // the name it had when the copy was taken (GBK)
    std::string nameGbk;
    std::vector<blocks::StockKey> items;
};

enum class EBlockNameError {
    None,
    Empty,
    BadCharacter,  // '[', ']', a control character or one GBK cannot hold
    Reserved,      // "FileInfo"
    Taken,         // another block (of any group) or another draft has it
};

class TBlockEdits {
public:
    // A block name takes at most 15 GBK bytes (16 with its NUL).
    static constexpr int kMaxNameBytes = int(sizeof(TBlock::name)) - 1;

    // Copies the user blocks of the group, in their order.
    explicit TBlockEdits(const TBlockGroup& group);

    const std::vector<TBlockDraft>& Drafts() const { return m_drafts; }
    int Count() const { return int(m_drafts.size()); }
    int IndexOfId(int id) const;

    // Whether one more block fits (512 in all, counting preset and class blocks).
    bool CanAddBlock() const;
    // "板块%02d" with the lowest number no block and no draft uses.
    std::string NewName() const;
    // A draft index or -1 for a new block: the name must not match the other blocks.
    EBlockNameError CheckName(std::string_view nameGbk, int draftIndex) const;

    // Appends a new block (id -1); false when none fits or the name is refused.
    bool Add(TBlockDraft draft);
    // Replaces a draft's name and items (its id stays); false when the name is refused.
    bool Replace(int index, TBlockDraft draft);
    void Remove(int index);

    struct Result {
        bool saved = false;               // blocks.ini written (false: nothing to write, or it failed)
        bool failed = false;              // a change could not be made or the file not written
        std::vector<int> ids;             // the id of each draft after Apply (-1: not created)
        std::vector<int> changedIds;      // renamed, re-filled or created blocks
        std::vector<int> removedIds;      // deleted blocks
    };
    // Makes the group hold the drafts: deletes the user blocks no draft keeps, renames and
    // refills the others, creates the new ones; then saves once. A block that is no longer
    // the one the copy was taken from (the tables were reloaded meanwhile) is not touched:
    // its draft is created as a new block.
    Result Apply(TBlockGroup& group) const;

private:
    bool NameUsedElsewhere(std::string_view nameGbk, int draftIndex) const;

    struct Original {
        int id;
        std::string name;
    };
    std::vector<TBlockDraft> m_drafts;
    std::vector<Original> m_originals;      // the user blocks the copy was taken from
    std::vector<std::string> m_otherNames;  // the names of preset and class blocks
    int m_otherBlocks = 0;                  // preset and class blocks
};

// The draft of a block's items from the block itself (market, class, index in order).
std::vector<blocks::StockKey> BlockKeys(const TBlock& block);
