#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// File handles opened by an fopen-like mode string. Handles are file
// descriptors; -1 means that no file is open. Names take the system's path forms
// and are resolved with SystemPath (the caller's text is never changed).
//
// Mode (only the first three characters count): 1st "r" read, "w" write,
// "a" write and append; 2nd "b" binary or "+" read and write; 3rd "b" binary,
// or "+" after a "b" ("rb+").
// Read opens an existing file; write and read-write open or create it and never
// truncate (callers truncate with TruncateFileAt). Append moves to the end once,
// after the open.
int OpenFileShared(const char* name, const char* mode);
int OpenFileShared(const std::string& name, const char* mode);
// Closes a handle greater than 0; anything else is ignored.
void CloseFile(int handle);
// method: 0 begin, 1 current, 2 end. The new position, or -1.
int64_t SeekFile(int handle, int64_t distance, int method);
int64_t TellFile(int handle);
// size * count bytes; the bytes read (0 on a fault). With shared data files on,
// the range from the current position is locked for the read.
size_t ReadFileBlock(int handle, void* buffer, size_t size, size_t count);
// size * count bytes; the bytes written, 0 on failure.
size_t WriteFileBlock(int handle, const void* buffer, size_t size, size_t count);
// The file size (0 on error; files beyond 4 GiB report 0xFFFFFFFF).
uint32_t GetFileSizeOf(int handle);
// Seeks to position from the start and, when that worked, ends the file there.
// The position, or -1.
int64_t TruncateFileAt(int handle, int64_t position);
bool LockFileRange(int handle, int64_t offset, int64_t length);
bool UnlockFileRange(int handle, int64_t offset, int64_t length);
// Creates every missing folder of path; true when the folder exists at the end.
// Paths longer than 1019 characters are refused.
bool MakeDirectoryPath(const std::string& path);

namespace core {

// [Parameter] ShareDataFiles of the user's SETTING.INI (default 0): lock the
// byte range of every ReadFileBlock so that two processes can share the data files.
void SetShareDataFiles(bool on);
bool ShareDataFiles();

}  // namespace core
