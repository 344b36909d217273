/*
 * Rescales a quotient by powers of ten to match a reference value, and binary-searches raw records
 * by an embedded key.
 */
#include "core/numeric_helpers.h"

#include <cmath>
#include <cstring>

double RatioChange(float a, float b, float c)
{
    // Written as a negation so that a NaN argument also ends here.
    if (!(a >= 0.1f && b >= 0.1f && c >= 0.0001f && b <= 1e15f))
        return c;
    // With a = 1000, b = 123456 and c = 12, r starts at 123.456; r / c is about 10.3, so one
    // division gives 12.3456.
    double r = double(b) / double(a);
    if (!std::isfinite(r) || r <= 0.0)
        return c;
    // [0.5, 5] spans one power of ten, so each loop ends; the cap guards odd floats.
    for (int i = 0; i < 64 && r / c > 5.0; ++i)
        r /= 10.0;
    for (int i = 0; i < 64 && r / c < 0.5; ++i)
        r *= 10.0;
    return r;
}

int FindRecordIndexByKey(const void* entries, int count, size_t entrySize, uint32_t key)
{
    if (!entries || count <= 0 || entrySize < 12)
        return 0;
    const auto* base = static_cast<const unsigned char*>(entries);
    auto keyAt = [&](int i) {
        uint32_t k;
        // Copied bytewise, so the records need no alignment.
        std::memcpy(&k, base + size_t(i) * entrySize + 8, sizeof k);
        return k;
    };
    int lo = 0;
    int hi = count;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (keyAt(mid) < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}
