/*
 * Hands out buffers from at most two active blocks in turn and puts freed ones back on their own
 * block's free list. A block that runs dry gives up its active slot to a queued or new block, and
 * joins the queue when one of its buffers is freed. Nothing here locks, so threads sharing a pool
 * must serialise their calls. Destroying the pool also releases the memory of buffers still in
 * use.
 */
#include "core/buffer_pool.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

namespace {

constexpr uint32_t kLeadingArea = 48;

struct BufferLink {
    // Set once when the block is carved; Free relies on it, so writing before the start of a
    // buffer breaks the pool.
    EBufferPool::Block* block;
    BufferLink* nextFree;
};
static_assert(sizeof(BufferLink) <= EBufferPool::kLinkSize);

// Rounds up to a multiple of unit: 4104 with unit 16 gives 4112. Results past 32 bits are capped
// at the highest multiple, given a power-of-two unit.
uint32_t RoundUp(uint64_t value, uint32_t unit)
{
    const uint64_t r = (value + unit - 1) / unit * unit;
    return r > UINT32_MAX ? UINT32_MAX - unit + 1 : uint32_t(r);
}

}  // namespace

// Sits at the end of the leading area of its block.
struct EBufferPool::Block {
    uint32_t freeCount;
    uint32_t bufferCount;
    BufferLink* freeList;
    Block* nextQueued;
    // Never set together with queued: Free queues inactive blocks only, and leaving the queue
    // clears queued first.
    bool active;
    bool queued;
    // The address to free; with page alignment the header lies further inside the allocation.
    void* memory;
};
static_assert(sizeof(EBufferPool::Block) <= kLeadingArea);

EBufferPool::EBufferPool(uint32_t bufferSize, uint32_t perBlock, uint32_t activeBlocks, bool pageAligned)
{
    if (pageAligned) {
        m_pageSize = kPageSize;
        // Link and buffer together fill whole pages: a request for 5000 becomes 8192 - 16 = 8176.
        if (bufferSize == 0)
            bufferSize = kPageSize - kLinkSize;
        else
            bufferSize = RoundUp(uint64_t(bufferSize) + kLinkSize, kPageSize) - kLinkSize;
    } else {
        if (bufferSize == 0)
            bufferSize = 4088;
    }
    m_bufferSize = bufferSize;
    m_perBlock = perBlock == 0 ? 1 : perBlock;
    if (activeBlocks == 0)
        activeBlocks = std::thread::hardware_concurrency() + 2;
    if (activeBlocks > 2)
        activeBlocks = 2;
    // Stops at the first failure. With no block at all m_activeCount stays 0, and Alloc returns
    // null from then on.
    for (uint32_t i = 0; i < activeBlocks; ++i) {
        Block* block = NewBlock();
        if (!block)
            break;
        block->active = true;
        m_active[m_activeCount++] = block;
    }
}

EBufferPool::~EBufferPool()
{
    for (Block* block : m_blocks)
        std::free(block->memory);
}

EBufferPool::Block* EBufferPool::NewBlock()
{
    const uint32_t leading = m_pageSize ? m_pageSize : kLeadingArea;
    // Strides of 16 bytes keep every buffer 16-byte aligned.
    const uint64_t stride = RoundUp(uint64_t(m_bufferSize) + kLinkSize, 16);
    const uint64_t bytes = leading + stride * m_perBlock;
    const uint32_t align = m_pageSize ? m_pageSize : 16;
    const uint64_t rounded = (bytes + align - 1) / align * align;
    if (rounded > (uint64_t(1) << 40))
        return nullptr;
    void* memory = std::aligned_alloc(align, size_t(rounded));
    if (!memory)
        return nullptr;
    // Also clears active, queued and nextQueued, which are not set below.
    std::memset(memory, 0, size_t(rounded));
    auto* base = static_cast<uint8_t*>(memory);
    auto* block = reinterpret_cast<Block*>(base + leading - kLeadingArea);
    block->memory = memory;
    block->bufferCount = m_perBlock;
    block->freeCount = m_perBlock;
    BufferLink* next = nullptr;
    // Linking from last to first makes the list hand out the lowest address first.
    for (uint32_t i = m_perBlock; i-- > 0;) {
        auto* link = reinterpret_cast<BufferLink*>(base + leading + stride * i);
        link->block = block;
        link->nextFree = next;
        next = link;
    }
    block->freeList = next;
    // The destructor frees only what m_blocks holds, so a block that cannot be recorded is given
    // up.
    if (m_blocks.Add(block) < 0) {
        std::free(memory);
        return nullptr;
    }
    return block;
}

EBufferPool::Block* EBufferPool::TakeQueuedOrNew()
{
    if (Block* block = m_queueFirst) {
        m_queueFirst = block->nextQueued;
        if (!m_queueFirst)
            m_queueLast = nullptr;
        block->nextQueued = nullptr;
        block->queued = false;
        return block;
    }
    return NewBlock();
}

void* EBufferPool::Alloc()
{
    for (uint32_t tries = 0; tries < m_activeCount; ++tries) {
        const uint32_t slot = m_roundRobin++ % m_activeCount;
        Block* block = m_active[slot];
        if (block->freeCount == 0) {
            // An earlier refill failed; try again now.
            Block* fresh = TakeQueuedOrNew();
            if (!fresh)
                continue;
            block->active = false;
            fresh->active = true;
            m_active[slot] = block = fresh;
        }
        BufferLink* link = block->freeList;
        block->freeList = link->nextFree;
        link->nextFree = nullptr;
        --block->freeCount;
        // Refills at once for the next call. If that fails, the empty block keeps its slot, and
        // buffers freed to it are served from there again.
        if (block->freeCount == 0) {
            if (Block* fresh = TakeQueuedOrNew()) {
                block->active = false;
                fresh->active = true;
                m_active[slot] = fresh;
            }
        }
        return reinterpret_cast<uint8_t*>(link) + kLinkSize;
    }
    return nullptr;
}

void EBufferPool::Free(void* buffer)
{
    if (!buffer)
        return;
    auto* link = reinterpret_cast<BufferLink*>(static_cast<uint8_t*>(buffer) - kLinkSize);
    Block* block = link->block;
    link->nextFree = block->freeList;
    block->freeList = link;
    ++block->freeCount;
    // A count of 1 means the block had run dry, the only state in which Alloc retires one. Active
    // blocks stay out of the queue because Alloc already draws on them.
    if (block->freeCount == 1 && !block->active && !block->queued) {
        block->queued = true;
        block->nextQueued = nullptr;
        if (m_queueLast)
            m_queueLast->nextQueued = block;
        else
            m_queueFirst = block;
        m_queueLast = block;
    }
}
