/*
 * Keeps news entries in one heap array, ascending by id, and mirrors it to news.ntl under the user
 * folder. Load fills the array, Add inserts or replaces at the position LowerBound finds, and the
 * queries scan from either end or search by id. The ascending order is the rule the binary search
 * depends on, so each change to the array has to keep it. Changes set m_dirty, which decides
 * whether Save writes, and the destructor saves a last time when a user path is known.
 */
#include "market/news_index.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/gbk.h"
#include "core/mem_alloc.h"
#include "core/util_data.h"

namespace {

constexpr char kMagic[] = "vmni01";

bool ColumnMatches(const NEWSENTRY& e, uint32_t column)
{
    // Column 0 acts as a wildcard that accepts every entry.
    return column == 0 || e.Column() == column;
}

}  // namespace

TNewsIndex::~TNewsIndex()
{
    // Save has to precede Release because it reads the entries that Release frees.
    if (m_dirty && !m_userPath.empty())
        Save();
    Release();
}

void TNewsIndex::Release()
{
    MemFree(m_entries);
    m_entries = nullptr;
    m_capacity = 0;
    m_count = 0;
}

bool TNewsIndex::Allocate(int32_t capacity)
{
    // The new block is obtained before the old one is freed, so a failure leaves the current table
    // intact. Success starts an empty table; the old entries are not carried over.
    auto* p = static_cast<NEWSENTRY*>(core::MemAllocArray(capacity, sizeof(NEWSENTRY)));
    if (!p)
        return false;
    MemFree(m_entries);
    m_entries = p;
    m_capacity = capacity;
    m_count = 0;
    return true;
}

std::string TNewsIndex::IndexPath() const
{
    return m_userPath + "data/info/news.ntl";
}

std::string TNewsIndex::TextPath(uint32_t id) const
{
    char name[16];
    // Pads to eight digits, so id 42 gives 00000042.txt. The largest 32-bit id has ten digits,
    // which with the extension and NUL takes 15 of the 16 bytes.
    std::snprintf(name, sizeof name, "%08u.txt", id);
    return m_userPath + "data/info/" + name;
}

void TNewsIndex::Load()
{
    const TUtilData* util = UtilData();
    Load(util ? std::string(util->UserPath()) : std::string());
}

// news.ntl: "vmni01", then 92-byte entries ascending by item number. Only whole entries count; the
// newest 5000 are read, with room for 1000 more. Titles are terminated and the order is restored
// when a damaged file breaks it (the searches rely on it).
void TNewsIndex::Load(const std::string& userPath)
{
    // Starts from nothing: changes not yet saved are dropped along with the old table, so a caller
    // that wants them kept calls Save first.
    Release();
    m_dirty = 0;
    m_userPath = userPath;
    CreateDirectoryPath(m_userPath + "data/info");

    const int fd = FileOpen(IndexPath(), kFileRead, FileDisposition::OpenExisting);
    bool loaded = false;
    if (fd >= 0) {
        char magic[kMagicSize];
        const int64_t size = FileSize(fd);
        if (size >= int64_t(kMagicSize) && PreadExact(fd, magic, kMagicSize, 0) &&
            std::memcmp(magic, kMagic, kMagicSize) == 0) {
            const int64_t n = (size - int64_t(kMagicSize)) / int64_t(sizeof(NEWSENTRY));
            const int32_t keep = int32_t(std::min<int64_t>(n, kMaxSaved));
            if (Allocate(keep + kSpare)) {
                // Skips the oldest entries, which come first in the file. With 5200 entries keep
                // is 5000, and reading starts at 6 + 200 * 92 = 18406.
                const int64_t offset = int64_t(kMagicSize) + (n - keep) * int64_t(sizeof(NEWSENTRY));
                if (keep == 0 || PreadExact(fd, m_entries, size_t(keep) * sizeof(NEWSENTRY), offset)) {
                    m_count = keep;
                    loaded = true;
                }
            }
        }
        FileClose(fd);
    }
    // A missing, unrecognised or unreadable file ends in an empty table that can still take new
    // entries. If even that allocation fails, the index is left with no buffer and a capacity of
    // 0.
    if (!loaded) {
        if (!Allocate(kSpare))
            Release();
        return;
    }
    for (int32_t i = 0; i < m_count; ++i)
        m_entries[i].title[sizeof m_entries[i].title - 1] = 0;
    const auto byId = [](const NEWSENTRY& a, const NEWSENTRY& b) { return a.id < b.id; };
    if (!std::is_sorted(m_entries, m_entries + m_count, byId)) {
        // The sort must be stable: it keeps entries with the same id in file order, and the pass
        // below depends on that to let the last one overwrite the others.
        std::stable_sort(m_entries, m_entries + m_count, byId);
        // Of equal numbers the later entry of the file wins.
        int32_t out = 0;
        for (int32_t i = 0; i < m_count; ++i) {
            if (out > 0 && m_entries[out - 1].id == m_entries[i].id)
                m_entries[out - 1] = m_entries[i];
            else
                m_entries[out++] = m_entries[i];
        }
        m_count = out;
    }
}

int TNewsIndex::Save()
{
    // Having nothing to write counts as success, the same result as a completed write.
    if (!m_dirty)
        return 1;
    if (m_userPath.empty())
        return 0;
    const int32_t keep = std::min(m_count, int32_t(kMaxSaved));
    std::string bytes;
    bytes.reserve(kMagicSize + size_t(keep) * sizeof(NEWSENTRY));
    bytes.append(kMagic, kMagicSize);
    // Takes the newest entries from the end of the array: with 5600 held, writing starts at index
    // 600. The older ones stay in memory.
    if (keep > 0)
        bytes.append(reinterpret_cast<const char*>(m_entries + (m_count - keep)), size_t(keep) * sizeof(NEWSENTRY));
    CreateDirectoryPath(m_userPath + "data/info");
    // m_dirty is cleared only after the write succeeds, so a failed save is tried again by the
    // next call.
    if (!WriteFileAtomic(IndexPath(), bytes))
        return 0;
    m_dirty = 0;
    return 1;
}

// Returns the id of the first match from the chosen end. The 64-bit result keeps -1 distinct from
// every 32-bit id.
int64_t TNewsIndex::NewestId(bool fromOldest, uint32_t column) const
{
    if (fromOldest) {
        for (int32_t i = 0; i < m_count; ++i)
            if (ColumnMatches(m_entries[i], column))
                return m_entries[i].id;
    } else {
        for (int32_t i = m_count - 1; i >= 0; --i)
            if (ColumnMatches(m_entries[i], column))
                return m_entries[i].id;
    }
    return -1;
}

bool TNewsIndex::FindByTitle(uint32_t column, const char* title, NEWSENTRY* out) const
{
    if (!title)
        return false;
    // Runs from the newest entry back, so of several entries with the same title the newest is
    // returned.
    for (int32_t i = m_count - 1; i >= 0; --i) {
        const NEWSENTRY& e = m_entries[i];
        if (!ColumnMatches(e, column))
            continue;
        const std::string_view have(e.title, strnlen(e.title, sizeof e.title));
        if (GbkCompareNoCase(have, title) == 0) {
            if (out)
                *out = e;
            return true;
        }
    }
    return false;
}

// Gives the first position whose id is not below the argument, or m_count when all are below. That
// is also where a new id has to be inserted, so callers check for an exact match themselves.
int32_t TNewsIndex::LowerBound(uint32_t id) const
{
    const NEWSENTRY* it = std::lower_bound(m_entries, m_entries + m_count, id,
                                           [](const NEWSENTRY& e, uint32_t v) { return e.id < v; });
    return int32_t(it - m_entries);
}

void TNewsIndex::Reserve(int32_t n)
{
    if (n <= 0 || m_capacity - m_count >= n)
        return;
    // Growth includes spare room so that single additions seldom reallocate: a full table of 1000
    // asked for 1 more grows to 2001. The sum is 64-bit so that the limit check comes before any
    // overflow.
    const int64_t wanted = int64_t(m_count) + n + kSpare;
    auto* p = wanted <= INT32_MAX ? static_cast<NEWSENTRY*>(core::MemAllocArray(wanted, sizeof(NEWSENTRY))) : nullptr;
    if (p) {
        if (m_count > 0)
            std::memcpy(p, m_entries, size_t(m_count) * sizeof(NEWSENTRY));
        MemFree(m_entries);
        m_entries = p;
        m_capacity = int32_t(wanted);
        return;
    }
    // No memory: the oldest entries make the room.
    const int32_t drop = std::min(n, m_count);
    // Moving the rest to the front keeps the ascending order. When more room is asked for than
    // there are entries, the whole table is emptied. The loss is marked dirty because it changes
    // what Save would write.
    if (drop > 0) {
        std::memmove(m_entries, m_entries + drop, size_t(m_count - drop) * sizeof(NEWSENTRY));
        m_count -= drop;
        m_dirty = 1;
    }
}

bool TNewsIndex::Add(const NEWSENTRY& entry, bool markDirty)
{
    // Room is made before the position is looked up, since growing replaces the buffer and
    // dropping old entries shifts every index.
    Reserve(1);
    // Still full here means there is no usable buffer, as when no allocation has succeeded yet.
    if (m_count >= m_capacity)
        return false;
    // Removes the text file kept under this id, whether the entry is new or replaces one.
    if (!m_userPath.empty())
        DeleteFile(TextPath(entry.id));
    const int32_t at = LowerBound(entry.id);
    // An id already present is overwritten in place and the count stays. Otherwise the tail moves
    // up by one: adding 5 to ids 3 and 7 gives position 1 and moves 7 to index 2.
    if (at == m_count || m_entries[at].id != entry.id) {
        if (at < m_count)
            std::memmove(m_entries + at + 1, m_entries + at, size_t(m_count - at) * sizeof(NEWSENTRY));
        ++m_count;
    }
    m_entries[at] = entry;
    m_entries[at].title[sizeof entry.title - 1] = 0;
    if (markDirty)
        m_dirty = 1;
    return true;
}

int32_t TNewsIndex::List(uint32_t column, NEWSENTRY* buffer, int32_t n) const
{
    if (!buffer || n <= 0)
        return 0;
    int32_t start = m_count;
    // The first pass walks back until n matches are counted, and the second copies forward from
    // there, so the caller gets the newest n in ascending order. For columns 2, 1, 2, 2 with
    // column 2 and n = 2, start stops at index 2. With fewer matches than n it reaches 0.
    for (int32_t seen = 0; start > 0 && seen < n;) {
        --start;
        if (ColumnMatches(m_entries[start], column))
            ++seen;
    }
    int32_t copied = 0;
    for (int32_t i = start; i < m_count && copied < n; ++i)
        if (ColumnMatches(m_entries[i], column))
            buffer[copied++] = m_entries[i];
    return copied;
}

bool TNewsIndex::FindById(uint32_t id, NEWSENTRY* out)
{
    const int32_t at = LowerBound(id);
    if (at == m_count || m_entries[at].id != id)
        return false;
    // A lookup changes the index: it sets bit 0 of the entry's flags and marks the index for
    // saving. The copy is made afterwards, so the caller's entry carries the bit too.
    m_entries[at].flags |= 1;
    m_dirty = 1;
    if (out)
        *out = m_entries[at];
    return true;
}

TNewsIndex* NewsIndex()
{
    // Created on the first call and destroyed at program exit, where the destructor writes pending
    // changes.
    static TNewsIndex index;
    return &index;
}
