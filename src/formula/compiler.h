#pragma once

#include <cstdint>

class CVmIndex;
class CVmIndexExpression;
class CVmIndexFunction;
class CVmIndexRefother;
struct BuiltinFunctionEntry;

// The indicator compiler: formula text to variables, drawing statements and
// reference lines, each expression in postfix form. It works on an indicator
// that holds only the parameters (the scratch object of CVmIndex::Compile)
// and records the first error with its byte position in the text and length.
//
// Every Parse function returns the bytes it consumed, or -1 on error; an
// expression with no token fails without recording a message, and its caller
// records one.
class FormulaCompiler {
public:
    FormulaCompiler(CVmIndex& index, const char* text, bool skipInstrumentCheck);

    // Compiles every statement of the text; false on the first error.
    bool Run();

    int32_t ParseStatement(const char* p);
    int32_t ParseExpression(const char* p, CVmIndexExpression* expression, bool* wholeSeries, int depth);
    int32_t ParseFunctionCall(const char* name, int32_t nameLength, CVmIndexFunction* node, bool* wholeSeries,
                              int depth);
    int32_t ParseCrossReference(const char* quote, CVmIndexRefother* reference);
    int32_t ParseDrawStatement(const char* name, int32_t nameLength);
    int32_t ParseRefLineList(const char* p);

    // Deepest nesting of calls in one expression.
    static constexpr int kMaxCallDepth = 64;

private:
    struct WalkState;
    int32_t Walk(const char* start, CVmIndexExpression* expression, bool* wholeSeries, int depth,
                 uint32_t* tokenCount);
    int32_t ParseControlWords(const char* p, bool drawStatement, int32_t drawKind, void* target);
    bool Fail(const char* message, const char* at, int32_t length);

    CVmIndex& m_index;
    const char* m_base;
    bool m_skipInstrumentCheck;
    bool m_failed = false;
};
