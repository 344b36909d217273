#pragma once

#include <climits>
#include <cstdint>

#include "formula/bar_record.h"
#include "formula/formula_market.h"
#include "formula/vm_index_variable.h"
#include "platform/win_types.h"

class CVmIndex;
class CVmIndexExpression;

// Kinds of drawing statements.
enum VmDrawKind : int32_t {
    kDrawText = 1,
    kDrawIcon = 2,
    kDrawBmp = 3,
    kDrawBkBmp = 4,
    kDrawGBk = 5,
    kDrawNumber = 7,
    kFillRgn = 8,
    kStickLine = 9,
    kDrawKLine = 10,
    kPartLine = 12,
    kPolyLine = 13,
};

// One drawing statement: its condition, up to four further expressions in the
// order written, and per-bar storage filled by the calculation (condition bits,
// eight to a byte, least significant first; one double array per argument).
class CVmIndexDraw {
public:
    enum : uint32_t { WholeSeries = 1u << 10 };

    CVmIndexDraw() = default;
    // Frees the expressions, the storage and the picture, then the rest of the list.
    ~CVmIndexDraw();
    CVmIndexDraw(const CVmIndexDraw&) = delete;
    CVmIndexDraw& operator=(const CVmIndexDraw&) = delete;

    bool HasCondition() const { return kind != kDrawKLine; }
    bool HasStorage() const { return kind != kDrawBkBmp && kind != kDrawGBk; }
    // Number of per-bar value arrays of the kind.
    int ValueArrayCount() const;
    bool ConditionAt(uint32_t bar) const
    {
        return conditionBits && bar < bitCount && ((conditionBits[bar >> 3] >> (bar & 7)) & 1);
    }

    // Makes the condition bits and value arrays hold barCount entries; false
    // when out of memory.
    bool EnsureStorage(uint32_t barCount);
    void Calculate(CVmIndex* indicator, const BarRecord* bars, const CalculateRange& range);

    void BindCrossReferences(HWND window, uint8_t periodCode, int32_t periodLength);
    bool ReferencesSecurity(const FormulaInstrumentKey& key) const;

    CVmIndexDraw* next = nullptr;
    int32_t kind = 0;
    uint32_t flags = 0;
    CVmIndexExpression* condition = nullptr;
    CVmIndexExpression* arguments[4] = {};
    uint8_t* conditionBits = nullptr;
    double* values[4] = {};
    uint32_t alignment = 1u | (1u << 16);  // ALIGN low 16 bits, VALIGN high 16 bits
    uint32_t colour = 0xFFFFFFFFu;         // COLOR option, all ones when not given
    int32_t lineStyle = 0;                 // 0 plain, 3 circles, 9 dots, 10 crosses
    int32_t thickness = 1;
    uintptr_t picture = 0;                 // loaded by the painter
    char text[260] = {};                   // text or picture file; DRAWICON: int32 icon number
    int32_t cache[2] = {INT_MAX, INT_MAX};
    uint32_t bitCount = 0;                 // bars the condition bits hold
    uint32_t valueCount = 0;               // bars each value array holds
};

namespace formula {

// The painter installs the deleter of its picture handles.
using PictureDeleter = void (*)(uintptr_t picture);
void SetPictureDeleter(PictureDeleter deleter);

}  // namespace formula
