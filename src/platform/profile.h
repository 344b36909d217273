#pragma once

#include <cstddef>
#include <string>

#include "platform/win_types.h"

// Profile (INI) files with the Windows semantics. The file is read fresh on every call; a missing
// file gives the defaults. Section and key names compare case-insensitively (ASCII letters only);
// values are raw bytes (GBK), trimmed of blanks, with one pair of surrounding quotes stripped.
// Every write replaces the file atomically and keeps the other lines and comments.
// `file` takes the system's path forms (`..\CFG\SETTING.INI`) and goes through SystemPath.

// section null: the section names; key null: the keys of the section; both as NUL-separated lists
// ending in a double NUL, cut to size-2 characters + two NULs (section names that fill the buffer
// exactly count as cut: size-2). Otherwise the value (or def when the
// key is missing; def null counts as ""), cut to size-1 characters + NUL. Returns the number of
// characters copied, not counting the final NUL (Windows: size-1 / size-2 when cut).
DWORD GetPrivateProfileString(const char* section, const char* key, const char* def, char* buf, DWORD size,
                              const std::string& file);
// Leading blanks, an optional sign, "0x" hex or decimal digits up to the first non-digit; def when
// the key is missing or empty. A value without digits gives 0.
UINT GetPrivateProfileInt(const char* section, const char* key, int def, const std::string& file);
// The lines of a section as a double-NUL list, cut as above: "key=value" lines, and lines without
// "=" as they stand; blank lines and comments left out.
DWORD GetPrivateProfileSection(const char* section, char* buf, DWORD size, const std::string& file);
DWORD GetPrivateProfileSectionNames(char* buf, DWORD size, const std::string& file);

// key null erases the section; value null erases the key. Creates the file and the section when
// missing. FALSE when section is null or the file cannot be replaced.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const std::string& file);
// Replaces the section's lines with the double-NUL list `lines` ("key=value\0...\0\0").
BOOL WritePrivateProfileSection(const char* section, const char* lines, const std::string& file);

// A profile file bigger than this is not one: reads give the defaults, writes fail (it is kept).
constexpr size_t kMaxProfileBytes = 16u << 20;
// True when file exists and is bigger than kMaxProfileBytes.
bool ProfileFileTooLarge(const std::string& file);

// Convenience: the value as a std::string, cut to maxLen bytes as a buffer of maxLen+1 would.
std::string ReadProfileString(const char* section, const char* key, const char* def, const std::string& file,
                              size_t maxLen = 4095);
