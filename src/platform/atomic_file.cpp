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

}  // namespace

namespace platform_test {
void FailAtomicWriteStep(int step) { g_failAtomicStep.store(step); }
}  // namespace platform_test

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
