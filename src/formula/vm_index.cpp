/*
 * Keeps one indicator's texts, parameters, reference lines and compiled form, and manages their
 * lifetime. Texts sit in MemAlloc buffers that are reused until too small, while variables and
 * drawing statements hang on linked lists, the variables also in a table by number. Assign copies
 * only the source form and CopyFrom then compiles it; TakeCompiled moves a finished compiled form
 * from one indicator to another. Clear resets the content but leaves the buffers, the table block,
 * the recorded error and the chain link alone.
 */
#include "formula/vm_index.h"

#include <cstring>

#include "core/mem_alloc.h"
#include "formula/scanner.h"
#include "formula/vm_index_expression.h"

namespace {

constexpr int32_t kTextBufferMin = 4096;

// Copies text into a MemAlloc buffer of at least 4096 bytes, reusing buf when
// it is large enough. False (buf unchanged) when out of memory.
bool CopyText(char*& buf, const char* text)
{
    // A null text counts as empty. The limit below keeps length + 1 within int32_t, the type used
    // for the buffer sizes.
    const size_t length = text ? std::strlen(text) : 0;
    if (length >= 0x7FFFFFF0u)
        return false;
    const auto need = static_cast<int32_t>(length + 1);
    const int32_t size = need > kTextBufferMin ? need : kTextBufferMin;
    if (!buf || static_cast<int32_t>(MemSize(buf)) < need) {
        char* fresh = static_cast<char*>(MemAlloc(size));
        if (!fresh)
            return false;
        MemFree(buf);
        buf = fresh;
    }
    if (length)
        std::memcpy(buf, text, length);
    buf[length] = '\0';
    return true;
}

// Truncates to size - 1 bytes and zero-fills the rest, so a 200-byte message in the 128-byte error
// field keeps 127 bytes and a terminator, and nothing of an earlier message stays behind it.
void CopyField(char* dst, size_t size, const char* src)
{
    size_t n = std::strlen(src);
    if (n >= size)
        n = size - 1;
    std::memcpy(dst, src, n);
    std::memset(dst + n, 0, size - n);
}

}  // namespace

namespace formula {

namespace {

WindowTextReader g_windowTextReader = nullptr;

}  // namespace

void SetWindowTextReader(WindowTextReader reader)
{
    g_windowTextReader = reader;
}

// Clears text first, so without an installed reader the caller gets an empty string and not its
// old content.
bool ReadWindowText(HWND window, std::string& text)
{
    text.clear();
    return g_windowTextReader && g_windowTextReader(window, text);
}

}  // namespace formula

CVmIndex::CVmIndex() = default;

CVmIndex::~CVmIndex()
{
    // The chain is destroyed iteratively: a long chain must not recurse.
    CVmIndex* rest = next;
    next = nullptr;
    while (rest) {
        CVmIndex* following = rest->next;
        // Cut off before the delete, so the nested destructor finds no chain of its own to walk.
        rest->next = nullptr;
        delete rest;
        rest = following;
    }
    Clear();
    MemFree(m_variableTable);
    MemFree(formulaText);
    MemFree(notes);
}

void CVmIndex::DestroyCompiled()
{
    currentVariable = nullptr;
    delete variables;
    variables = nullptr;
    delete draws;
    draws = nullptr;
    // The table block stays for reuse. Its entries now dangle, and the zero count is what keeps
    // VariableAt and FindVariable away from them.
    m_variableCount = 0;
}

void CVmIndex::Clear()
{
    std::memset(name, 0, sizeof(name));
    std::memset(password, 0, sizeof(password));
    std::memset(description, 0, sizeof(description));
    if (formulaText)
        formulaText[0] = '\0';
    if (notes)
        notes[0] = '\0';
    flags = 0;
    // Old entries stay in the params and refLines arrays; the counts alone decide what is valid.
    paramCount = 0;
    refLineCount = 0;
    DestroyCompiled();
    instrument = nullptr;
    computedCount = 0;
    selected = 0;
    std::memset(titleRect, 0, sizeof(titleRect));
}

void CVmIndex::Assign(const CVmIndex& source)
{
    // Clear would wipe the source if both were the same object.
    if (&source == this)
        return;
    Clear();
    // Clear keeps the error, so it has to be reset separately here.
    SetError("", 0, 0);
    std::memcpy(name, source.name, sizeof(name));
    std::memcpy(password, source.password, sizeof(password));
    std::memcpy(description, source.description, sizeof(description));
    name[sizeof(name) - 1] = '\0';
    password[sizeof(password) - 1] = '\0';
    description[sizeof(description) - 1] = '\0';
    flags = source.flags;
    std::memcpy(params, source.params, sizeof(params));
    // Clamped because paramCount bounds every later access to params.
    paramCount = source.paramCount <= kMaxParams ? source.paramCount : kMaxParams;
    if (source.notes && source.notes[0])
        CopyText(notes, source.notes);
    if (source.formulaText && source.formulaText[0])
        CopyText(formulaText, source.formulaText);
}

// False for an empty formula, but by then the identity, flags, parameters and notes have already
// been replaced.
bool CVmIndex::CopyFrom(const CVmIndex& source)
{
    Assign(source);
    if (!formulaText || !formulaText[0])
        return false;
    return Compile(formulaText, true);
}

void CVmIndex::SetNotes(const char* text)
{
    if (text && text[0])
        CopyText(notes, text);
}

void CVmIndex::SetNotesText(const char* text)
{
    CopyText(notes, text ? text : "");
}

void CVmIndex::SetNotesFromWindow(HWND window)
{
    std::string text;
    formula::ReadWindowText(window, text);
    SetNotesText(text.c_str());
}

bool CVmIndex::SetFormulaText(const char* text)
{
    return CopyText(formulaText, text ? text : "");
}

void CVmIndex::SetError(const char* messageUtf8, int32_t position, int32_t length)
{
    CopyField(errorMessage, sizeof(errorMessage), messageUtf8 ? messageUtf8 : "");
    errorPosition = position;
    errorLength = length;
}

// Each pointer may be null. A given message buffer must hold 128 bytes, since the whole array is
// copied whatever the text length.
void CVmIndex::GetError(char* message, int32_t* position, int32_t* length) const
{
    if (message)
        std::memcpy(message, errorMessage, sizeof(errorMessage));
    if (position)
        *position = errorPosition;
    if (length)
        *length = errorLength;
}

bool CVmIndex::AddParam(const CVmIndexParam& param)
{
    if (paramCount >= kMaxParams)
        return false;
    char nameCopy[32];
    std::memcpy(nameCopy, param.name, sizeof(nameCopy));
    // Terminated before the search: a name filling all 32 bytes would measure 32, which FindParam
    // rejects as too long, and a duplicate would go unnoticed.
    nameCopy[31] = '\0';
    if (FindParam(nameCopy) >= 0)
        return false;
    params[paramCount] = param;
    std::memcpy(params[paramCount].name, nameCopy, sizeof(nameCopy));
    ++paramCount;
    return true;
}

CVmIndexParam* CVmIndex::GetParam(uint32_t n)
{
    return n < paramCount ? &params[n] : nullptr;
}

const CVmIndexParam* CVmIndex::GetParam(uint32_t n) const
{
    return n < paramCount ? &params[n] : nullptr;
}

// An index at or past paramCount is ignored. Unlike AddParam, this does not check the new name
// against the other parameters.
void CVmIndex::SetParam(uint32_t n, const CVmIndexParam& param)
{
    if (n < paramCount) {
        params[n] = param;
        params[n].name[31] = '\0';
    }
}

int32_t CVmIndex::FindParam(const char* text) const
{
    // Measuring up to 32, one more than the longest name, lets the overload reject an overlong
    // text instead of matching its first 31 characters.
    return text ? FindParam(text, static_cast<int32_t>(strnlen(text, 32))) : -1;
}

int32_t CVmIndex::FindParam(const char* text, int32_t length) const
{
    if (!text || length <= 0 || length > 31)
        return -1;
    for (uint32_t i = 0; i < paramCount; ++i) {
        if (formula::NameEqualsNoCase(text, length, params[i].name))
            return static_cast<int32_t>(i);
    }
    return -1;
}

// A value already present counts as success, even when the table is full, and keeps the decimals
// it was first added with.
bool CVmIndex::AddRefLine(double value, int32_t decimals)
{
    for (uint32_t i = 0; i < refLineCount; ++i) {
        if (refLines[i].value == value)
            return true;
    }
    if (refLineCount >= kMaxRefLines)
        return false;
    refLines[refLineCount].decimals = decimals;
    refLines[refLineCount].value = value;
    ++refLineCount;
    return true;
}

const CVmIndexRefLine* CVmIndex::GetRefLine(uint32_t n) const
{
    return n < refLineCount ? &refLines[n] : nullptr;
}

int32_t CVmIndex::FindVariable(const char* text) const
{
    return text ? FindVariable(text, static_cast<int32_t>(strnlen(text, 16))) : -1;
}

// The result is the position in m_variableTable, the same number VariableAt takes; -1 means not
// found.
int32_t CVmIndex::FindVariable(const char* text, int32_t length) const
{
    if (!text || length <= 0 || length > 15)
        return -1;
    for (uint32_t i = 0; i < m_variableCount; ++i) {
        if (formula::NameEqualsNoCase(text, length, m_variableTable[i]->name))
            return static_cast<int32_t>(i);
    }
    return -1;
}

void CVmIndex::AddVariable(CVmIndexVariable* variable)
{
    if (!variable)
        return;
    // The table doubles when full: 16, 32, 64 entries. Only the pointers move, so the variables
    // keep their addresses.
    if (m_variableCount == m_variableCapacity) {
        const uint32_t capacity = m_variableCapacity ? m_variableCapacity * 2 : 16;
        auto* table = static_cast<CVmIndexVariable**>(core::MemAllocArray(capacity, sizeof(CVmIndexVariable*)));
        if (!table)
            return;  // the compiler checks the count afterwards
        if (m_variableCount)
            std::memcpy(table, m_variableTable, m_variableCount * sizeof(CVmIndexVariable*));
        MemFree(m_variableTable);
        m_variableTable = table;
        m_variableCapacity = capacity;
    }
    variable->next = nullptr;
    // The last table entry is also the tail of the list, so appending needs no walk, and list
    // order and numbering stay the same.
    if (m_variableCount)
        m_variableTable[m_variableCount - 1]->next = variable;
    else
        variables = variable;
    m_variableTable[m_variableCount++] = variable;
}

// Appends at the end, so the list keeps the order in which statements were added.
void CVmIndex::AddDraw(CVmIndexDraw* draw)
{
    if (!draw)
        return;
    draw->next = nullptr;
    CVmIndexDraw** tail = &draws;
    while (*tail)
        tail = &(*tail)->next;
    *tail = draw;
}

// from must be a different indicator, because this one's compiled form is destroyed first.
void CVmIndex::TakeCompiled(CVmIndex& from)
{
    DestroyCompiled();
    MemFree(m_variableTable);
    variables = from.variables;
    draws = from.draws;
    m_variableTable = from.m_variableTable;
    m_variableCount = from.m_variableCount;
    m_variableCapacity = from.m_variableCapacity;
    std::memcpy(refLines, from.refLines, sizeof(refLines));
    refLineCount = from.refLineCount;
    // Ownership has passed over; clearing the pointers stops from's destructor from freeing the
    // same objects again.
    from.variables = nullptr;
    from.draws = nullptr;
    from.currentVariable = nullptr;
    from.m_variableTable = nullptr;
    from.m_variableCount = 0;
    from.m_variableCapacity = 0;
    from.refLineCount = 0;
}

// With first = 9 and three matching lines, they get entries 9, 10 and 3, and 4 is returned. Lines
// that are skipped use up no entry.
int CVmIndex::SetDefaultColors(int first, const uint32_t* scheme)
{
    int n = first;
    for (CVmIndexVariable* v = variables; v; v = v->next) {
        if (!(v->flags & CVmIndexVariable::Drawn) || (v->flags & CVmIndexVariable::ExplicitColour))
            continue;
        const uint8_t s = v->style;
        if (!(s == kStyleLine || s == kStyleCircleDot || (s >= kStyleStick && s <= kStyleVolumeProfile)))
            continue;
        // A missing scheme or an entry outside 0..63 gives colour 0, yet the counter still
        // advances.
        v->colour = (scheme && n >= 0 && n < 64) ? scheme[n] : 0;
        if (++n >= 11)
            n = 3;
    }
    return n;
}

bool CVmIndex::ReferencesSecurity(const FormulaInstrumentKey& key, bool followChain) const
{
    // Without followChain the step yields null, so the loop ends after this indicator.
    for (const CVmIndex* index = this; index; index = followChain ? index->next : nullptr) {
        if (index->variables && index->variables->ReferencesSecurity(key))
            return true;
        if (index->draws && index->draws->ReferencesSecurity(key))
            return true;
    }
    return false;
}
