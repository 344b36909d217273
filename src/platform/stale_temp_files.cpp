// Start-up sweep of the temporary files that interrupted atomic writes left behind.
#include "platform/files.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

bool ProcessRunning(int64_t pid)
{
    if (pid <= 0 || pid > INT32_MAX)
        return false;
    if (pid == int64_t(getpid()))
        return true;
    return kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

int RemoveStaleTempFiles(const std::string& folder, int depth)
{
    if (folder.empty() || depth < 0)
        return 0;
    std::string path = SystemPath(folder);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    std::vector<std::string> subfolders;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string entry = path + "/" + name;
        struct stat st {};
        if (lstat(entry.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth > 0)
                subfolders.push_back(entry);
            continue;
        }
        const int64_t writer = AtomicTempWriter(name);
        if (S_ISREG(st.st_mode) && writer != 0 && !ProcessRunning(writer) && unlink(entry.c_str()) == 0)
            ++removed;
    }
    closedir(dir);
    for (const std::string& sub : subfolders)
        removed += RemoveStaleTempFiles(sub, depth - 1);
    return removed;
}
