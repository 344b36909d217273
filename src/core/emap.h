#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/mem_alloc.h"

// EMap<K, V>: chained hash map with pooled nodes, memory from MemAlloc.
// Keys are 32-bit (window handles, ids); bucket = (key >> 4) mod bucket count.
// Values are plain data of at most 8 bytes, so a pointer fits on 64-bit
// (EMap<HWND, EWnd*>); the default value type is uintptr_t.
//
// Node: next in bucket, bucket index, key, value. Nodes come from blocks of
// `nodes per block` nodes, each block one MemAlloc with a link word at its
// head chaining it to the previous block. Removing the last entry frees the
// table and every block. Nothing throws: FindOrAdd returns null when memory fails.
template <class K = uint32_t, class V = uintptr_t>
class EMap {
    static_assert(sizeof(K) == 4 && std::is_trivially_copyable_v<K>, "EMap keys are 32-bit");
    static_assert(sizeof(V) <= 8 && std::is_trivially_copyable_v<V>, "EMap values are plain words");

    struct Node {
        Node* next;
        uint32_t bucket;
        K key;
        V value;
    };

public:
    explicit EMap(int32_t nodesPerBlock = 10) : m_blockSize(nodesPerBlock > 0 ? nodesPerBlock : 10) {}
    ~EMap() { RemoveAll(); }

    EMap(const EMap&) = delete;
    EMap& operator=(const EMap&) = delete;

    int32_t GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    int32_t GetHashTableSize() const { return m_bucketCount; }

    // 1 and the value when the key is present, else 0 (value untouched).
    int Lookup(K key, V& value) const
    {
        const Node* node = Find(key);
        if (!node)
            return 0;
        value = node->value;
        return 1;
    }

    // The value slot of the key; a new entry with value 0 when absent.
    // Null (map unchanged) when memory fails.
    V* FindOrAdd(K key)
    {
        if (Node* node = Find(key))
            return &node->value;
        if (!m_buckets) {
            m_buckets = static_cast<Node**>(core::MemAllocArray(m_bucketCount, sizeof(Node*)));
            if (!m_buckets)
                return nullptr;
        }
        Node* node = TakeNode();
        if (!node)
            return nullptr;
        const uint32_t bucket = BucketOf(key);
        node->bucket = bucket;
        node->key = key;
        node->next = m_buckets[bucket];
        m_buckets[bucket] = node;
        return &node->value;
    }

    // Sets the key's value; false when memory fails.
    bool SetAt(K key, V value)
    {
        V* slot = FindOrAdd(key);
        if (!slot)
            return false;
        *slot = value;
        return true;
    }

    // 1 when an entry was removed, else 0.
    int RemoveKey(K key)
    {
        if (!m_buckets)
            return 0;
        Node** link = &m_buckets[BucketOf(key)];
        for (Node* node = *link; node; link = &node->next, node = *link) {
            if (KeyBits(node->key) != KeyBits(key))
                continue;
            *link = node->next;
            node->next = m_freeList;
            m_freeList = node;
            if (--m_count == 0)
                RemoveAll();
            return 1;
        }
        return 0;
    }

    // Frees the table and every node block.
    void RemoveAll()
    {
        MemFree(m_buckets);
        m_buckets = nullptr;
        void* block = m_blocks;
        while (block) {
            void* previous;
            std::memcpy(&previous, block, sizeof previous);
            MemFree(block);
            block = previous;
        }
        m_blocks = nullptr;
        m_freeList = nullptr;
        m_count = 0;
    }

    // Sets the bucket count (n >= 1) and, when allocate is set, allocates a zeroed
    // table. Refused (false) while the map holds entries, whose buckets would go stale.
    bool InitHashTable(int32_t n, bool allocate = true)
    {
        if (n < 1 || m_count > 0)
            return false;
        MemFree(m_buckets);
        m_buckets = nullptr;
        m_bucketCount = n;
        if (allocate) {
            m_buckets = static_cast<Node**>(core::MemAllocArray(n, sizeof(Node*)));
            return m_buckets != nullptr;
        }
        return true;
    }

    // Calls f(key, value) for every entry; f must not change the map.
    template <class F>
    void ForEach(F f) const
    {
        if (!m_buckets)
            return;
        for (int32_t b = 0; b < m_bucketCount; ++b)
            for (const Node* node = m_buckets[b]; node; node = node->next)
                f(node->key, node->value);
    }

private:
    static uint32_t KeyBits(K key)
    {
        uint32_t bits;
        std::memcpy(&bits, &key, sizeof bits);
        return bits;
    }

    uint32_t BucketOf(K key) const { return (KeyBits(key) >> 4) % uint32_t(m_bucketCount); }

    Node* Find(K key) const
    {
        if (!m_buckets)
            return nullptr;
        for (Node* node = m_buckets[BucketOf(key)]; node; node = node->next)
            if (KeyBits(node->key) == KeyBits(key))
                return node;
        return nullptr;
    }

    Node* TakeNode()
    {
        if (!m_freeList) {
            constexpr int64_t kLink = alignof(Node) > sizeof(void*) ? alignof(Node) : sizeof(void*);
            void* block = core::MemAllocArray(1, kLink + int64_t(m_blockSize) * int64_t(sizeof(Node)));
            if (!block)
                return nullptr;
            std::memcpy(block, &m_blocks, sizeof(void*));
            m_blocks = block;
            Node* nodes = reinterpret_cast<Node*>(static_cast<unsigned char*>(block) + kLink);
            for (int32_t i = m_blockSize - 1; i >= 0; --i) {
                nodes[i].next = m_freeList;
                m_freeList = &nodes[i];
            }
        }
        Node* node = m_freeList;
        m_freeList = node->next;
        ++m_count;
        std::memset(&node->key, 0, sizeof(K));
        std::memset(static_cast<void*>(&node->value), 0, sizeof(V));
        return node;
    }

    Node** m_buckets = nullptr;
    int32_t m_bucketCount = 17;
    int32_t m_count = 0;
    Node* m_freeList = nullptr;
    void* m_blocks = nullptr;
    int32_t m_blockSize;
};
