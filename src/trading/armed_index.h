#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "market/stkptr.h"
#include "platform/win_types.h"

// The armed orders of the client-side engines (stops, conditional orders) indexed by instrument, so
// that a quote of an instrument without any costs one lookup and a quote allocates nothing. Each
// order keeps its slot for its life; once handed to the broker it is marked sent and not offered
// again until the broker answers (accepted: it ends; refused: it is armed again) or the answer
// time-out passes. Orders ended while a walk runs leave the index after the walk.
namespace trading {

template <class Item>
class TArmedIndex {
public:
    struct Slot {
        Item item {};
        STKPTR stock;
        int id = 0;  // 0: free (or ended during the walk)
        bool sent = false;
        DWORD sentAt = 0;
    };

    void SetAnswerTimeout(DWORD ms) { m_timeoutMs = ms; }

    // The order's id (> 0).
    int Add(STKPTR stock, const Item& item)
    {
        int slot;
        if (!m_free.empty()) {
            slot = m_free.back();
            m_free.pop_back();
        } else {
            slot = int(m_slots.size());
            m_slots.emplace_back();
        }
        Slot& s = m_slots[size_t(slot)];
        s = Slot();
        s.item = item;
        s.stock = stock;
        s.id = m_nextId++;
        m_slotById[s.id] = slot;
        m_byStock[stock.Packed()].push_back(slot);
        return s.id;
    }

    bool Remove(int id)
    {
        const auto found = m_slotById.find(id);
        if (found == m_slotById.end())
            return false;
        const int slot = found->second;
        m_slotById.erase(found);
        m_slots[size_t(slot)].id = 0;
        if (m_walking)
            m_unlinkAfterWalk.push_back(slot);
        else
            Unlink(slot);
        return true;
    }

    void Clear()
    {
        m_slots.clear();
        m_free.clear();
        m_slotById.clear();
        m_byStock.clear();
        m_unlinkAfterWalk.clear();
    }

    Item* Find(int id)
    {
        const auto it = m_slotById.find(id);
        return it == m_slotById.end() ? nullptr : &m_slots[size_t(it->second)].item;
    }
    const Item* Find(int id) const
    {
        const auto it = m_slotById.find(id);
        return it == m_slotById.end() ? nullptr : &m_slots[size_t(it->second)].item;
    }
    bool IsSent(int id) const
    {
        const auto it = m_slotById.find(id);
        return it != m_slotById.end() && m_slots[size_t(it->second)].sent;
    }
    bool Has(STKPTR stock) const { return m_byStock.find(stock.Packed()) != m_byStock.end(); }
    size_t Count() const { return m_slotById.size(); }

    // Calls visit(slot) for every armed order of the instrument in the order of arming; an order sent
    // without an answer is skipped until its time-out, then armed again.
    template <class Visit>
    void Walk(STKPTR stock, DWORD nowMs, Visit&& visit)
    {
        const auto it = m_byStock.find(stock.Packed());
        if (it == m_byStock.end())
            return;
        m_walking = true;
        const std::vector<int>& walked = it->second;
        for (size_t k = 0; k < walked.size(); ++k) {
            Slot& s = m_slots[size_t(walked[k])];
            if (s.id == 0)
                continue;
            if (s.sent) {
                if (DWORD(nowMs - s.sentAt) < m_timeoutMs)
                    continue;
                s.sent = false;  // no answer in time
            }
            visit(s);
        }
        m_walking = false;
        for (const int slot : m_unlinkAfterWalk)
            Unlink(slot);
        m_unlinkAfterWalk.clear();
    }

    // Orders met while the broker link is down wait; the user is told once per loss of the link.
    void LinkSeen(bool up)
    {
        if (up)
            m_heldTold = false;
    }
    bool FirstHeld() { return !std::exchange(m_heldTold, true); }

    // Marked before the order is placed: the answer may come while it is being placed.
    static void MarkSent(Slot& s, DWORD nowMs)
    {
        s.sent = true;
        s.sentAt = nowMs;
    }
    // The broker's answer to a sent order: accepted ends it, refused arms it again.
    void OnAnswer(int id, bool accepted)
    {
        const auto it = m_slotById.find(id);
        if (it == m_slotById.end() || !m_slots[size_t(it->second)].sent)
            return;
        if (accepted)
            Remove(id);
        else
            m_slots[size_t(it->second)].sent = false;
    }

private:
    void Unlink(int slot)
    {
        const auto it = m_byStock.find(m_slots[size_t(slot)].stock.Packed());
        if (it != m_byStock.end()) {
            std::erase(it->second, slot);
            if (it->second.empty())
                m_byStock.erase(it);
        }
        m_free.push_back(slot);
    }

    std::vector<Slot> m_slots;
    std::vector<int> m_free;
    std::unordered_map<int, int> m_slotById;
    std::unordered_map<uint32_t, std::vector<int>> m_byStock;  // packed key -> slots
    std::vector<int> m_unlinkAfterWalk;
    DWORD m_timeoutMs = 10000;
    int m_nextId = 1;
    bool m_walking = false;
    bool m_heldTold = false;
};

}  // namespace trading
