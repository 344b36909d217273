#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One news item of the news index, the same 92 bytes in memory and in news.ntl.
//
//   0   u32  bit 0 read; bits 1-31 column (news type)
//   4   u32  date and time as received
//   8   u32  item number: the sort key; the text file is "%08u.txt"
//   12  80   title, GBK, NUL-terminated
struct NEWSENTRY {
    uint32_t flags;
    uint32_t stamp;
    uint32_t id;
    char title[80];

    uint32_t Column() const { return flags >> 1; }
    bool IsRead() const { return (flags & 1) != 0; }
};
static_assert(sizeof(NEWSENTRY) == 92, "news.ntl entry layout");

// The local list of news items, ascending by item number, kept in
// <user folder>data/info/news.ntl: the magic "vmni01", then 92-byte entries; the newest 5000 are kept.
class TNewsIndex {
public:
    static constexpr int kMaxSaved = 5000;
    static constexpr int kSpare = 1000;
    static constexpr size_t kMagicSize = 6;

    TNewsIndex() = default;
    // Saves when dirty.
    ~TNewsIndex();
    TNewsIndex(const TNewsIndex&) = delete;
    TNewsIndex& operator=(const TNewsIndex&) = delete;

    // Creates <userPath>data/info and reads news.ntl; a missing, foreign or damaged file gives an
    // empty index. userPath ends in '/'. The overload without it takes the program's user folder.
    void Load(const std::string& userPath);
    void Load();
    // When dirty: the magic and the newest min(count, 5000) entries, replaced atomically.
    // 1 written (or nothing to write), 0 failed (dirty stays set).
    int Save();

    // Item number of the newest (fromOldest false) or oldest entry of the column (0 = any);
    // -1 when there is none.
    int64_t NewestId(bool fromOldest, uint32_t column) const;
    // Newest entry of the column whose title equals title (ASCII case-insensitive).
    bool FindByTitle(uint32_t column, const char* title, NEWSENTRY* out) const;
    // Deletes the item's old text file, then inserts the entry by item number (replacing one with the
    // same number). False when no room can be had.
    bool Add(const NEWSENTRY& entry, bool markDirty);
    // Room for n more entries; when memory fails, the n oldest entries are dropped instead.
    void Reserve(int32_t n);
    // The newest n entries of the column into buffer, ascending; the number copied.
    int32_t List(uint32_t column, NEWSENTRY* buffer, int32_t n) const;
    // Marks the entry read and copies it out; false when there is no such item.
    bool FindById(uint32_t id, NEWSENTRY* out);

    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }
    const NEWSENTRY* Entries() const { return m_entries; }
    bool IsDirty() const { return m_dirty != 0; }
    // Set while the index is being filled from the server (the first load after a log-in).
    bool UpdatePending() const { return m_updatePending; }
    void SetUpdatePending(bool on) { m_updatePending = on; }

    // <userPath>data/info/news.ntl and <userPath>data/info/%08u.txt.
    std::string IndexPath() const;
    std::string TextPath(uint32_t id) const;
    const std::string& UserPath() const { return m_userPath; }

private:
    void Release();
    bool Allocate(int32_t capacity);
    int32_t LowerBound(uint32_t id) const;

    uint8_t m_dirty = 0;
    bool m_updatePending = false;
    NEWSENTRY* m_entries = nullptr;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
    std::string m_userPath;
};

// The program's news index.
TNewsIndex* NewsIndex();
