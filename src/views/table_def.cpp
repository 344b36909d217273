/*
 * Reads, keeps and writes the column definitions of the quote table in one object shared by the
 * whole program. LoadTableDefs fills it once; before that the definitions hold -1 and
 * SaveTableDefs refuses to write. ParseNumberList and JoinNumbers turn the column lists from text
 * to numbers and back.
 */
#include "views/table_def.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/util_data.h"
#include "platform/profile.h"
#include "views/mvc_data.h"
#include "views/view_attr.h"

namespace {

constexpr const char* kDefaultIds = "0,9,1,3,6,10,11,7,24,8,4,5,12,13,21,2";
constexpr const char* kDefaultWidths = "8,8,8,8,8,8,8,8,8,8,8,8,8,8,8,8";
// Must match the number of entries in both default lists; with a larger count the columns beyond
// them would stay -1.
constexpr int kDefaultCount = 16;
constexpr int kDefaultWidthUnits = 8;
// Room for 64 numbers of any width: a longer value is cut at a comma, never past the buffer.
constexpr DWORD kListBufferSize = 1024;

// Must run before the lists are read, because ParseNumberList leaves positions without a number
// untouched.
void FillUnset(TTableDef& d)
{
    d.count = -1;
    std::fill(std::begin(d.columns), std::end(d.columns), -1);
    std::fill(std::begin(d.widths), std::end(d.widths), -1);
    d.defaultSort = -1;
    d.fixedCols = -1;
}

std::string SectionName(int k) { return "TableDef" + std::to_string(k); }

}  // namespace

TTableDefs::TTableDefs()
{
    for (TTableDef& d : m_defs)
        FillUnset(d);
}

TTableDef& TTableDefs::Def(int k)
{
    // k counts from 1: 1 gives m_defs[0], while 0 or 9 gives m_defs[6], so the index stays inside
    // the array.
    return m_defs[(k >= 1 && k <= kDefinitionCount ? k : kDefinitionCount) - 1];
}

const TTableDef& TTableDefs::Def(int k) const
{
    return m_defs[(k >= 1 && k <= kDefinitionCount ? k : kDefinitionCount) - 1];
}

void TTableDefs::Load(const std::string& settingFile, const MVCDATA_12* layout)
{
    for (int k = 1; k <= kDefinitionCount; ++k) {
        TTableDef& d = Def(k);
        FillUnset(d);
        const std::string section = SectionName(k);
        const int count = int(GetPrivateProfileInt(section.c_str(), "Count", kDefaultCount, settingFile));
        d.defaultSort = 0;
        // The file hands the choice to the pane's layout record; without one the definition has no
        // columns.
        if (count <= 0) {
            const int n = layout ? int(std::min<uint32_t>(layout->columnCount, TTableDef::kMaxColumns)) : 0;
            d.count = n;
            for (int i = 0; i < n; ++i) {
                d.columns[i] = layout->columns[i];
                d.widths[i] = kDefaultWidthUnits;
            }
            // The inner max keeps the upper bound at 0 when n is 0, as std::clamp needs low <=
            // high. With 16 columns a stateWord of 20 becomes 15.
            d.fixedCols = layout ? std::clamp(layout->stateWord, 0, std::max(0, n - 1)) : 0;
            continue;
        }
        d.count = std::min(count, TTableDef::kMaxColumns);
        const int fixed = int(GetPrivateProfileInt(section.c_str(), "FixedCol", 0, settingFile));
        // count is at least 1 here, so the upper bound cannot fall below 0.
        d.fixedCols = std::clamp(fixed, 0, d.count - 1);
        char buffer[kListBufferSize];
        GetPrivateProfileString(section.c_str(), "Id", kDefaultIds, buffer, sizeof buffer, settingFile);
        // The list is read independently of Count: with Count 5 and three ids the last two columns
        // stay -1, and ids beyond Count are stored but not saved.
        report::ParseNumberList(buffer, d.columns, TTableDef::kMaxColumns);
        GetPrivateProfileString(section.c_str(), "ColWidth", kDefaultWidths, buffer, sizeof buffer, settingFile);
        report::ParseNumberList(buffer, d.widths, TTableDef::kMaxColumns);
    }
}

bool TTableDefs::Save(const std::string& settingFile) const
{
    // Writing goes on after a failure, so one refused value does not hold back the rest; the
    // result is false if any write failed.
    bool ok = true;
    for (int k = 1; k <= kDefinitionCount; ++k) {
        const TTableDef& d = Def(k);
        // A definition filled from the layout is written out with its own columns, so the next
        // Load takes them from the file.
        const int count = std::clamp(d.count, 0, TTableDef::kMaxColumns);
        const std::string section = SectionName(k);
        ok &= WritePrivateProfileString(section.c_str(), "Count", std::to_string(count).c_str(), settingFile) != 0;
        ok &= WritePrivateProfileString(section.c_str(), "FixedCol", std::to_string(d.fixedCols).c_str(),
                                        settingFile) != 0;
        ok &= WritePrivateProfileString(section.c_str(), "Id", report::JoinNumbers(d.columns, count).c_str(),
                                        settingFile) != 0;
        ok &= WritePrivateProfileString(section.c_str(), "ColWidth", report::JoinNumbers(d.widths, count).c_str(),
                                        settingFile) != 0;
    }
    return ok;
}

bool TTableDefs::MoveColumn(int k, int from, int to)
{
    TTableDef& d = Def(k);
    const int count = std::clamp(d.count, 0, TTableDef::kMaxColumns);
    if (from < 0 || from >= count || to < 0 || to >= count)
        return false;
    if (from == to)
        return true;
    // Kept aside because the shift overwrites this place. Moving 0 to 2 in 0,9,1,3 closes the gap
    // and gives 9,1,0,3. The ranges overlap, hence memmove, and both arrays must shift alike to
    // keep each width with its column.
    const int32_t code = d.columns[from];
    const int32_t width = d.widths[from];
    if (from < to) {
        std::memmove(d.columns + from, d.columns + from + 1, size_t(to - from) * sizeof(int32_t));
        std::memmove(d.widths + from, d.widths + from + 1, size_t(to - from) * sizeof(int32_t));
    } else {
        std::memmove(d.columns + to + 1, d.columns + to, size_t(from - to) * sizeof(int32_t));
        std::memmove(d.widths + to + 1, d.widths + to, size_t(from - to) * sizeof(int32_t));
    }
    d.columns[to] = code;
    d.widths[to] = width;
    return true;
}

int TTableDefs::ChooseDefinition(bool hasBlock, int blockKind, int marketKind)
{
    // These cases go to definition 7 whatever the market kind is.
    if (!hasBlock || blockKind == 2 || blockKind == 3)
        return 7;
    switch (marketKind) {
    case 2: return 1;
    case 1: return 2;
    case 3: return 3;
    case 4: return 4;
    case 6: return 5;
    case 7: return 6;
    default: return 7;
    }
}

namespace report {

namespace {
TTableDefs* g_defs = nullptr;
bool g_loaded = false;
}  // namespace

TTableDefs& TableDefs()
{
    if (!g_defs)
        g_defs = new TTableDefs();  // program lifetime
    return *g_defs;
}

bool TableDefsLoaded() { return g_loaded; }

void LoadTableDefs(const MVCDATA_12* layout)
{
    // The layout of the first caller serves all later tables.
    if (g_loaded)
        return;
    const TUtilData* util = UtilData();
    TableDefs().Load(util ? util->SettingFile() : views::UserFile("SETTING.INI"), layout);
    g_loaded = true;
}

void ResetTableDefs()
{
    g_loaded = false;
    // Assigned in place, so references handed out by TableDefs stay valid.
    TableDefs() = TTableDefs();
}

bool SaveTableDefs()
{
    // Without this test the unset definitions would be written over the user's columns with Count
    // 0.
    if (!g_loaded)
        return false;
    const TUtilData* util = UtilData();
    return TableDefs().Save(util ? util->SettingFile() : views::UserFile("SETTING.INI"));
}

std::string JoinNumbers(const int32_t* values, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ',';
        text += std::to_string(values[i]);
    }
    return text;
}

int ParseNumberList(const char* text, int32_t* out, int max)
{
    int n = 0;
    const char* p = text;
    // "8, 10,x" gives 8 and 10 and returns 2: strtol skips the blank before 10, and the x ends the
    // scan.
    while (n < max && p && *p) {
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(p, &end, 10);
        // Where long has 32 bits an overflow shows as ERANGE; where it has 64, the comparisons
        // catch it.
        if (end == p || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
            break;
        out[n++] = int32_t(v);
        while (*end == ' ')
            ++end;
        if (*end != ',')
            break;
        p = end + 1;
    }
    return n;
}

}  // namespace report
