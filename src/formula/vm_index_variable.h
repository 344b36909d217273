#pragma once

#include <cstdint>

#include "formula/bar_record.h"
#include "formula/formula_market.h"
#include "platform/win_types.h"

class CVmIndex;
class CVmIndexExpression;

// The bars one calculation computes (first .. end - 1 of a series of end
// bars) and what every loop's evaluation context takes from it.
struct CalculateRange {
    uint32_t first;
    uint32_t end;
    uint32_t priceDivisor;
    uint32_t generation;  // of the indicator's kept running results
    bool* outOfMemory;    // set by a built-in that got no memory
};

// Line styles of output lines (the control words).
enum VmLineStyle : uint8_t {
    kStyleLine = 0,
    kStyleColorStick = 1,
    kStyleVolStick = 2,
    kStyleCircleDot = 3,
    kStyleKStick = 4,       // the bars as candlesticks; storage BarRecord
    kStyleBarStick = 5,     // the bars as bar sticks; storage BarRecord
    kStyleTowerStick = 6,   // tower line; storage TowerRecord
    kStylePointFigure = 7,  // 16 reserved bytes a bar
    kStyleStick = 8,
    kStylePointDot = 9,
    kStyleCrossDot = 10,
    kStyleVolumeProfile = 11,
};

// One output line or intermediate variable (a statement other than REFLINE
// and drawing statements). Owns its expression, its per-bar storage and the
// rest of its list.
class CVmIndexVariable {
public:
    enum : uint32_t {
        Drawn = 1u << 0,
        ExplicitColour = 1u << 1,
        SchemeColour = 1u << 2,
        WholeSeries = 1u << 10,
    };

    CVmIndexVariable() = default;
    ~CVmIndexVariable();
    CVmIndexVariable(const CVmIndexVariable&) = delete;
    CVmIndexVariable& operator=(const CVmIndexVariable&) = delete;

    // Flags, style, colour, thickness and name reset; expression and storage
    // freed; the rest of the list destroyed.
    void Clear();
    void SetName(const char* text, int32_t length);

    // 0 for styles 4 to 7 and above 11, else the stored double of the bar
    // (0 outside the storage).
    double ValueAt(uint32_t bar) const
    {
        if (!IsNumericStyle() || bar >= storageCount)
            return 0.0;
        return static_cast<const double*>(values)[bar];
    }
    void SetPointAt(uint32_t bar, double value);

    bool IsNumericStyle() const
    {
        return style <= kStyleCircleDot || (style >= kStyleStick && style <= kStyleVolumeProfile);
    }
    // Bytes of one bar of storage for this style.
    uint32_t StorageRecordSize() const;
    // Makes the storage hold barCount records (a replacement holds barCount
    // rounded up to 2048, keeping what it held); false when out of memory.
    bool EnsureStorage(uint32_t barCount);

    // Computes the range's bars into the storage.
    void Calculate(CVmIndex* indicator, const BarRecord* bars, const CalculateRange& range);

    void BindCrossReferences(HWND window, uint8_t periodCode, int32_t periodLength);
    bool ReferencesSecurity(const FormulaInstrumentKey& key) const;

    char name[16] = {};
    CVmIndexVariable* next = nullptr;
    uint32_t flags = 0;
    int32_t precision = 4;
    uint8_t style = kStyleLine;
    uint32_t colour = 0;
    int32_t thickness = 1;
    CVmIndexExpression* expression = nullptr;
    void* values = nullptr;
    // Records the storage holds (its capacity).
    uint32_t storageCount = 0;

private:
    void CalculateTower(const BarRecord* bars, uint32_t first, uint32_t end);
};
