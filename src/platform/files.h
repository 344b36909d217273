#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mapped_file.h"

// File access at the descriptor level. Handles are plain fds; -1 means none. Paths go through
// SystemPath. No function throws; failures are result values.

constexpr unsigned kFileRead = 1;
constexpr unsigned kFileWrite = 2;

enum class FileDisposition {
    OpenExisting,  // fails when missing
    OpenAlways,    // opens or creates, never truncates
    CreateAlways,  // creates or truncates
    CreateNew,     // fails when it exists
};

int FileOpen(const std::string& path, unsigned access, FileDisposition disposition);
// Bytes read / written (a short count only at end of file or on error), -1 on error.
int64_t FileRead(int fd, void* buf, size_t n);
int64_t FileWrite(int fd, const void* buf, size_t n);
// whence: 0 begin, 1 current, 2 end. The new position, -1 on error.
int64_t FileSeek(int fd, int64_t offset, int whence);
int64_t FileSize(int fd);
bool FileTruncate(int fd, int64_t size);
void FileClose(int fd);
// Exactly n bytes at offset, or false.
bool PreadExact(int fd, void* buf, size_t n, int64_t offset);

// An open descriptor closed when the handle goes (-1: none).
class FileHandle {
public:
    explicit FileHandle(int fd) : m_fd(fd) {}
    ~FileHandle()
    {
        if (m_fd >= 0)
            FileClose(m_fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Advisory byte-range locks on the open file description (F_OFD_SETLK): two opens of the same file,
// even in one process, exclude each other. Non-blocking: false when another holds the range.
bool FileLockRange(int fd, int64_t offset, int64_t length);
bool FileUnlockRange(int fd, int64_t offset, int64_t length);

bool FileExists(const std::string& path);       // an existing non-folder
bool DirectoryExists(const std::string& path);
bool CreateDirectory(const std::string& path);  // one level; true when it exists already
bool CreateDirectoryPath(const std::string& path);  // every missing level
bool DeleteFile(const std::string& path);
bool MoveFileReplace(const std::string& from, const std::string& to);
// Atomic: the copy is written to a temporary file beside `to` and renamed over it.
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists);

// False when missing, unreadable or larger than maxBytes.
bool ReadWholeFile(const std::string& path, size_t maxBytes, std::string& out);
// Temporary file in the same folder, fsync, rename over path, fsync of the folder. On any failure
// the old file is left as it was and the temporary file is removed.
bool WriteFileAtomic(const std::string& path, std::string_view bytes);

// The temporary file of an atomic write of target: ".<name>.tmp<pid>_<serial>" beside it, so that a
// save cut short by the end of its process can be told from one in progress.
std::string AtomicTempPath(const std::string& target, int64_t pid, unsigned serial);
// The writer's process id of such a file name; 0 for any other name.
int64_t AtomicTempWriter(std::string_view name);
// True while a process of that id runs (another user's counts as running).
bool ProcessRunning(int64_t pid);
// Removes the atomic-write temporary files in folder and its subfolders (down to depth levels;
// symbolic links are not followed) whose writer no longer runs; those of running processes stay.
// The number removed.
int RemoveStaleTempFiles(const std::string& folder, int depth);

struct FoundFile {
    std::string name;
    bool isDirectory = false;
    uint64_t size = 0;
};
// Entries of folder whose names match pattern ('*' and '?', ASCII case-insensitive), sorted by
// name; "." and ".." are never listed.
std::vector<FoundFile> FindFiles(const std::string& folder, std::string_view pattern);
bool WildcardMatch(std::string_view pattern, std::string_view name);

// Bytes free to an unprivileged user on the file system holding path (f_bavail * f_frsize).
bool DiskFreeBytes(const std::string& path, uint64_t& out);

namespace platform_test {
// Failure injection for tests: while set, the Nth next step of WriteFileAtomic (counted over write,
// fsync and rename calls, 1 = the first) fails. 0 turns it off.
void FailAtomicWriteStep(int step);
}
