#pragma once

#include <cstdint>
#include <string>

// The saved pages: "%svmpage.idx" (u32 version 1, then one 260-byte NUL-terminated path per page)
// lists them in menu order; each page's name is read from its file. "%sLASTPAGE.DAT" holds the
// 260-byte path of the last page created as a new page. Pages the program creates are
// "%svmpage%d.ppg" (0..63); older installations kept "..\cfg\vmpage%d.ppg".

struct CPageData {
    char name[64];   // the name stored in the page file
    char path[260];  // the page file
};
static_assert(sizeof(CPageData) == 324);

constexpr int kMaxPages = 128;
constexpr int kMaxPageFileNumbers = 64;

// The page list (128 entries) and its count.
CPageData* PageList();
int PageCount();
void SetPageCount(int count);
// Appends an entry; false when 128 are listed.
bool AppendPage(const CPageData& page);
void RemovePageAt(int index);

// Rebuilds the list from the index and the page files found in both folders; rewrites the
// index when the folder scans added files. A file that fails the page check is skipped (never
// deleted) and reported once.
void LoadPageIndex();
bool SavePageIndex();

// The 260 bytes of LASTPAGE.DAT up to the first NUL; empty when missing or short.
std::string ReadLastPage();
bool WriteLastPage(const std::string& path);

// The first "%svmpage%d.ppg" that does not exist; empty when all 64 exist.
std::string FreePageFilePath();

namespace views {
// The page check of every reader: size > 76 (the index readers: > 4), a known magic and size
// equal to L + 76.
bool IsValidPageFile(const std::string& path);
// Reports a damaged page file once per program run.
void ReportDamagedPage(const std::string& path);
// The path limit of the index and LASTPAGE.DAT.
constexpr size_t kPagePathBytes = 260;
}  // namespace views
