#pragma once

#include <cstddef>
#include <cstdint>

#include "core/earray.h"

// A pool of fixed-size buffers carved from large blocks, with no heap call per
// buffer. Each buffer is preceded by a 16-byte link (its block, the next free
// buffer), so a buffer finds its block when freed. Blocks stay until the pool
// is destroyed.
//
// Block layout:
//   [leading area: 48 bytes, or whole pages; the header at its end]
//   [link 16][buffer] [link 16][buffer] ...
class EBufferPool {
public:
    // bufferSize 0 means 4088 (one page less the link with pageAligned);
    // with pageAligned the buffer size becomes a whole number of pages less
    // the link. activeBlocks 0 means processors + 2; more than 2 become 2.
    EBufferPool(uint32_t bufferSize, uint32_t perBlock, uint32_t activeBlocks, bool pageAligned);
    virtual ~EBufferPool();
    EBufferPool(const EBufferPool&) = delete;
    EBufferPool& operator=(const EBufferPool&) = delete;

    // A free buffer of BufferSize() bytes (16-byte aligned), null only when no
    // new block can be had.
    void* Alloc();
    // Returns a buffer of this pool; null is ignored.
    void Free(void* buffer);

    uint32_t BufferSize() const { return m_bufferSize; }
    uint32_t BuffersPerBlock() const { return m_perBlock; }
    uint32_t ActiveBlockCount() const { return m_activeCount; }
    int32_t BlockCount() const { return m_blocks.GetCount(); }

    static constexpr uint32_t kPageSize = 4096;
    static constexpr uint32_t kLinkSize = 16;

    struct Block;

private:
    Block* NewBlock();
    Block* TakeQueuedOrNew();

    uint32_t m_pageSize = 0;  // 0 without page alignment
    uint32_t m_bufferSize = 0;
    uint32_t m_perBlock = 0;
    uint32_t m_activeCount = 0;
    uint32_t m_roundRobin = 0;
    Block* m_queueFirst = nullptr;  // blocks that have free buffers again
    Block* m_queueLast = nullptr;
    Block* m_active[2] = {nullptr, nullptr};
    EArray<Block*> m_blocks{16};
};
