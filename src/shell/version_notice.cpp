/*
 * Compares a version number kept in an INI file with the program's own and, when a notice is due,
 * records the own number and writes a short text file. RunVersionNotice drives it: NoticeFor
 * decides, and NoticeText builds the text from NoticeTitle and Format. The error string is set
 * only on a failed write, so a caller that must tell failure from nothing due has to clear it
 * first.
 */
#include "shell/version_notice.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/profile.h"

namespace version {

namespace {
constexpr const char* kLinkLine = "Vemo\r\n";
}

std::string Format(uint32_t number)
{
    // 10010000 gives "1.1.0": 1, then 10000 / 10000, then 0.
    char text[40];
    std::snprintf(text, sizeof text, "%u.%u.%u", number / 10000000u, (number % 10000000u) / 10000u,
                  number % 10000u);
    return text;
}

Notice NoticeFor(uint32_t stored, uint32_t own)
{
    if (stored != 0 && stored >= own)
        return Notice::None;
    return stored == 0 ? Notice::Welcome : Notice::Update;
}

const char* NoticeTitle(Notice notice)
{
    return notice == Notice::Welcome ? "欢迎使用" : "软件更新提示";
}

std::string NoticeText(Notice notice, uint32_t own, const SYSTEMTIME& date)
{
    char dateLine[48];
    std::snprintf(dateLine, sizeof dateLine, "%u-%02u-%02u\r\n", unsigned(date.wYear), unsigned(date.wMonth),
                  unsigned(date.wDay));
    std::string text = kLinkLine;
    text += NoticeTitle(notice);
    text += "\r\n";
    text += Format(own);
    text += "\r\n";
    text += dateLine;
    // The parts are joined as UTF-8 and converted once here; GBK pieces must not be added above.
    return Utf8ToGbk(text);
}

Notice RunVersionNotice(const std::string& versionIni, const std::string& updateText, uint32_t own,
                        const SYSTEMTIME& date, std::string* error)
{
    const uint32_t stored = GetPrivateProfileInt("General", "AppVersion", 0, versionIni);
    const Notice notice = NoticeFor(stored, own);
    if (notice == Notice::None)
        return notice;
    char number[16];
    std::snprintf(number, sizeof number, "%u", own);
    // The number goes in before the text, so when this write fails update.txt is left untouched.
    if (!WritePrivateProfileString("General", "AppVersion", number, versionIni)) {
        if (error)
            *error = versionIni;
        return Notice::None;
    }
    if (!WriteFileAtomic(updateText, NoticeText(notice, own, date))) {
        if (error)
            *error = updateText;
        return Notice::None;
    }
    return notice;
}

}  // namespace version
