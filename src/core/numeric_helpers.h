#pragma once

#include <cstddef>
#include <cstdint>

// When a >= 0.1, b >= 0.1, c >= 0.0001 and b <= 1e15: b / a scaled by powers of
// ten until its ratio to c lies in [0.5, 5] (the average price of a day from its
// amount and volume, brought to the scale of the last price c); otherwise c.
double RatioChange(float a, float b, float c);

// Lower bound over records sorted ascending by the unsigned 32-bit key in their
// third 32-bit word (bytes 8-11): the index of the first record whose key is not
// below key; 0 when count is 0, count when every key is below. Records are
// entrySize bytes apart (entrySize >= 12, else 0).
int FindRecordIndexByKey(const void* entries, int count, size_t entrySize, uint32_t key);
