#include "platform/files.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

int FileOpen(const std::string& path, unsigned access, FileDisposition disposition)
{
    if (path.empty())
        return -1;
    int flags = O_CLOEXEC;
    const bool rd = access & kFileRead;
    bool wr = access & kFileWrite;
    if (disposition == FileDisposition::CreateAlways)
        wr = true;  // truncation needs write access
    flags |= (rd || !wr) ? (wr ? O_RDWR : O_RDONLY) : O_WRONLY;
    switch (disposition) {
    case FileDisposition::OpenExisting:
        break;
    case FileDisposition::OpenAlways:
        flags |= O_CREAT;
        break;
    case FileDisposition::CreateAlways:
        flags |= O_CREAT | O_TRUNC;
        break;
    case FileDisposition::CreateNew:
        flags |= O_CREAT | O_EXCL;
        break;
    }
    const std::string sys = SystemPath(path);
    int fd;
    do {
        fd = open(sys.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        struct stat st {};
        if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
            close(fd);
            return -1;
        }
    }
    return fd;
}

int64_t FileRead(int fd, void* buf, size_t n)
{
    if (fd < 0 || (!buf && n))
        return -1;
    char* p = static_cast<char*>(buf);
    size_t done = 0;
    while (done < n) {
        const ssize_t r = read(fd, p + done, n - done);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return done ? int64_t(done) : -1;
        }
        if (r == 0)
            break;
        done += size_t(r);
    }
    return int64_t(done);
}

int64_t FileWrite(int fd, const void* buf, size_t n)
{
    if (fd < 0 || (!buf && n))
        return -1;
    const char* p = static_cast<const char*>(buf);
    size_t done = 0;
    while (done < n) {
        const ssize_t w = write(fd, p + done, n - done);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return done ? int64_t(done) : -1;
        }
        done += size_t(w);
    }
    return int64_t(done);
}

int64_t FileSeek(int fd, int64_t offset, int whence)
{
    if (fd < 0)
        return -1;
    const int how = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : -1;
    if (how < 0)
        return -1;
    const off_t r = lseek(fd, off_t(offset), how);
    return r < 0 ? -1 : int64_t(r);
}

int64_t FileSize(int fd)
{
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0)
        return -1;
    return int64_t(st.st_size);
}

bool FileTruncate(int fd, int64_t size)
{
    return fd >= 0 && size >= 0 && ftruncate(fd, off_t(size)) == 0;
}

void FileClose(int fd)
{
    if (fd >= 0)
        close(fd);
}

bool PreadExact(int fd, void* buf, size_t n, int64_t offset)
{
    if (fd < 0 || offset < 0 || (!buf && n))
        return false;
    char* p = static_cast<char*>(buf);
    size_t done = 0;
    while (done < n) {
        const ssize_t r = pread(fd, p + done, n - done, off_t(offset + int64_t(done)));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (r == 0)
            return false;
        done += size_t(r);
    }
    return true;
}

namespace {

bool OfdLock(int fd, int64_t offset, int64_t length, bool lock)
{
    if (fd < 0 || offset < 0 || length < 0)
        return false;
    if (length == 0)
        return true;  // an empty range locks nothing (0 would mean "to the end" to fcntl)
    struct flock fl {};
    if (lock) {
        // A write lock needs a descriptor open for writing; a read-only one takes a shared lock,
        // which still keeps writers out.
        const int mode = fcntl(fd, F_GETFL);
        if (mode < 0)
            return false;
        fl.l_type = (mode & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK;
    } else {
        fl.l_type = F_UNLCK;
    }
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = off_t(length);
    fl.l_pid = 0;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

}  // namespace

bool FileLockRange(int fd, int64_t offset, int64_t length) { return OfdLock(fd, offset, length, true); }

bool FileUnlockRange(int fd, int64_t offset, int64_t length) { return OfdLock(fd, offset, length, false); }

bool ReadWholeFile(const std::string& path, size_t maxBytes, std::string& out)
{
    out.clear();
    const int fd = FileOpen(path, kFileRead, FileDisposition::OpenExisting);
    if (fd < 0)
        return false;
    const int64_t size = FileSize(fd);
    if (size < 0 || uint64_t(size) > maxBytes) {
        close(fd);
        return false;
    }
    // Read one byte more than allowed to notice a file that grew since fstat.
    std::string data(size_t(size) + 1, '\0');
    int64_t got = FileRead(fd, data.data(), data.size());
    while (got == int64_t(data.size()) && data.size() <= maxBytes) {
        const size_t have = data.size();
        data.resize(std::min(maxBytes + 1, have * 2 + 1));
        const int64_t more = FileRead(fd, data.data() + have, data.size() - have);
        if (more < 0) {
            got = -1;
            break;
        }
        got = int64_t(have) + more;
    }
    close(fd);
    if (got < 0 || uint64_t(got) > maxBytes)
        return false;
    data.resize(size_t(got));
    out = std::move(data);
    return true;
}
