#include "core/numeric_helpers.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace {

TEST(NumericHelpers, RatioChange)
{
    // Amount 1,234,000 over 100,000 shares = 12.34, brought near a last price of 12.5.
    EXPECT_NEAR(RatioChange(100000.f, 1234000.f, 12.5f), 12.34, 1e-6);
    // Amount in thousands: 12.34 / 1000 -> scaled up to the price's scale.
    EXPECT_NEAR(RatioChange(1000000.f, 12340.f, 12.5f), 12.34, 1e-6);
    // Ratio to c ends inside [0.5, 5].
    const double r = RatioChange(3.f, 1000000.f, 0.02f);
    EXPECT_GE(r / 0.02, 0.5);
    EXPECT_LE(r / 0.02, 5.0);
    // Out of range inputs give c.
    EXPECT_FLOAT_EQ(float(RatioChange(0.05f, 100.f, 7.f)), 7.f);
    EXPECT_FLOAT_EQ(float(RatioChange(10.f, 0.05f, 7.f)), 7.f);
    EXPECT_FLOAT_EQ(float(RatioChange(10.f, 100.f, 0.00001f)), 0.00001f);
    EXPECT_FLOAT_EQ(float(RatioChange(10.f, 2e15f, 7.f)), 7.f);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ(float(RatioChange(inf, 100.f, 7.f)), 7.f);  // ends, no endless scaling of 0
    EXPECT_FLOAT_EQ(float(RatioChange(nan, 100.f, 7.f)), 7.f);
}

TEST(NumericHelpers, FindRecordIndexByKey)
{
    struct Entry {
        uint32_t a, b, key, d;
    };
    const Entry e[] = {{0, 0, 10, 0}, {0, 0, 20, 0}, {0, 0, 20, 0}, {0, 0, 40, 0}};
    struct Case {
        uint32_t key;
        int index;
    };
    const Case cases[] = {{5, 0}, {10, 0}, {11, 1}, {20, 1}, {21, 3}, {40, 3}, {41, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(FindRecordIndexByKey(e, 4, sizeof(Entry), c.key), c.index) << c.key;
    EXPECT_EQ(FindRecordIndexByKey(e, 0, sizeof(Entry), 30), 0);
    EXPECT_EQ(FindRecordIndexByKey(e, 4, 8, 30), 0);  // records too small to hold a key
    // Wider records: the key is still the third 32-bit word.
    struct Wide {
        uint32_t a, b, key;
        char pad[20];
    };
    const Wide w[] = {{1, 1, 100, {}}, {1, 1, 200, {}}};
    EXPECT_EQ(FindRecordIndexByKey(w, 2, sizeof(Wide), 150), 1);
}

}  // namespace
