#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "views/mvc_data.h"
#include "views/view_attr.h"

// Page files (.ppg): a header and a binary split tree.
//
//   0 magic "vmpage05" / "vmpage07" ... "vmpage12" (no "06")   8 page name char[64]
//  72 u32 body length L   76 body (the file is exactly L + 76 bytes)
//
// Body node record (20 bytes): u32 first child's body offset (0 none), u32 second's, u32 leaf
// flag, u32 placement (1 left, 2 right, 3 top, 4 bottom of the parent), f32 share. A leaf is
// followed by its view record and its layout record of the file's version; an inner node by
// its children's records, first subtree before second. Only version 12 is written.

constexpr int kPageHeaderSize = 76;
constexpr int kPageNodeSize = 20;
constexpr int kPageMaxDepth = 32;
constexpr int kPageMaxNodes = 1024;
// Readers take at most this much of a page file (1024 leaves of version 12 take 5.7 MB).
constexpr size_t kPageMaxFileBytes = 16u << 20;

// One node of a page as read or to be written.
struct TPageNode {
    uint32_t placement = 1;
    float share = 1.0f;
    bool leaf = false;
    VIEW_ATTR_12 attr;
    MVCDATA_12 data;
    std::vector<std::string> tabNames;  // read only: a quote table's stored tab block names (GBK)
    std::unique_ptr<TPageNode> first;
    std::unique_ptr<TPageNode> second;
};

enum class PageReadResult {
    Ok,
    TooShort,     // 76 bytes or less
    BadMagic,
    BadLength,    // size is not L + 76
    Damaged,      // the tree does not hold together (offsets, depth, records)
};

struct TPageContent {
    int version = 0;
    char name[64] = {};
    std::unique_ptr<TPageNode> top;
};

namespace views {

// The version of a magic, or 0.
int PageMagicVersion(const char magic[8]);
// The file-level check of every page reader: size > 76, a known magic, size == L + 76.
PageReadResult CheckPageBytes(std::string_view bytes);
// Reads and converts the whole tree; a result other than Ok leaves out.top empty.
PageReadResult ReadPage(std::string_view bytes, TPageContent& out);
// A version-12 page file of the tree (name: 64 bytes, kept as given).
std::string WritePage(const char name[64], const TPageNode& top);

}  // namespace views
