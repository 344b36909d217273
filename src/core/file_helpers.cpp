#include "core/file_helpers.h"

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "platform/files.h"
#include "platform/paths.h"

namespace {

std::atomic<bool> g_shareDataFiles{false};

constexpr size_t kMaxDirectoryPath = 1019;

bool ProductFits(size_t size, size_t count, size_t& bytes)
{
    if (size != 0 && count > SIZE_MAX / size)
        return false;
    bytes = size * count;
    return bytes <= size_t(INT64_MAX);
}

}  // namespace

int OpenFileShared(const char* name, const char* mode)
{
    if (!name || !*name || !mode)
        return -1;
    bool read = true;
    bool write = false;
    bool append = false;
    switch (mode[0]) {
    case 'a':
    case 'A':
        read = false;
        write = true;
        append = true;
        break;
    case 'w':
    case 'W':
        read = false;
        write = true;
        break;
    default:
        break;
    }
    // "+" counts in the 2nd place, and in the 3rd after "b" ("rb+", as fopen takes it).
    if (mode[0] && (mode[1] == '+' || ((mode[1] == 'b' || mode[1] == 'B') && mode[2] == '+'))) {
        read = true;
        write = true;
    }
    unsigned access = 0;
    if (read)
        access |= kFileRead;
    if (write)
        access |= kFileWrite;
    const FileDisposition disposition = write ? FileDisposition::OpenAlways : FileDisposition::OpenExisting;
    const int fd = FileOpen(SystemPath(name), access, disposition);
    if (fd < 0)
        return -1;
    if (append && FileSeek(fd, 0, 2) < 0) {
        FileClose(fd);
        return -1;
    }
    return fd;
}

int OpenFileShared(const std::string& name, const char* mode) { return OpenFileShared(name.c_str(), mode); }

void CloseFile(int handle)
{
    if (handle > 0)
        FileClose(handle);
}

int64_t SeekFile(int handle, int64_t distance, int method)
{
    if (handle < 0 || method < 0 || method > 2)
        return -1;
    return FileSeek(handle, distance, method);
}

int64_t TellFile(int handle)
{
    if (handle < 0)
        return -1;
    return FileSeek(handle, 0, 1);
}

size_t ReadFileBlock(int handle, void* buffer, size_t size, size_t count)
{
    size_t bytes = 0;
    if (handle < 0 || !buffer || !ProductFits(size, count, bytes) || bytes == 0)
        return 0;
    bool locked = false;
    int64_t start = 0;
    if (g_shareDataFiles.load(std::memory_order_relaxed)) {
        start = FileSeek(handle, 0, 1);
        locked = start >= 0 && FileLockRange(handle, start, int64_t(bytes));
    }
    size_t done = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    while (done < bytes) {
        const int64_t n = FileRead(handle, out + done, bytes - done);
        if (n < 0) {
            done = 0;
            break;
        }
        if (n == 0)
            break;
        done += size_t(n);
    }
    if (locked)
        FileUnlockRange(handle, start, int64_t(bytes));
    return done;
}

size_t WriteFileBlock(int handle, const void* buffer, size_t size, size_t count)
{
    size_t bytes = 0;
    if (handle < 0 || !buffer || !ProductFits(size, count, bytes) || bytes == 0)
        return 0;
    size_t done = 0;
    const auto* in = static_cast<const unsigned char*>(buffer);
    while (done < bytes) {
        const int64_t n = FileWrite(handle, in + done, bytes - done);
        if (n <= 0)
            return 0;
        done += size_t(n);
    }
    return done;
}

uint32_t GetFileSizeOf(int handle)
{
    if (handle < 0)
        return 0;
    const int64_t size = FileSize(handle);
    if (size < 0)
        return 0;
    return size > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(size);
}

int64_t TruncateFileAt(int handle, int64_t position)
{
    if (handle < 0 || position < 0)
        return -1;
    const int64_t at = FileSeek(handle, position, 0);
    if (at < 0 || !FileTruncate(handle, at))
        return -1;
    return at;
}

bool LockFileRange(int handle, int64_t offset, int64_t length)
{
    return handle >= 0 && FileLockRange(handle, offset, length);
}

bool UnlockFileRange(int handle, int64_t offset, int64_t length)
{
    return handle >= 0 && FileUnlockRange(handle, offset, length);
}

bool MakeDirectoryPath(const std::string& path)
{
    if (path.empty())
        return false;
    if (DirectoryExists(path))
        return true;
    if (path.size() > kMaxDirectoryPath)
        return false;
    std::string copy = SystemPath(path);
    if (copy.empty())
        return false;
    if (copy.back() != '/')
        copy.push_back('/');
    for (size_t slash = copy.find('/', 1); slash != std::string::npos; slash = copy.find('/', slash + 1)) {
        const std::string part = copy.substr(0, slash);
        if (!DirectoryExists(part))
            CreateDirectory(part);
    }
    return DirectoryExists(copy);
}

namespace core {

void SetShareDataFiles(bool on) { g_shareDataFiles.store(on, std::memory_order_relaxed); }

bool ShareDataFiles() { return g_shareDataFiles.load(std::memory_order_relaxed); }

}  // namespace core
