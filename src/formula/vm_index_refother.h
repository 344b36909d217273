#pragma once

#include <cstdint>

#include "formula/eval_context.h"
#include "formula/formula_market.h"
#include "platform/win_types.h"

// One cross reference "CODE$TYPE": the value of data type TYPE of another
// instrument at the latest of its bars at or before the current bar's time.
class CVmIndexRefother {
public:
    CVmIndexRefother() = default;
    // Releases the data subscription, then destroys the rest of the list.
    ~CVmIndexRefother();
    CVmIndexRefother(const CVmIndexRefother&) = delete;
    CVmIndexRefother& operator=(const CVmIndexRefother&) = delete;

    // Binds the rest of the list first, then this reference: looks the code up
    // and subscribes window to the instrument's bars. True when the code is
    // not empty.
    bool Bind(HWND window, uint8_t periodCode, int32_t periodLength);
    double Evaluate(const EvalContext& context) const;
    void Release();

    uint8_t market = 255;        // 0 SH, 1 SZ, 255 a plain code until bound
    char code[8] = {};           // at most 6 characters
    FormulaInstrumentKey instrument;
    uint32_t priceDivisor = 1;
    int32_t agent = -1;
    HWND window = 0;
    BuiltinFunctionImpl dataType = nullptr;
    CVmIndexRefother* next = nullptr;

private:
    bool BindOne(HWND window, uint8_t periodCode, int32_t periodLength);
};
