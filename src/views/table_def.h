#pragma once

#include <cstdint>
#include <string>

struct MVCDATA_12;

// The quote table's seven column definitions, SETTING.INI [TableDef1] .. [TableDef7]:
//   Count     number of columns (default 16; above 64 taken as 64; 0 or less: the pane's layout
//             record gives the columns, each 8 units wide)
//   FixedCol  fixed columns at the left (kept below Count)
//   Id        column codes, comma-separated decimal
//   ColWidth  width units, comma-separated (digits of the data font; half characters for names)
//   Name      the definition's name (column editor)
// Definition 1 serves markets of kind 2, 2 kind 1, 3 kind 3, 4 kind 4, 5 kind 6, 6 kind 7 and
// 7 user blocks and everything else.
struct TTableDef {
    static constexpr int kMaxColumns = 64;
    int32_t count;
    int32_t columns[kMaxColumns];  // -1 where the list gave no number
    int32_t widths[kMaxColumns];
    int32_t defaultSort;           // always 0: the natural order
    int32_t fixedCols;
};

class TTableDefs {
public:
    static constexpr int kDefinitionCount = 7;

    TTableDefs();

    // Reads the seven sections of settingFile; layout supplies definitions whose Count is 0
    // or less (null: no columns).
    void Load(const std::string& settingFile, const MVCDATA_12* layout);
    // Writes Count, FixedCol, Id and ColWidth of each definition (exactly count values).
    bool Save(const std::string& settingFile) const;

    // Definition k (1..7; outside: definition 7).
    TTableDef& Def(int k);
    const TTableDef& Def(int k) const;
    // Moves column a to b in definition k (width with it); false when out of range.
    bool MoveColumn(int k, int from, int to);

    // The definition of a table showing a block (hasBlock false: no block).
    static int ChooseDefinition(bool hasBlock, int blockKind, int marketKind);

private:
    TTableDef m_defs[kDefinitionCount];
};

namespace report {

// The program-wide definitions: loaded by the first quote table (from the user's SETTING.INI),
// kept for the program's life.
TTableDefs& TableDefs();
bool TableDefsLoaded();
// Loads them once; later calls do nothing.
void LoadTableDefs(const MVCDATA_12* layout);
// Forgets them, so that the next LoadTableDefs reads the file again (tests, settings reset).
void ResetTableDefs();
// Writes them to the user's SETTING.INI.
bool SaveTableDefs();

// "a,b,c" of the first count values.
std::string JoinNumbers(const int32_t* values, int count);
// Up to max comma-separated decimal numbers into out (positions without a number are left
// as they are); parsing stops at the first item that is not a number. Returns the numbers read.
int ParseNumberList(const char* text, int32_t* out, int max);

}  // namespace report
