/*
 * Keeps the saved pages in one fixed array with a count, which the functions here share and the
 * dialogs edit in place through PageList. LoadPageIndex rebuilds it from the index file, then from
 * scans of two folders, passing each candidate through ListPage so that only files that pass the
 * page check enter. Changes in memory reach the disk only through SavePageIndex. The last-page
 * path and the search for a free file name work on files alone and leave the array untouched.
 */
#include "views/page_index.h"

#include <cstdio>
#include <cstring>
#include <set>

#include "core/string_helpers.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "views/page_file.h"
#include "views/view_attr.h"

namespace {
CPageData g_pages[kMaxPages];
int g_pageCount = 0;
// Exact path strings already reported; they last as long as the process, so a reload of the list
// does not repeat a message.
std::set<std::string> g_reported;

constexpr size_t kMaxPageFileBytes = kPageMaxFileBytes;

std::string CfgPagePath(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "vmpage%d.ppg", i);
    return views::CfgFile(name);
}

std::string UserPagePath(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "vmpage%d.ppg", i);
    return views::UserFile(name);
}

bool Listed(const std::string& path)
{
    // Letter case is ignored, so an index entry that differs from a scanned path only in case
    // still counts as the same file.
    for (int i = 0; i < g_pageCount; ++i)
        if (GbkCompareNoCase(g_pages[i].path, path) == 0)
            return true;
    return false;
}

// Appends a valid page file found on disk (name from offset 8).
bool ListPage(const std::string& path)
{
    // The entry needs room for the closing NUL, so 259 bytes is the longest path that can be
    // listed.
    if (path.size() >= views::kPagePathBytes)
        return false;
    std::string bytes;
    if (!ReadWholeFile(path, kMaxPageFileBytes, bytes))
        return false;
    // A file that cannot be read is skipped silently above; only one that was read and fails the
    // check is reported.
    if (views::CheckPageBytes(bytes) != PageReadResult::Ok) {
        views::ReportDamagedPage(path);
        return false;
    }
    CPageData page = {};
    // The check has ensured more than 76 bytes, so the 64 name bytes at offset 8 are present. They
    // may lack a NUL, hence the forced one.
    std::memcpy(page.name, bytes.data() + 8, 64);
    page.name[63] = 0;
    AnsiToBuffer(path, page.path, int(sizeof page.path));
    return AppendPage(page);
}
}  // namespace

CPageData* PageList() { return g_pages; }
int PageCount() { return g_pageCount; }
// Clamps to 0..128 and leaves the entries themselves alone: -5 gives 0, 200 gives 128.
void SetPageCount(int count) { g_pageCount = count < 0 ? 0 : count > kMaxPages ? kMaxPages : count; }

bool AppendPage(const CPageData& page)
{
    if (g_pageCount >= kMaxPages)
        return false;
    g_pages[g_pageCount++] = page;
    return true;
}

void RemovePageAt(int index)
{
    if (index < 0 || index >= g_pageCount)
        return;
    // Later entries move down by one, so a pointer or reference into the list then shows a
    // different page. Removing the last entry moves zero bytes.
    std::memmove(&g_pages[index], &g_pages[index + 1], sizeof(CPageData) * size_t(g_pageCount - index - 1));
    --g_pageCount;
}

void LoadPageIndex()
{
    g_pageCount = 0;
    std::memset(g_pages, 0, sizeof g_pages);
    // The version and at most 128 paths; whatever follows is never looked at.
    std::string index(4 + views::kPagePathBytes * kMaxPages, '\0');
    const int fd = FileOpen(views::UserFile("vmpage.idx"), kFileRead, FileDisposition::OpenExisting);
    const int64_t got = fd >= 0 ? FileRead(fd, index.data(), index.size()) : -1;
    if (fd >= 0)
        FileClose(fd);
    // A missing or unreadable index becomes an empty string, and the list then comes from the
    // folder scans alone.
    index.resize(got > 0 ? size_t(got) : 0);
    if (index.size() >= 4) {
        uint32_t version;
        std::memcpy(&version, index.data(), 4);
        if (version == 1) {
            // Takes whole records only: an index of 600 bytes yields the paths at 4 and 264, and
            // the 76 bytes left over are ignored.
            for (size_t off = 4; off + views::kPagePathBytes <= index.size() && g_pageCount < kMaxPages;
                 off += views::kPagePathBytes) {
                const char* p = index.data() + off;
                const std::string path(p, strnlen(p, views::kPagePathBytes - 1));
                if (!path.empty() && FileExists(path))
                    ListPage(path);
            }
        }
    }
    bool added = false;
    // The index was read first, so its order stands and scanned files are appended, the CFG folder
    // before the user folder.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < kMaxPageFileNumbers && g_pageCount < kMaxPages; ++i) {
            const std::string path = pass == 0 ? CfgPagePath(i) : UserPagePath(i);
            if (FileExists(path) && !Listed(path) && ListPage(path))
                added = true;
        }
    if (added)
        SavePageIndex();
}

bool SavePageIndex()
{
    std::string out;
    const uint32_t version = 1;
    out.append(reinterpret_cast<const char*>(&version), 4);
    for (int i = 0; i < g_pageCount; ++i) {
        // Zero-filled so that every record has its full 260 bytes; three pages make 4 + 3 * 260 =
        // 784 bytes.
        char path[views::kPagePathBytes] = {};
        AnsiToBuffer(g_pages[i].path, path, int(sizeof path));
        out.append(path, sizeof path);
    }
    return WriteFileAtomic(views::UserFile("vmpage.idx"), out);
}

std::string ReadLastPage()
{
    std::string bytes;
    if (!ReadWholeFile(views::UserFile("LASTPAGE.DAT"), 4096, bytes) || bytes.size() < views::kPagePathBytes)
        return {};
    return std::string(bytes.data(), strnlen(bytes.data(), views::kPagePathBytes - 1));
}

bool WriteLastPage(const std::string& path)
{
    char bytes[views::kPagePathBytes] = {};
    AnsiToBuffer(path, bytes, int(sizeof bytes));
    return WriteFileAtomic(views::UserFile("LASTPAGE.DAT"), std::string_view(bytes, sizeof bytes));
}

std::string FreePageFilePath()
{
    // Gaps are reused: with numbers 0, 1 and 3 taken, the result is number 2.
    for (int i = 0; i < kMaxPageFileNumbers; ++i) {
        const std::string path = UserPagePath(i);
        if (!FileExists(path))
            return path;
    }
    return {};
}

namespace views {

bool IsValidPageFile(const std::string& path)
{
    std::string bytes;
    return ReadWholeFile(path, kMaxPageFileBytes, bytes) && CheckPageBytes(bytes) == PageReadResult::Ok;
}

void ReportDamagedPage(const std::string& path)
{
    // The insertion fails for a path already in the set, which ends the call before the message
    // box.
    if (!g_reported.insert(path).second)
        return;
    const std::string text = "页面文件已损坏，未能读取：" + GbkToUtf8(path) + "  ";
    MessageBox(0, text, "提示", MB_OK | MB_ICONWARNING | MB_TOPMOST);
}

}  // namespace views
