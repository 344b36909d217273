#pragma once

#include <cstdint>

// Heap blocks of the whole program. A block is zero-filled and carries "$$$$"
// guard words before and after the user bytes:
//
//   [size u32][pad u32][pad u32]["$$$$"] user bytes ... ["$$$$"]
//    <---------- 16-byte header ------->
//
// The 16-byte header keeps the user pointer 16-byte aligned on 64-bit.
// Nothing throws: a refused request returns null.

// n zero-filled bytes; null when n < 0 or the heap refuses.
void* MemAlloc(int32_t n);

// Frees a block from MemAlloc; null is ignored. Returns 1 when a block was freed.
int MemFree(void* p);

// The size requested for the block (0 for null).
uint32_t MemSize(const void* p);

namespace core {

// count * size bytes, null when the product is negative or does not fit in int32.
void* MemAllocArray(int64_t count, int64_t size);

// Test hook: when set, MemAlloc fails after that many further successful calls
// (0 = the next call fails); -1 turns the hook off.
void SetMemAllocFailAfter(int64_t calls);

// Blocks from MemAlloc not yet freed (tests check that an owner released its blocks).
int64_t MemLiveBlocks();

}  // namespace core
