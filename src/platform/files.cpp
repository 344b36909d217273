#include "platform/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/paths.h"

namespace {

std::atomic<int> g_failAtomicStep {0};
std::atomic<unsigned> g_tempCounter {0};

enum AtomicStep { kStepWrite = 1, kStepSync = 2, kStepRename = 3 };

bool InjectedFailure(int step) { return g_failAtomicStep.load() == step; }

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncFolder(const std::string& folder)
{
    const int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
}

bool WriteAll(int fd, const void* data, size_t n)
{
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Creates a fresh temporary file beside target; -1 on failure.
int CreateTempBeside(const std::string& target, std::string& tempPath)
{
    const std::string folder = FolderOf(target);
    const size_t slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = folder + "/." + base + ".tmp" + std::to_string(getpid()) + "_"
                   + std::to_string(g_tempCounter.fetch_add(1));
        const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// The one atomic-replace path: fill a temporary file, fsync, then rename it over target (or link it
// there when the target must not exist). On failure the target is untouched and the temporary file
// removed.
bool ReplaceAtomically(const std::string& target, bool failIfExists, const std::function<bool(int)>& fill)
{
    std::string temp;
    const int fd = CreateTempBeside(target, temp);
    if (fd < 0)
        return false;
    struct stat old {};
    if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        fchmod(fd, old.st_mode & 07777);
    bool ok = fill(fd);
    if (ok && InjectedFailure(kStepSync))
        ok = false;
    if (ok)
        ok = fsync(fd) == 0;
    if (close(fd) != 0)
        ok = false;
    if (ok && InjectedFailure(kStepRename))
        ok = false;
    if (ok) {
        if (failIfExists) {
            ok = link(temp.c_str(), target.c_str()) == 0;
            unlink(temp.c_str());
        } else {
            ok = rename(temp.c_str(), target.c_str()) == 0;
        }
    }
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    SyncFolder(FolderOf(target));
    return true;
}

bool WriteBytes(int fd, std::string_view bytes)
{
    if (InjectedFailure(kStepWrite)) {
        // A write that dies half way.
        WriteAll(fd, bytes.data(), bytes.size() / 2);
        return false;
    }
    return WriteAll(fd, bytes.data(), bytes.size());
}

bool StatPath(const std::string& path, struct stat& st) { return stat(SystemPath(path).c_str(), &st) == 0; }

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

}  // namespace

namespace platform_test {
void FailAtomicWriteStep(int step) { g_failAtomicStep.store(step); }
}  // namespace platform_test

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

bool FileExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && StatPath(path, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && StatPath(path, st) && S_ISDIR(st.st_mode);
}

bool CreateDirectory(const std::string& path)
{
    if (path.empty())
        return false;
    const std::string sys = SystemPath(path);
    if (mkdir(sys.c_str(), 0777) == 0)
        return true;
    return errno == EEXIST && DirectoryExists(sys);
}

bool CreateDirectoryPath(const std::string& path)
{
    if (path.empty())
        return false;
    const std::string sys = SystemPath(path);
    for (size_t i = 1; i <= sys.size(); ++i) {
        if (i == sys.size() || sys[i] == '/') {
            const std::string prefix = sys.substr(0, i);
            if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
                return false;
        }
    }
    struct stat st {};
    return stat(sys.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(const std::string& path)
{
    return !path.empty() && unlink(SystemPath(path).c_str()) == 0;
}

bool MoveFileReplace(const std::string& from, const std::string& to)
{
    if (from.empty() || to.empty())
        return false;
    const std::string src = SystemPath(from);
    const std::string dst = SystemPath(to);
    if (rename(src.c_str(), dst.c_str()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    return CopyFile(src, dst, false) && unlink(src.c_str()) == 0;
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists)
{
    if (from.empty() || to.empty())
        return false;
    const std::string dst = SystemPath(to);
    if (failIfExists && FileExists(dst))
        return false;
    const int in = FileOpen(from, kFileRead, FileDisposition::OpenExisting);
    if (in < 0)
        return false;
    const bool ok = ReplaceAtomically(dst, failIfExists, [in](int out) {
        char buf[65536];
        for (;;) {
            const int64_t n = FileRead(in, buf, sizeof buf);
            if (n < 0)
                return false;
            if (n == 0)
                return true;
            if (!WriteBytes(out, std::string_view(buf, size_t(n))))
                return false;
        }
    });
    close(in);
    return ok;
}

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

bool WriteFileAtomic(const std::string& path, std::string_view bytes)
{
    if (path.empty())
        return false;
    return ReplaceAtomically(SystemPath(path), false, [bytes](int fd) { return WriteBytes(fd, bytes); });
}

bool WildcardMatch(std::string_view pattern, std::string_view name)
{
    size_t p = 0, n = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<FoundFile> FindFiles(const std::string& folder, std::string_view pattern)
{
    std::vector<FoundFile> found;
    std::string dirPath = SystemPath(folder.empty() ? "." : folder);
    DIR* dir = opendir(dirPath.c_str());
    if (!dir)
        return found;
    if (dirPath.back() != '/')
        dirPath += '/';
    while (dirent* e = readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == ".." || !WildcardMatch(pattern, name))
            continue;
        FoundFile f;
        f.name = std::string(name);
        struct stat st {};
        if (stat((dirPath + f.name).c_str(), &st) == 0) {
            f.isDirectory = S_ISDIR(st.st_mode);
            f.size = f.isDirectory ? 0 : uint64_t(st.st_size);
        }
        found.push_back(std::move(f));
    }
    closedir(dir);
    std::sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
    return found;
}

bool DiskFreeBytes(const std::string& path, uint64_t& out)
{
    struct statvfs vfs {};
    if (path.empty() || statvfs(SystemPath(path).c_str(), &vfs) != 0)
        return false;
    out = uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
    return true;
}

MappedFile::~MappedFile() { Close(); }

MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_data(other.m_data)
    , m_size(other.m_size)
    , m_open(other.m_open)
{
    other.m_data = nullptr;
    other.m_size = 0;
    other.m_open = false;
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    if (this != &other) {
        Close();
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_open, other.m_open);
    }
    return *this;
}

bool MappedFile::Open(const std::string& path)
{
    Close();
    const int fd = FileOpen(path, kFileRead, FileDisposition::OpenExisting);
    if (fd < 0)
        return false;
    const int64_t size = FileSize(fd);
    if (size < 0 || uint64_t(size) > uint64_t(SIZE_MAX)) {
        close(fd);
        return false;
    }
    if (size > 0) {
        void* p = mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            close(fd);
            return false;
        }
        m_data = static_cast<const uint8_t*>(p);
    }
    close(fd);
    m_size = size_t(size);
    m_open = true;
    return true;
}

void MappedFile::Close()
{
    if (m_data)
        munmap(const_cast<uint8_t*>(m_data), m_size);
    m_data = nullptr;
    m_size = 0;
    m_open = false;
}
