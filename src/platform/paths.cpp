#include "platform/paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/gbk.h"

namespace {

bool EqualNoCaseAscii(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// The name of an entry of folder equal to name whatever its case; empty when none.
std::string FindEntryNoCase(const std::string& folder, std::string_view name)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return {};
    std::string found;
    while (dirent* e = readdir(dir)) {
        if (EqualNoCaseAscii(e->d_name, name)) {
            found = e->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

}  // namespace

std::string SystemPath(std::string_view path)
{
    std::string out;
    out.reserve(path.size() + 2);
    bool searching = true;  // false once a component is missing: nothing below it can exist
    size_t i = 0;
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) {
        out.push_back('/');
        i = 1;
    }
    while (i <= path.size()) {
        size_t end = i;
        while (end < path.size() && path[end] != '/' && path[end] != '\\')
            ++end;
        const std::string_view part = path.substr(i, end - i);
        if (!part.empty() && part != "." && part != ".." && searching) {
            const std::string candidate = out + std::string(part);
            if (Exists(candidate)) {
                out = candidate;
            } else {
                const std::string match = FindEntryNoCase(out, part);
                if (match.empty()) {
                    searching = false;
                    out = candidate;
                } else {
                    out += match;
                }
            }
        } else {
            out += part;
        }
        if (end < path.size())
            out += '/';
        i = end + 1;
    }
    return out;
}

std::string ProgramFilePath()
{
    std::vector<char> buf(PATH_MAX + 1);
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0 || size_t(n) >= buf.size() - 1)
        return {};
    return std::string(buf.data(), size_t(n));
}

std::string ProgramFolder()
{
    const std::string file = ProgramFilePath();
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return {};
    return file.substr(0, slash + 1);
}

std::string AppDataFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')  // relative values are invalid and ignored
        return xdg;
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0])
        home = h;
    if (home.empty()) {
        passwd entry {};
        passwd* result = nullptr;
        std::vector<char> buf(16384);
        if (getpwuid_r(getuid(), &entry, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir
            && result->pw_dir[0])
            home = result->pw_dir;
    }
    if (home.empty())
        return {};
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return (home == "/" ? std::string() : home) + "/.local/share";
}

std::string UserDataFolder()
{
    std::string base = AppDataFolder();
    if (base.empty())
        return {};
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/vemo/";
}

bool SetCurrentDirectory(const std::string& path)
{
    if (path.empty())
        return false;
    return chdir(SystemPath(path).c_str()) == 0;
}

std::string GetCurrentDirectory()
{
    std::vector<char> buf(PATH_MAX + 1);
    if (!getcwd(buf.data(), buf.size()))
        return {};
    return buf.data();
}

bool IsSafePathPart(std::string_view name)
{
    if (name.empty() || name.size() > kMaxPathPart || name == "." || name == "..")
        return false;
    for (const char c : name) {
        const uint8_t b = uint8_t(c);
        if (b < 0x20 || b == 0x7F || c == '/' || c == '\\')
            return false;
    }
    return true;
}

std::string SafeFileNameFromGbk(std::string_view gbkName)
{
    std::string clean;
    clean.reserve(gbkName.size());
    for (size_t i = 0; i < gbkName.size(); ++i) {
        const uint8_t b = uint8_t(gbkName[i]);
        if (IsGbkLeadByte(b) && i + 1 < gbkName.size()) {
            clean += gbkName[i];
            clean += gbkName[++i];
            continue;
        }
        switch (b) {
        case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            clean += '_';
            break;
        default:
            clean += (b < 0x20 || b == 0x7F) ? '_' : char(b);
        }
    }
    std::string utf8 = GbkToUtf8(clean);
    if (utf8.size() > kMaxPathPart) {
        size_t cut = kMaxPathPart;
        while (cut > 0 && (uint8_t(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8.resize(cut);
    }
    if (utf8.empty() || utf8 == "." || utf8 == "..")
        return "_";
    return utf8;
}
