// The atomic-replace writers of files.h: WriteFileAtomic, CopyFile, MoveFileReplace.
#include "platform/files.h"

#include <atomic>
#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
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
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = AtomicTempPath(target, int64_t(getpid()), g_tempCounter.fetch_add(1));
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

}  // namespace

namespace platform_test {
void FailAtomicWriteStep(int step) { g_failAtomicStep.store(step); }
}  // namespace platform_test

std::string AtomicTempPath(const std::string& target, int64_t pid, unsigned serial)
{
    const size_t slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    return FolderOf(target) + "/." + base + ".tmp" + std::to_string(pid) + "_" + std::to_string(serial);
}

int64_t AtomicTempWriter(std::string_view name)
{
    // ".<base>.tmp<pid>_<serial>": a dot, a base of at least one byte, digits on both sides of '_'.
    const size_t tmp = name.rfind(".tmp");
    if (name.size() < 2 || name[0] != '.' || tmp == std::string_view::npos || tmp < 2)
        return 0;
    const std::string_view rest = name.substr(tmp + 4);
    const size_t underscore = rest.find('_');
    if (underscore == 0 || underscore == std::string_view::npos || underscore > 10 ||
        underscore + 1 == rest.size() || rest.size() - underscore - 1 > 10)
        return 0;
    int64_t pid = 0;
    for (size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (i == underscore)
            continue;
        if (c < '0' || c > '9')
            return 0;
        if (i < underscore)
            pid = pid * 10 + (c - '0');
    }
    return pid;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes)
{
    if (path.empty())
        return false;
    return ReplaceAtomically(SystemPath(path), false, [bytes](int fd) { return WriteBytes(fd, bytes); });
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
