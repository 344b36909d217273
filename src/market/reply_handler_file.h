#pragma once

#include <cstddef>
#include <string>

// A cache file that a reply of several frames writes: the frames go to "<path>.part" beside it,
// and only the last frame's Commit renames it over the file. A reply cut short (Abort, a lost
// connection) leaves the old file as it was.
class TReplyFile {
public:
    TReplyFile() = default;
    ~TReplyFile() { Abort(); }
    TReplyFile(const TReplyFile&) = delete;
    TReplyFile& operator=(const TReplyFile&) = delete;

    // Creates the folders of path and an empty temporary file; false when it cannot.
    bool Begin(const std::string& path);
    bool Append(const void* data, size_t length);
    // Renames the temporary file over the file; false (old file kept) when any step failed.
    bool Commit();
    void Abort();
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    bool m_failed = false;
    std::string m_path;
    std::string m_temp;
};
