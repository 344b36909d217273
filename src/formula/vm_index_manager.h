#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "core/critical_section.h"
#include "core/des_enc.h"

class CVmIndex;

// One named group of the indicator library: owns its chain of indicators and
// the groups after it.
class CVmIndexGroup {
public:
    CVmIndexGroup() = default;
    explicit CVmIndexGroup(const char* groupName);
    ~CVmIndexGroup();
    CVmIndexGroup(const CVmIndexGroup&) = delete;
    CVmIndexGroup& operator=(const CVmIndexGroup&) = delete;

    // Name cut to 31 bytes (on a character boundary).
    void SetName(const char* groupName);
    // Appends to the chain and counts it.
    void Add(CVmIndex* index);
    // Makes that chain the group's and recounts it (the old chain is not freed).
    void SetList(CVmIndex* firstIndex);

    char name[32] = {};
    uint32_t count = 0;
    CVmIndex* first = nullptr;
    CVmIndexGroup* next = nullptr;
};

// The indicator library: the system indicators shipped in the program folder
// and the user's own, in named groups, read from two enciphered files and
// written back on a save thread.
//
// Plain content of a library file (little-endian), before enciphering:
//    0  7  "VmIndex"
//    7  4  version 1
//   11     groups to the end of the file:
//          32  group name, NUL-padded
//              for each indicator: marker byte 1, then the record
//           1  marker byte 0
// Indicator record:
//   16 name | 32 password | u32 L, L bytes description | u32 N, N x 72
//   parameters (32 name, min, max, default, step, value as doubles) |
//   u32 F, F bytes formula | u32 U, U bytes usage notes | u32 flags
class CVmIndexManager {
public:
    static constexpr const char* kDefaultLibraryKey = "K3RMZ8TQ2HXD5JCE";
    static constexpr const char* kSystemFile = "..\\CFG\\VmIndexS.dat";
    static constexpr const char* kUserFileName = "vmindexu.dat";
    // Largest library file read.
    static constexpr size_t kMaxLibraryBytes = size_t(64) << 20;

    CVmIndexManager();
    // Waits for a running save, then destroys every group.
    ~CVmIndexManager();
    CVmIndexManager(const CVmIndexManager&) = delete;
    CVmIndexManager& operator=(const CVmIndexManager&) = delete;

    // Reads the system file, then the user file; true when both were read.
    bool Load();
    // Writes both files (the lock is taken for the whole save); true when
    // both were written.
    bool Save();
    // Saves on the save thread; a save asked for while one runs is done once
    // more after it. True when the save was started or queued.
    bool SaveAsync();
    // Blocks until no save runs or is queued (tests, shutdown).
    void WaitForSave();

    CVmIndex* FindIndex(const char* indexName) const;
    CVmIndex* IndexAt(uint32_t n) const;
    // Copies the library indicator into target (CVmIndex::CopyFrom); without
    // one, target's error becomes "指标未定义" and the answer is false.
    bool CopyIndex(const char* indexName, CVmIndex* target) const;
    CVmIndexGroup* FindGroup(const char* groupName) const;
    void AddGroup(CVmIndexGroup* group);
    // Destroys every group.
    void Clear();

    // File names and cipher key; by default ..\CFG\VmIndexS.dat, the user
    // folder's vmindexu.dat and the "LibraryKey" setting.
    void SetFiles(std::string systemFile, std::string userFile);
    void SetLibraryKey(std::string key);
    const std::string& SystemFile() const;
    const std::string& UserFile() const;

    // The plain content of one file: the system indicators (SystemIndicator
    // set) or the user's.
    std::string WritePlain(bool systemIndicators) const;
    // Reads plain content into the library. A user file merges groups of
    // known names. Counts the records that did not compile; false for a
    // wrong magic or version.
    bool ReadPlain(std::string_view plain, bool userFile, int32_t& compileFailures);

    CVmIndexGroup* groups = nullptr;
    ECriticalSection lock;

private:
    void ResolveFiles();
    CDesEnc::Result Decipher(std::string_view enciphered, std::string& plain) const;
    void SaveThreadBody();

    std::string m_systemFile;
    std::string m_userFile;
    std::string m_key;
    bool m_filesSet = false;
    bool m_keySet = false;

    std::mutex m_saveState;
    std::thread m_saveThread;
    bool m_saveRunning = false;
    bool m_savePending = false;
};

// The one library of the program.
CVmIndexManager* VmIndexManager();

// The save thread's body: Save under the lock; returns 0.
uint32_t SaveThreadProc(CVmIndexManager* manager);

namespace formula {
// The library key from the user's SETTING.INI, section "Formula", key
// "LibraryKey"; the shipped default when not set.
std::string LibraryKeySetting();
}  // namespace formula
