#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// HideCode.ini in the user folder, section [Hide]: one key per system block (the block's GBK
// name), the value the comma-separated codes hidden in that block.
namespace hide_code {

constexpr size_t kMaxListBytes = 4096;  // a list never grows to this size

// The code is an item of the list: at its start or after a comma, and followed by a comma or
// the end.
bool ContainsWholeItem(std::string_view list, std::string_view code);

// The list of a block ("" when none, or when the name cannot be a key).
std::string Read(const std::string& file, std::string_view blockName);
// Appends the code unless it is already listed or the list would reach kMaxListBytes; true
// when the file now lists it.
bool Add(const std::string& file, std::string_view blockName, std::string_view code);
// Writes an empty list for the block.
bool Clear(const std::string& file, std::string_view blockName);

// A block name usable as a profile key: non-empty, no '=', brackets, ';' or control bytes.
bool IsUsableKey(std::string_view name);

// "%sHideCode.ini" of the user folder.
std::string DefaultFile();

}  // namespace hide_code
