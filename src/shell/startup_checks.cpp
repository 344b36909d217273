/*
 * Holds the checks and clean-ups made before the main window opens: write access, a pending
 * update, disk space, old broker logs and leftover temporary files. Most are independent of each
 * other; the log purge chains a file-name pattern, BrokerLogDate and BrokerLogExpired, and deletes
 * a file only when all agree. Failures are reported through return values, and no message is shown
 * from here.
 */
#include "shell/startup_checks.h"

#include <cctype>
#include <cstdio>
#include <random>

#include "core/packed_time.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace startup {

namespace {

const char kUpdateIni[] = ".\\update\\update.ini";
const char kBrokerLogPattern[] = "BrokerLogin*.klg";
// Upper case, because it is searched for in the upper-cased file name.
const char kBrokerLogPrefix[] = "BROKERLOGIN";
constexpr size_t kBrokerLogPrefixLength = sizeof(kBrokerLogPrefix) - 1;
constexpr int kBrokerLogDays = 30;

std::string UpperAscii(std::string text)
{
    for (char &c : text) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return text;
}

} // namespace

// Tests access by really creating a file. Another name is tried only if the failed one already
// exists, and eight clashes in a row count as no access.
bool CheckWriteAccess()
{
    // A unique name, created exclusively: an entry someone left in the folder is never written through.
    std::random_device random;
    for (int attempt = 0; attempt < 8; ++attempt) {
        char name[48];
        std::snprintf(name, sizeof name, "./___wt___%08x.dat", unsigned(random()));
        const int fd = FileOpen(name, kFileWrite, FileDisposition::CreateNew);
        if (fd >= 0) {
            FileClose(fd);
            DeleteFile(name);
            return true;
        }
        if (!FileExists(name))
            return false;  // not a name clash: the folder cannot be written
    }
    return false;
}

bool IsUpdatePending()
{
    // A missing file or key gives the default 0, which means no update.
    return GetPrivateProfileInt("Update", "Result", 0, kUpdateIni) == 1;
}

std::string LowDiskSpaceWarning(const std::string &folder, uint64_t minFree, const char *limitText)
{
    uint64_t freeBytes = 0;
    // Free space equal to the limit is enough, and a failed query gives no warning.
    if (!DiskFreeBytes(folder, freeBytes) || freeBytes >= minFree)
        return {};
    return folder + " 盘剩余空间小于" + limitText + "，Vemo可能无法正常运行。  ";
}

// Sets date only on success. "BrokerLogin20240229.klg" gives 20240229, split into 2024, 2 and 29,
// and passes because that February has 29 days; 20230229 is refused.
bool BrokerLogDate(const std::string &name, CTime64 &date)
{
    const std::string upper = UpperAscii(name);
    const size_t prefix = upper.find(kBrokerLogPrefix);
    if (prefix == std::string::npos)
        return false;
    const size_t digitsStart = prefix + kBrokerLogPrefixLength;
    const size_t extension = upper.find(".KLG", digitsStart);
    if (extension == std::string::npos)
        return false;

    // The leading digits between the prefix and ".KLG", as yyyymmdd.
    uint32_t number = 0;
    size_t digits = 0;
    for (size_t i = digitsStart; i < extension && std::isdigit(static_cast<unsigned char>(upper[i])); ++i) {
        // The limit of eight digits also keeps number well inside 32 bits.
        if (++digits > 8)
            return false;
        number = number * 10 + uint32_t(upper[i] - '0');
    }
    if (digits == 0)
        return false;
    const uint32_t year = number / 10000;
    const uint32_t month = (number % 10000) / 100;
    const uint32_t day = number % 100;
    // Fewer than five digits leave year 0 and are refused here.
    if (year < 1 || month < 1 || month > 12 || day < 1 || int(day) > MonthLength(year, month))
        return false;
    date = CTime64(year, month, day);
    return true;
}

// The loop works on a by-value copy, so the caller's date is unchanged. The comparison is strict:
// a resulting date equal to today keeps the log.
bool BrokerLogExpired(CTime64 date, CTime64 today)
{
    for (int i = 0; i < kBrokerLogDays; ++i)
        NormalizePackedTime(date);
    return date < today.GetDate();
}

int PurgeBrokerLogs(const std::string &folder, CTime64 today)
{
    int deleted = 0;
    for (const FoundFile &entry : FindFiles(folder, kBrokerLogPattern)) {
        if (entry.isDirectory)
            continue;
        CTime64 date;
        // A name without a real date is skipped, so such a file is never deleted.
        if (!BrokerLogDate(entry.name, date) || !BrokerLogExpired(date, today))
            continue;
        std::string path = folder;
        if (!path.empty() && path.back() != '/')
            path += '/';
        // A file that cannot be deleted is left out of the count and does not stop the loop.
        if (DeleteFile(path + entry.name))
            ++deleted;
    }
    return deleted;
}

int RemoveInterruptedSaves(const std::string &programFolder, const std::string &userFolder)
{
    std::string program = programFolder;
    // The slash is needed because "..\CFG\" is appended directly to this path.
    if (!program.empty() && program.back() != '/')
        program += '/';
    int removed = RemoveStaleTempFiles(program, 1);
    removed += RemoveStaleTempFiles(SystemPath(program + "..\\CFG\\"), 2);
    removed += RemoveStaleTempFiles(userFolder, 4);  // data/<market>/<kind>/ lies three levels down
    return removed;
}

} // namespace startup
