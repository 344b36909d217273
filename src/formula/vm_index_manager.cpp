#include "formula/vm_index_manager.h"

#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "core/des_enc.h"
#include "core/util_data.h"
#include "formula/vm_index.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/profile.h"

static_assert(std::endian::native == std::endian::little, "library records are written as stored in memory");

namespace {

constexpr char kMagic[7] = {'V', 'm', 'I', 'n', 'd', 'e', 'x'};
constexpr uint32_t kVersion = 1;
constexpr uint32_t kMaxDescription = 511;

const char kLoadSystemFailed[] = "读取系统指标配置文件时出现错误，请重新安装本软件。  ";
const char kSystemDamaged[] = "系统指标配置文件出错，请重新安装本软件。  ";
const char kLoadUserFailed[] = "读取自定义指标配置文件时出现错误。  ";
const char kSomeNotImported[] = "部分技术分析指标未能导入，这些指标可能是由较新版本的软件所生成。  ";
const char kSaveOpenFailed[] = "保存指标时出现错误：打开文件失败。  ";
const char kSaveWriteFailed[] = "保存指标时出现错误：无法写入文件。  ";

void ShowError(const char* text)
{
    MessageBox(0, text, "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
}

bool SameName(const char* a, const char* b)
{
    return GbkCompareNoCase(a, b) == 0;
}

// Copies at most max bytes of text (cut on a character boundary) into a
// zeroed field of max + 1 bytes.
void CopyName(char* field, size_t fieldSize, const char* text, size_t textLength)
{
    std::memset(field, 0, fieldSize);
    const size_t n = GbkCutLength(std::string_view(text, strnlen(text, textLength)), fieldSize - 1);
    std::memcpy(field, text, n);
}

// Reads from plain content; every length is bounded by what remains.
class Reader {
public:
    explicit Reader(std::string_view data) : m_data(data) {}

    bool Bytes(void* out, size_t n)
    {
        if (m_data.size() - m_pos < n)
            return false;
        std::memcpy(out, m_data.data() + m_pos, n);
        m_pos += n;
        return true;
    }
    bool U32(uint32_t& v) { return Bytes(&v, 4); }
    bool U8(uint8_t& v) { return Bytes(&v, 1); }
    // A text of n bytes (at most the first keep bytes kept).
    bool Text(uint32_t n, std::string& out, size_t keep = SIZE_MAX)
    {
        if (m_data.size() - m_pos < n)
            return false;
        out.assign(m_data.data() + m_pos, std::min<size_t>(n, keep));
        m_pos += n;
        return true;
    }
    bool Skip(uint32_t n)
    {
        if (m_data.size() - m_pos < n)
            return false;
        m_pos += n;
        return true;
    }
    size_t Remaining() const { return m_data.size() - m_pos; }

private:
    std::string_view m_data;
    size_t m_pos = 0;
};

enum class RecordResult { Ok, CompileFailed, Truncated };

// One indicator record after its marker byte.
RecordResult ReadRecord(Reader& in, std::unique_ptr<CVmIndex>& out)
{
    auto index = std::unique_ptr<CVmIndex>(new (std::nothrow) CVmIndex);
    if (!index)
        return RecordResult::Truncated;
    char name[16];
    char password[32];
    if (!in.Bytes(name, 16) || !in.Bytes(password, 32))
        return RecordResult::Truncated;
    CopyName(index->name, sizeof(index->name), name, sizeof(name));
    CopyName(index->password, sizeof(index->password), password, sizeof(password));

    uint32_t length = 0;
    std::string text;
    if (!in.U32(length) || !in.Text(length, text, kMaxDescription))
        return RecordResult::Truncated;
    CopyName(index->description, sizeof(index->description), text.c_str(), text.size());

    uint32_t paramCount = 0;
    if (!in.U32(paramCount) || in.Remaining() / 72 < paramCount)
        return RecordResult::Truncated;
    for (uint32_t i = 0; i < paramCount; ++i) {
        char paramName[32];
        double values[5];
        in.Bytes(paramName, 32);
        in.Bytes(values, sizeof(values));
        CVmIndexParam param{};
        CopyName(param.name, sizeof(param.name), paramName, sizeof(paramName));
        param.min = values[0];
        param.max = values[1];
        param.defaultValue = values[2];
        param.step = values[3];
        param.value = values[4];
        index->AddParam(param);  // beyond the sixteenth, or a repeated name: dropped
    }

    std::string formula;
    if (!in.U32(length) || !in.Text(length, formula))
        return RecordResult::Truncated;
    const bool compiled = index->Compile(formula.c_str(), true);

    std::string notes;
    uint32_t flags = 0;
    if (!in.U32(length) || !in.Text(length, notes) || !in.U32(flags))
        return RecordResult::Truncated;
    if (!compiled)
        return RecordResult::CompileFailed;
    index->SetNotes(notes.c_str());
    // The stored flags replace the compiler's, except that a formula using a
    // whole-series function stays marked so.
    index->flags = flags | (index->flags & CVmIndex::WholeSeries);
    out = std::move(index);
    return RecordResult::Ok;
}

void PutU32(std::string& out, uint32_t v)
{
    out.append(reinterpret_cast<const char*>(&v), 4);
}

void PutField(std::string& out, const char* text, size_t fieldSize)
{
    const size_t n = strnlen(text, fieldSize - 1);
    out.append(text, n);
    out.append(fieldSize - n, '\0');
}

void PutText(std::string& out, const char* text, size_t maxLength)
{
    const size_t n = text ? strnlen(text, maxLength) : 0;
    PutU32(out, uint32_t(n));
    if (n)
        out.append(text, n);
}

void WriteRecord(std::string& out, const CVmIndex& index)
{
    out.push_back(1);
    PutField(out, index.name, 16);
    PutField(out, index.password, 32);
    PutText(out, index.description, kMaxDescription);
    const uint32_t paramCount = std::min(index.paramCount, CVmIndex::kMaxParams);
    PutU32(out, paramCount);
    for (uint32_t i = 0; i < paramCount; ++i) {
        const CVmIndexParam& p = index.params[i];
        PutField(out, p.name, 32);
        const double values[5] = {p.min, p.max, p.defaultValue, p.step, p.value};
        out.append(reinterpret_cast<const char*>(values), sizeof(values));
    }
    PutText(out, index.formulaText, 0x7FFFFFFF);
    PutText(out, index.notes, 0x7FFFFFFF);
    PutU32(out, index.flags);
}

}  // namespace

// Groups.

CVmIndexGroup::CVmIndexGroup(const char* groupName)
{
    SetName(groupName);
}

CVmIndexGroup::~CVmIndexGroup()
{
    delete first;  // the head owns its chain
    // The groups after this one, without deep recursion.
    while (CVmIndexGroup* g = next) {
        next = g->next;
        g->next = nullptr;
        delete g;
    }
}

void CVmIndexGroup::SetName(const char* groupName)
{
    CopyName(name, sizeof(name), groupName ? groupName : "", 1024);
}

void CVmIndexGroup::Add(CVmIndex* index)
{
    if (!index)
        return;
    index->next = nullptr;
    CVmIndex** tail = &first;
    while (*tail)
        tail = &(*tail)->next;
    *tail = index;
    ++count;
}

void CVmIndexGroup::SetList(CVmIndex* firstIndex)
{
    first = firstIndex;
    count = 0;
    for (CVmIndex* i = first; i; i = i->next)
        ++count;
}

// The manager.

CVmIndexManager::CVmIndexManager() = default;

CVmIndexManager::~CVmIndexManager()
{
    {
        std::lock_guard state(m_saveState);
        m_savePending = false;  // a queued repeat is dropped; the running save ends
    }
    if (m_saveThread.joinable())
        m_saveThread.join();
    Clear();
}

void CVmIndexManager::Clear()
{
    delete groups;
    groups = nullptr;
}

void CVmIndexManager::SetFiles(std::string systemFile, std::string userFile)
{
    m_systemFile = std::move(systemFile);
    m_userFile = std::move(userFile);
    m_filesSet = true;
}

void CVmIndexManager::SetLibraryKey(std::string key)
{
    m_key = std::move(key);
    m_keySet = true;
}

void CVmIndexManager::ResolveFiles()
{
    if (!m_filesSet) {
        m_systemFile = SystemPath(kSystemFile);
        const std::string userFolder = UtilData() ? UtilData()->UserPath() : UserDataFolder();
        m_userFile = userFolder.empty() ? std::string() : SystemPath(userFolder + kUserFileName);
        m_filesSet = true;
    }
    if (!m_keySet) {
        m_key = formula::LibraryKeySetting();
        m_keySet = true;
    }
}

const std::string& CVmIndexManager::SystemFile() const
{
    return m_systemFile;
}

const std::string& CVmIndexManager::UserFile() const
{
    return m_userFile;
}

CVmIndex* CVmIndexManager::FindIndex(const char* indexName) const
{
    if (!indexName)
        return nullptr;
    for (CVmIndexGroup* g = groups; g; g = g->next) {
        for (CVmIndex* i = g->first; i; i = i->next) {
            if (SameName(i->name, indexName))
                return i;
        }
    }
    return nullptr;
}

CVmIndex* CVmIndexManager::IndexAt(uint32_t n) const
{
    for (CVmIndexGroup* g = groups; g; g = g->next) {
        for (CVmIndex* i = g->first; i; i = i->next) {
            if (n-- == 0)
                return i;
        }
    }
    return nullptr;
}

bool CVmIndexManager::CopyIndex(const char* indexName, CVmIndex* target) const
{
    if (!target)
        return false;
    const CVmIndex* found = FindIndex(indexName);
    if (!found) {
        target->SetError("指标未定义", 0, 0);
        return false;
    }
    target->CopyFrom(*found);
    return true;
}

CVmIndexGroup* CVmIndexManager::FindGroup(const char* groupName) const
{
    for (CVmIndexGroup* g = groups; g; g = g->next) {
        if (groupName && SameName(g->name, groupName))
            return g;
    }
    return nullptr;
}

void CVmIndexManager::AddGroup(CVmIndexGroup* group)
{
    if (!group)
        return;
    CVmIndexGroup** tail = &groups;
    while (*tail)
        tail = &(*tail)->next;
    *tail = group;
}

// Reading.

bool CVmIndexManager::ReadPlain(std::string_view plain, bool userFile, int32_t& compileFailures)
{
    Reader in(plain);
    char magic[7];
    uint32_t version = 0;
    if (!in.Bytes(magic, 7) || std::memcmp(magic, kMagic, 7) != 0 || !in.U32(version) || version != kVersion)
        return false;
    for (;;) {
        char groupName[32];
        if (!in.Bytes(groupName, 32))
            break;  // the normal end
        CVmIndexGroup* target = nullptr;
        std::unique_ptr<CVmIndexGroup> fresh;
        char cut[32];
        CopyName(cut, sizeof(cut), groupName, sizeof(groupName));
        if (userFile)
            target = FindGroup(cut);
        if (!target) {
            fresh.reset(new CVmIndexGroup(cut));
            target = fresh.get();
        }
        bool truncated = false;
        for (;;) {
            uint8_t marker = 0;
            if (!in.U8(marker)) {
                truncated = true;
                break;
            }
            if (marker == 0)
                break;
            std::unique_ptr<CVmIndex> index;
            const RecordResult r = ReadRecord(in, index);
            if (r == RecordResult::Truncated) {
                truncated = true;
                break;
            }
            if (r == RecordResult::CompileFailed) {
                ++compileFailures;
                continue;
            }
            target->Add(index.release());
        }
        if (fresh)
            AddGroup(fresh.release());
        if (truncated)
            break;
    }
    return true;
}

// Deciphers a library file with the library key; a file whose key check
// does not match it is tried with the shipped default key, so that files
// written before the key was changed are still read.
CDesEnc::Result CVmIndexManager::Decipher(std::string_view enciphered, std::string& plain) const
{
    const CDesEnc::Result r = CDesEnc(m_key).Decrypt(enciphered, plain);
    if (r != CDesEnc::Result::WrongKey || m_key == kDefaultLibraryKey)
        return r;
    return CDesEnc(kDefaultLibraryKey).Decrypt(enciphered, plain);
}

bool CVmIndexManager::Load()
{
    ResolveFiles();
    int32_t failures = 0;

    std::string enciphered;
    std::string plain;
    if (!ReadWholeFile(m_systemFile, kMaxLibraryBytes, enciphered) ||
        Decipher(enciphered, plain) != CDesEnc::Result::Ok) {
        ShowError(kLoadSystemFailed);
        return false;
    }
    if (!ReadPlain(plain, false, failures)) {
        ShowError(kSystemDamaged);
        return false;
    }

    // No user library yet, one that does not decipher, or a wrong magic or
    // version: false without a message. One that exists but cannot be read
    // is reported.
    bool userRead = false;
    if (!m_userFile.empty() && FileExists(m_userFile)) {
        if (!ReadWholeFile(m_userFile, kMaxLibraryBytes, enciphered))
            ShowError(kLoadUserFailed);
        else if (Decipher(enciphered, plain) == CDesEnc::Result::Ok)
            userRead = ReadPlain(plain, true, failures);
    }
    if (failures > 0)
        MessageBox(0, kSomeNotImported, "提示", MB_OK | MB_ICONWARNING | MB_TOPMOST);
    return userRead;
}

// Writing.

std::string CVmIndexManager::WritePlain(bool systemIndicators) const
{
    std::string out(kMagic, 7);
    PutU32(out, kVersion);
    for (const CVmIndexGroup* g = groups; g; g = g->next) {
        PutField(out, g->name, 32);
        for (const CVmIndex* i = g->first; i; i = i->next) {
            if (((i->flags & CVmIndex::SystemIndicator) != 0) == systemIndicators)
                WriteRecord(out, *i);
        }
        out.push_back(0);
    }
    return out;
}

// Each file is enciphered in memory and replaced atomically. The user file
// is written even when the system file cannot be (a read-only program folder).
bool CVmIndexManager::Save()
{
    EAutoLock guard(&lock);
    ResolveFiles();
    const CDesEnc cipher(m_key);
    bool ok = true;
    const struct {
        bool system;
        const std::string* path;
    } files[] = {{true, &m_systemFile}, {false, &m_userFile}};
    for (const auto& f : files) {
        std::string enciphered;
        if (f.path->empty() || cipher.Encrypt(WritePlain(f.system), enciphered) != CDesEnc::Result::Ok) {
            ShowError(kSaveOpenFailed);
            ok = false;
            continue;
        }
        if (!WriteFileAtomic(*f.path, enciphered)) {
            ShowError(FileExists(*f.path) || DirectoryExists(*f.path) ? kSaveWriteFailed : kSaveOpenFailed);
            ok = false;
        }
    }
    return ok;
}

void CVmIndexManager::SaveThreadBody()
{
    for (;;) {
        SaveThreadProc(this);
        std::lock_guard state(m_saveState);
        if (!m_savePending) {
            m_saveRunning = false;
            return;
        }
        m_savePending = false;
    }
}

bool CVmIndexManager::SaveAsync()
{
    std::lock_guard state(m_saveState);
    if (m_saveRunning) {
        m_savePending = true;
        return true;
    }
    if (m_saveThread.joinable())
        m_saveThread.join();  // finished: it cleared m_saveRunning as its last step
    try {
        m_saveRunning = true;
        m_saveThread = std::thread(&CVmIndexManager::SaveThreadBody, this);
    } catch (...) {
        m_saveRunning = false;
        return false;
    }
    return true;
}

void CVmIndexManager::WaitForSave()
{
    std::thread finished;
    {
        std::lock_guard state(m_saveState);
        finished = std::move(m_saveThread);
    }
    if (finished.joinable())
        finished.join();
}

uint32_t SaveThreadProc(CVmIndexManager* manager)
{
    EAutoLock guard(&manager->lock);
    manager->Save();
    return 0;
}

CVmIndexManager* VmIndexManager()
{
    static CVmIndexManager manager;
    return &manager;
}

std::string formula::LibraryKeySetting()
{
    const char* def = CVmIndexManager::kDefaultLibraryKey;
    if (!UtilData())
        return def;
    std::string key = ReadProfileString("Formula", "LibraryKey", def, UtilData()->SettingFile(), 16);
    return key.empty() ? std::string(def) : key;
}
