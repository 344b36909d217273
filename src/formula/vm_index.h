#pragma once

#include <cstdint>
#include <string>

#include "formula/bar_record.h"
#include "formula/formula_market.h"
#include "formula/vm_index_draw.h"
#include "formula/vm_index_param.h"
#include "formula/vm_index_variable.h"
#include "platform/win_types.h"

class CVmIndexExpression;
class CVmIndexFunction;
class CVmIndexRefother;

namespace formula {

// Reads the text of an edit window (GBK bytes); the UI layer installs it for
// the formula editor's edit boxes. False for a window it does not know.
using WindowTextReader = bool (*)(HWND window, std::string& text);
void SetWindowTextReader(WindowTextReader reader);
// The window's text through the installed reader; false without one.
bool ReadWindowText(HWND window, std::string& text);

}  // namespace formula

// The text shown (caption "错误") when a calculation ran out of memory.
inline constexpr const char kCalculateOutOfMemoryText[] = "内存不足，无法计算指标。  ";

// One technical indicator: identity, formula text and notes, up to 16
// parameters and 16 reference lines, and the compiled formula (variables and
// drawing statements) with their computed storage. Indicators chain through
// `next`; the head of a chain owns the rest.
class CVmIndex {
public:
    enum : uint32_t {
        PlacementMask = 3u,  // 0 own pane, 1 overlaid on the main chart, 2 the main chart
        PasswordSet = 1u << 2,
        SystemIndicator = 1u << 3,
        RelativeOverlay = 1u << 4,
        WholeSeries = 1u << 10,
    };
    static constexpr uint32_t kMaxParams = 16;
    static constexpr uint32_t kMaxRefLines = 16;

    CVmIndex();
    virtual ~CVmIndex();
    CVmIndex(const CVmIndex&) = delete;
    CVmIndex& operator=(const CVmIndex&) = delete;

    // Empties texts (buffers kept), flags, parameters, reference lines,
    // variables, drawing statements and calculation state; keeps the error.
    void Clear();
    // Clear, then copy identity, flags, parameters, notes and formula text;
    // nothing is compiled and no reference line is copied.
    void Assign(const CVmIndex& source);
    // Assign, then compile the formula without the instrument check.
    bool CopyFrom(const CVmIndex& source);
    // Copies the text; null or empty leaves the notes as they are.
    void SetNotes(const char* text);
    // Copies the text, empty or not (the editor's notes box).
    void SetNotesText(const char* text);
    void SetNotesFromWindow(HWND window);
    bool SetFormulaText(const char* text);

    void SetError(const char* messageUtf8, int32_t position, int32_t length);
    void GetError(char* message, int32_t* position, int32_t* length) const;

    bool AddParam(const CVmIndexParam& param);
    CVmIndexParam* GetParam(uint32_t n);
    const CVmIndexParam* GetParam(uint32_t n) const;
    void SetParam(uint32_t n, const CVmIndexParam& param);
    int32_t FindParam(const char* name) const;
    int32_t FindParam(const char* text, int32_t length) const;

    bool AddRefLine(double value, int32_t decimals);
    const CVmIndexRefLine* GetRefLine(uint32_t n) const;

    CVmIndexVariable* VariableAt(int32_t n) const
    {
        if (n < 0)
            return currentVariable;
        return static_cast<uint32_t>(n) < m_variableCount ? m_variableTable[n] : nullptr;
    }
    uint32_t VariableCount() const { return m_variableCount; }
    int32_t FindVariable(const char* name) const;
    int32_t FindVariable(const char* text, int32_t length) const;
    void AddVariable(CVmIndexVariable* variable);
    void AddDraw(CVmIndexDraw* draw);

    // Gives every drawn colourless line of styles 0, 3, 8-11 the colour of
    // scheme entry n (n = first, then on through 3..10); scheme holds the 64
    // entries. Returns the entry for the next indicator of the pane.
    int SetDefaultColors(int first, const uint32_t* scheme);

    bool ReferencesSecurity(const FormulaInstrumentKey& key, bool followChain) const;

    // Compiles text (copied, upper-cased, into formulaText) into variables,
    // drawing statements and reference lines. With skipInstrumentCheck off,
    // every cross reference must name an existing instrument. On failure the
    // error is recorded and the indicator keeps its earlier state.
    bool Compile(const char* text, bool skipInstrumentCheck);
    // The same with the text of an edit window; an empty window gives
    // "指标公式不能为空。" before anything else is done.
    bool CompileFromWindow(HWND window, bool skipInstrumentCheck);

    // Fills the storage of every variable and drawing statement over the bars
    // (incrementally: from two bars before the last count). Running out of
    // memory is shown once after the calculation (kCalculateOutOfMemoryText,
    // caption "错误") and makes the result false.
    bool Calculate(HWND window, uint8_t periodCode, int32_t periodLength,
                   const FormulaInstrument* instrumentRecord, const BarRecord* bars, uint32_t barCount,
                   uint8_t followChain, uint8_t incremental);

    // Parameter values file; see param_values.cpp.
    void LoadParamValues(uint8_t slot);
    void SaveParamValues(uint8_t slot);

    char name[16] = {};
    char password[32] = {};
    char description[512] = {};
    char* formulaText = nullptr;
    char* notes = nullptr;
    uint32_t flags = 0;
    CVmIndexParam params[kMaxParams] = {};
    uint32_t paramCount = 0;
    CVmIndexRefLine refLines[kMaxRefLines] = {};
    uint32_t refLineCount = 0;
    CVmIndexVariable* variables = nullptr;
    CVmIndexVariable* currentVariable = nullptr;
    CVmIndexDraw* draws = nullptr;
    char errorMessage[128] = {};  // UTF-8 (the editor shows it)
    int32_t errorPosition = 0;
    int32_t errorLength = 0;
    const FormulaInstrument* instrument = nullptr;
    uint32_t computedCount = 0;
    uint8_t selected = 0;
    int32_t titleRect[4] = {};
    CVmIndex* next = nullptr;

private:
    friend class FormulaCompiler;

    void DestroyCompiled();
    // Moves the compiled form (variables, drawing statements, reference lines)
    // of from into this indicator, destroying this one's.
    void TakeCompiled(CVmIndex& from);
    enum class CalculateResult { Done, NoStorage, BuiltinOutOfMemory };
    CalculateResult CalculateOne(HWND window, uint8_t periodCode, int32_t periodLength,
                                 const FormulaInstrument* instrumentRecord, const BarRecord* bars,
                                 uint32_t barCount, uint8_t incremental);

    // Variables by number, kept beside the list for the evaluator.
    CVmIndexVariable** m_variableTable = nullptr;
    uint32_t m_variableCount = 0;
    uint32_t m_variableCapacity = 0;
    // Generation of the running results the built-ins keep for the next
    // incremental calculation (a new one with every calculation from bar 0).
    uint32_t m_generation = 0;
};
