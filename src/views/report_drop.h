#pragma once

#include <string>
#include <string_view>

#include "market/block_group.h"

class QMimeData;

// Dragging instruments between quote tables. The drag carries "market name,code" (GBK, at most
// 63 bytes) as a private type beside text/plain (UTF-8); the drop hands the two names to the
// table inside its posted message, never through a file.
namespace report_drop {

constexpr size_t kMaxDragBytes = 63;
extern const char kMimeType[];

// "%s,%s" of the market name and the code, cut on a character boundary.
std::string DragText(std::string_view marketNameGbk, std::string_view codeGbk);
// The drag data of a text (the caller hands it to QDrag, which owns it).
QMimeData* MakeMimeData(const std::string& dragTextGbk);
// The drag text of dropped data: the private type first, else plain text. False when there is
// none, it is longer than 63 bytes or holds no comma.
bool ReadMimeData(const QMimeData* data, std::string& dragTextGbk);
// Splits a drag text at its first comma.
bool SplitDragText(std::string_view dragTextGbk, std::string& marketNameGbk, std::string& codeGbk);

// What a drop did: result 0 with the grid row to select (entry + 1), or -1 for nothing.
struct DropResult {
    int result = -1;
    int entry = -1;        // the instrument's entry in the block after the drop
    bool changed = false;  // the block was reordered or grew: saved, to be broadcast (code 10)
};

// Puts the instrument into the block at entry dropEntry (-1: the end): moves it when the block
// holds it already, else inserts it. System blocks (kind 2 or lower) take no new instrument and
// are never reordered; a full block (7168) takes no more. Entries are renumbered and the blocks
// saved when anything changed. Messages as the table shows them.
DropResult DropIntoBlock(TBlockGroup& blocks, TBlock& block, const blocks::StockKey& key, int dropEntry);

}  // namespace report_drop
