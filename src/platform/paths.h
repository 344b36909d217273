#pragma once

#include <string>
#include <string_view>

// Paths in the system's own forms (`..\CFG\SETTING.INI`, `.\update\update.ini`) mapped to this file
// system: '\' becomes '/', and each component that exists in some letter case is replaced by the
// existing entry's name (ASCII case-insensitive; the first exact match wins). Components that do not
// exist are kept as written. Relative paths stay relative to the current directory.
std::string SystemPath(std::string_view path);

// The executable's full path (from /proc/self/exe); empty when it cannot be read.
std::string ProgramFilePath();
// The executable's folder, ending in '/'; empty when it cannot be read.
std::string ProgramFolder();
// $XDG_DATA_HOME, else $HOME/.local/share (HOME unset: the password entry's home); no trailing '/';
// empty when neither can be found.
std::string AppDataFolder();
// AppDataFolder() + "/vemo/"; empty when AppDataFolder() is empty.
std::string UserDataFolder();

bool SetCurrentDirectory(const std::string& path);
// Absolute, ending without '/' (except "/"); empty on failure.
std::string GetCurrentDirectory();

// A name from a peer or a file that may become one path component: non-empty, at most
// kMaxPathPart bytes, no '/', '\\', NUL or control byte (< 0x20, 0x7F), not "." or "..".
// GBK bytes (0x80-0xFF) are allowed.
constexpr size_t kMaxPathPart = 200;
bool IsSafePathPart(std::string_view name);
// A GBK name made into a safe UTF-8 file name: separators, control bytes and ':' '*' '?' '"' '<' '>'
// '|' become '_'; "." / ".." / empty become "_"; cut to kMaxPathPart bytes at a character boundary.
std::string SafeFileNameFromGbk(std::string_view gbkName);
