// Folders, entries and free space of files.h.
#include "platform/files.h"

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/paths.h"

namespace {

bool StatPath(const std::string& path, struct stat& st) { return stat(SystemPath(path).c_str(), &st) == 0; }

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

}  // namespace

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
