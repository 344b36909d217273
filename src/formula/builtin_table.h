#pragma once

#include <cstdint>

#include "formula/eval_context.h"

// The table of the formula language's 83 built-in functions, sorted by name
// (ASCII case-insensitive, bytes otherwise). The compiler looks names up by
// binary search; the function picker lists the rows with their help texts.

enum BuiltinFlags : uint32_t {
    kBuiltinUsesLaterBars = 1u << 0,   // value at a bar depends on later bars (BACKSET, ZIG)
    kBuiltinWholeSeries = 1u << 1,     // marks the statement and the indicator WholeSeries
};

// Categories of the function picker (1 to 8).
enum BuiltinCategory : uint8_t {
    kCategoryQuote = 1,       // "行情"
    kCategoryArithmetic = 2,  // "算术"
    kCategoryMath = 3,        // "数学"
    kCategoryDrawing = 4,     // "绘图"
    kCategoryTime = 5,        // "时间"
    kCategoryLogic = 6,       // "逻辑"
    kCategoryStatistics = 7,  // "统计"
    kCategoryReference = 8,   // "引用"
};

struct BuiltinFunctionEntry {
    char name[16];       // upper case, NUL-terminated
    uint32_t flags;      // BuiltinFlags
    int32_t minArgs;
    int32_t maxArgs;
    BuiltinFunctionImpl implementation;
    uint8_t category;    // BuiltinCategory
    const char* help;    // UTF-8; lines separated by '\n'
};

inline constexpr int32_t kBuiltinFunctionCount = 83;

// UTF-8 name of a picker category (1 to 8); "" for another number.
const char* BuiltinCategoryName(uint8_t category);

int32_t BuiltinFunctionCount();
// Copies row n; false when n is outside 0 .. 82.
bool GetBuiltinFunctionAt(int32_t n, BuiltinFunctionEntry* row);
// Row of that name in any letter case; false when the name is not in the table
// (or the text is longer than 15 bytes).
bool GetBuiltinFunction(const char* name, BuiltinFunctionEntry* row);
bool GetBuiltinFunction(const char* text, int32_t length, BuiltinFunctionEntry* row);
// The row itself (no copy), null when not found.
const BuiltinFunctionEntry* LookupBuiltinFunction(const char* text, int32_t length);
// The implementation, null when the name is not in the table.
BuiltinFunctionImpl FindBuiltinFunction(const char* name);
BuiltinFunctionImpl FindBuiltinFunction(const char* text, int32_t length);

namespace formula {

// Module start and end of the built-ins: the three record pools of the
// running results. StartBuiltins is idempotent and is also done on first use;
// StopBuiltins returns every record still kept and frees the pools.
void StartBuiltins();
void StopBuiltins();

// Count of records the running-result lists hold now (tests).
int32_t BuiltinRecordsInUse();

}  // namespace formula
