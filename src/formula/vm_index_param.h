#pragma once

#include <cstdint>

// One parameter of an indicator. `value` is used in calculation; min and max
// bound it; default replaces an unusable saved value.
struct CVmIndexParam {
    char name[32];
    double min;
    double max;
    double defaultValue;
    double step;
    double value;
};

// One reference line: the value and the decimals to print it with.
struct CVmIndexRefLine {
    int32_t decimals;
    double value;
};
