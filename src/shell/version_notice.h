#pragma once

#include <cstdint>
#include <string>

#include "platform/win_types.h"

// The version notice of reply 203: the program's own version number against "AppVersion" of
// [General] in ..\cfg\Version.ini; a first start or an update writes .\update.txt for the
// system-message window.
namespace version {

// major * 10000000 + minor * 10000 + build.
constexpr uint32_t kProgramVersion = 10010000;

// "%u.%u.%u": number / 10000000, (number mod 10000000) / 10000, number mod 10000.
std::string Format(uint32_t number);

enum class Notice { None, Welcome, Update };
// None when the stored number is not 0 and not below the own one; Welcome for a first start (0).
Notice NoticeFor(uint32_t stored, uint32_t own);

// The title of the system-message window: "欢迎使用" or "软件更新提示" (UTF-8).
const char* NoticeTitle(Notice notice);

// update.txt (GBK): the link line, the title, the version and the date "%u-%02u-%02u\r\n".
std::string NoticeText(Notice notice, uint32_t own, const SYSTEMTIME& date);

// Reads Version.ini, writes the own number back and update.txt (both replaced atomically) when a notice
// is due. The notice, or None (also when a file could not be written: error says which).
Notice RunVersionNotice(const std::string& versionIni, const std::string& updateText, uint32_t own,
                        const SYSTEMTIME& date, std::string* error = nullptr);

}  // namespace version
