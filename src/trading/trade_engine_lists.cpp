// The reply handler's order, trade and position lists and pushes.
#include <algorithm>
#include <cstring>

#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "trading/trade_arrays.h"
#include "trading/trade_engine.h"
#include "trading/trade_texts.h"

using trading::FieldText;

namespace {
// Builds the engine's order, trade and position arrays from the library's replies, one row per
// reply, where a null block without an error ends the list. During the log-in the end of each list
// starts the next query, from orders to trades to positions to banks, and m_loginState moves
// along; m_requery runs the same chain as far as the positions. Pushed orders and fills enter the
// same arrays between lists. Orders are found by reference through m_orderIndex, which has to
// match the array's row order. The view and the watcher hear of a change after the arrays hold it.
constexpr const char* kOrderMemory = "内存不足，部分委托未能保存，程序可能无法正常运行。";
constexpr const char* kTradeMemory = "内存不足，部分成交未能保存，程序可能无法正常运行。";
constexpr const char* kPositionMemory = "内存不足，部分持仓未能保存，程序可能无法正常运行。";
}  // namespace

void TTradeEngine::FlushInsertTimes()
{
    // Without an account folder the times stay pending, so a later call can still write them.
    if (m_pendingInsertTimes.empty() || m_accountFolder.empty())
        return;
    const std::string ini = m_accountFolder + "ordrtime.ini";
    std::vector<char> buffer(1u << 20);
    const DWORD n = GetPrivateProfileSection("Insert", buffer.data(), DWORD(buffer.size()), ini);
    std::vector<std::pair<std::string, std::string>> lines;
    // The section arrives as "key=value" strings, each ended by a NUL, with an empty string after
    // the last. For "7=09:01:02" the offset moves on by 11: ten characters and the NUL.
    for (size_t at = 0; at < n && buffer[at];) {
        const std::string line(buffer.data() + at);
        at += line.size() + 1;
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            lines.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    // The write below replaces the whole section, so the lines already in the file are carried
    // over. A pending time wins over the file's, and of two pending times for one key the later
    // stays.
    for (const auto& [key, time] : m_pendingInsertTimes) {
        auto it = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.first == key; });
        if (it == lines.end())
            lines.emplace_back(key, time);
        else
            it->second = time;
    }
    std::string section;
    for (const auto& [key, time] : lines)
        section += key + "=" + time + '\0';
    // The section must end with an empty string; this extra NUL follows the one that closes the
    // last line.
    section += '\0';
    WritePrivateProfileSection("Insert", section.c_str(), ini);
    m_pendingInsertTimes.clear();
}

int TTradeEngine::MergeOrder(const CVemoOrderField& order, bool* fresh)
{
    // A negative position means the reference is not in the array yet; that is also what the
    // caller gets as fresh.
    const int known = m_orderIndex.Find(m_orders, order.orderRef);
    const int at = trading::MergeOrderAt(m_orders, known, order);
    if (fresh)
        *fresh = known < 0;
    // Only a row that was really added enters the index. An updated order keeps its entry, and a
    // negative result from the merge means nothing was stored.
    if (at >= 0 && known < 0)
        m_orderIndex.Insert(m_orders, at);
    return at;
}

void TTradeEngine::RebuildOrderIndex() { m_orderIndex.Rebuild(m_orders); }

// A failed order, trade or position query: during the log-in it ends trading, else it is shown.
void TTradeEngine::QueryListError(ITradeView::List list, int loadingState, const char* text, const char* fixed)
{
    const std::string message = text ? GbkToUtf8(text) : fixed;
    // loadingState is the login state in which this list is awaited, such as kContractsLoaded for
    // the orders. In any other state the session goes on and the failure is only a hint.
    if (m_loginState == loadingState) {
        LeaveTrading(message);
        return;
    }
    // Stops the requery chain here; otherwise the end of a later list would start the next query
    // again.
    m_requery = false;
    m_view->Hint(list, message, true);
}

void TTradeEngine::OnOrder(bool error, const CVemoOrderField* block)
{
    if (error) {
        QueryListError(ITradeView::kOrders, kContractsLoaded, reinterpret_cast<const char*>(block),
                       "查询当日委托失败，系统内存不足。");
        return;
    }
    if (block) {
        CVemoOrderField order;
        std::memcpy(&order, block, sizeof(order));
        if (!order.insertTime[0]) {
            // The time of an order pushed a moment ago may still be waiting in memory, so it is
            // written out before the file is asked for it.
            FlushInsertTimes();
            const std::string key = trading::StripBlanks(FieldText(order.orderRef));
            trading::PutField(order.insertTime, sizeof(order.insertTime),
                              ReadProfileString("Insert", key.c_str(), "", m_accountFolder + "ordrtime.ini", 16));
        }
        if (MergeOrder(order) < 0)
            m_view->Hint(ITradeView::kOrders, kOrderMemory, true);
        if (m_loginState == kContractsLoaded)
            Text("正在查询当日委托..." + std::to_string(m_orders.Count()));
        return;
    }
    std::sort(m_orders.begin(), m_orders.end(), trading::OrderBefore);
    // Sorting moves the rows and the index holds their old places. It is rebuilt before the next
    // lookup, which merging an order or completing a trade would make.
    RebuildOrderIndex();
    FlushInsertTimes();
    m_view->Hint(ITradeView::kOrders, "提示: 双击未完成的委托即可撤单", false);
    trading::RecountPositionFreeze(m_positions, m_orders);
    m_view->OrdersChanged();
    if (m_loginState == kContractsLoaded || m_requery) {
        if (m_loginState == kContractsLoaded) {
            m_loginState = kOrdersLoaded;
            m_view->LoginStateChanged(m_loginState);
        }
        // Marks the rows held now as old, so that the first reply of the new trade list clears
        // them. Orders have no such step here: their rows are merged by reference.
        m_listEnded[1] = true;
        if (m_dll.QueryTrade() != 0)
            QueryListError(ITradeView::kTrades, kOrdersLoaded, nullptr, "查询当日成交失败，系统内存不足。");
    }
}

Trade_Lite TTradeEngine::KeptTrade(const Trade_Lite& in) const
{
    Trade_Lite t = in;
    // A trade without a system id takes it from the order with the same reference, which is one
    // reason why orders are loaded before trades.
    if (!t.orderSysId[0]) {
        const int at = m_orderIndex.Find(m_orders, t.orderRef);
        if (at >= 0)
            std::memcpy(t.orderSysId, m_orders[at].orderSysId, sizeof(t.orderSysId));
    }
    const CContractInfo* contract = trading::FindContract(m_contracts, FieldText(t.code));
    // A contract that is not in the list counts as one without close-today.
    t.openClose = trading::KeptOpenClose(t.openClose, contract && IsCloseTodayContract(contract->exchange));
    return t;
}

void TTradeEngine::OnTrade(bool error, const Trade_Lite* block)
{
    if (error) {
        QueryListError(ITradeView::kTrades, kOrdersLoaded, reinterpret_cast<const char*>(block),
                       "查询当日成交失败，系统内存不足。");
        return;
    }
    if (block) {
        // Only the first row of a list clears the array. With two rows and the end, row one clears
        // and is added, row two is added, and the end finds the flag false and keeps both.
        if (m_listEnded[1]) {
            m_trades.Clear();
            m_listEnded[1] = false;
        }
        if (m_trades.Add(KeptTrade(*block)) < 0)
            m_view->Hint(ITradeView::kTrades, kTradeMemory, true);
        if (m_loginState == kOrdersLoaded)
            Text("正在查询当日成交..." + std::to_string(m_trades.Count()));
        return;
    }
    if (m_listEnded[1])
        m_trades.Clear();  // an empty list
    m_listEnded[1] = true;
    std::sort(m_trades.begin(), m_trades.end(), trading::TradeBefore);
    m_view->TradesChanged();
    if (m_loginState == kOrdersLoaded || m_requery) {
        if (m_loginState == kOrdersLoaded) {
            m_loginState = kTradesLoaded;
            m_view->LoginStateChanged(m_loginState);
        }
        m_listEnded[2] = true;
        if (m_dll.QueryInvestorPosition() != 0)
            QueryListError(ITradeView::kPositions, kTradesLoaded, nullptr, "查询持仓失败，系统内存不足。");
    }
}

void TTradeEngine::OnPosition(bool error, const trader_api::PositionReply* block)
{
    if (error) {
        QueryListError(ITradeView::kPositions, kTradesLoaded, reinterpret_cast<const char*>(block),
                       "查询持仓失败，系统内存不足。");
        return;
    }
    // Tested before the block, so an end without any rows also clears the old positions.
    if (m_listEnded[2]) {
        m_positions.Clear();
        m_listEnded[2] = false;
    }
    if (block) {
        trader_api::PositionReply r;
        std::memcpy(&r, block, sizeof(r));
        // Rows without volume are dropped, but only after the clearing above, so a list made up of
        // such rows leaves no positions.
        if (r.volume < 1)
            return;
        const CContractInfo* contract = trading::FindContract(m_contracts, FieldText(r.code));
        // The trades go into building a position, so the trade list has to be complete by now.
        if (!trading::AddPosition(m_positions, r, contract, m_trades,
                                  contract && IsCloseTodayContract(contract->exchange)))
            m_view->Hint(ITradeView::kPositions, kPositionMemory, true);
        return;
    }
    m_listEnded[2] = true;
    m_requery = false;
    m_view->Hint(ITradeView::kPositions, "提示: 双击持仓合约即可平仓", false);
    std::sort(m_positions.begin(), m_positions.end(), trading::PositionBefore);
    // The rows are new, so their frozen volumes are counted again from the orders before the view
    // and the watcher see them.
    trading::RecountPositionFreeze(m_positions, m_orders);
    m_view->PositionsChanged();
    m_watcher->PositionsLoaded();
    if (m_loginState == kTradesLoaded) {
        m_banks.Clear();
        m_view->BanksChanged();
        // The library may lack this function, hence the test of the pointer.
        if (m_dll.QueryBank) {
            Text("正在查询转帐银行...");
            const int rc = m_dll.QueryBank();
            if (rc != 0) {
                m_view->Hint(ITradeView::kBank, "查询转帐银行失败 (" + std::to_string(rc) + ") ", true);
                // No bank reply will come, so the engine posts one to itself with the error flag
                // set. OnBank then ends the log-in, which a failed bank query does not stop.
                PostSelf(23, 4);
            }
        } else {
            PostSelf(23, 4);
        }
    }
}

void TTradeEngine::OnOrderPush(const CVemoOrderField* block)
{
    CVemoOrderField order;
    std::memcpy(&order, block, sizeof(order));
    bool fresh = false;
    if (MergeOrder(order, &fresh) < 0) {
        m_view->Hint(ITradeView::kOrders, kOrderMemory, true);
        return;
    }
    // Kept for one batched write: a file replacement per order would hold up the GUI thread.
    if (fresh && order.insertTime[0] && !m_accountFolder.empty() && m_pendingInsertTimes.size() < 100000)
        m_pendingInsertTimes.emplace_back(trading::StripBlanks(FieldText(order.orderRef)),
                                          std::string(FieldText(order.insertTime)));
    // Only the positions of this order's contract can change, so the recount is limited to its
    // code.
    if (m_positions.Count() > 0)
        trading::RecountPositionFreeze(m_positions, m_orders, FieldText(order.code));
    m_view->OrdersChanged();
    m_watcher->OrderUpdated(order);
}

void TTradeEngine::OnFillPush(const Trade_Lite* block)
{
    // A fill without volume changes nothing and is not passed on.
    if (block->volume < 1)
        return;
    const Trade_Lite trade = KeptTrade(*block);
    if (m_trades.Add(trade) < 0) {
        m_view->Hint(ITradeView::kTrades, kTradeMemory, true);
        return;
    }
    m_view->TradesChanged();
    m_view->Filled(trade);
    m_watcher->Filled(trade);
}

// Reply 7: the order record, then from byte 192 the reason.
void TTradeEngine::OnCancelFailed(const char* block, size_t present)
{
    const std::string reason = present ? GbkToUtf8(FieldText(block + trader_api::kCancelReasonOffset, 256))
                                       : std::string("撤单失败，系统内存不足。");
    if (present) {
        CVemoOrderField order;
        std::memcpy(&order, block, sizeof order);
        // The watcher is asked first; when it returns true, neither the hint nor the message box
        // appears.
        if (m_watcher->CancelFailed(order, reason))
            return;  // an order task's cancel: the task reports it
    }
    m_view->Hint(ITradeView::kOrders, reason, true);
    MessageBox(0, reason, "撤单失败", MB_OK | MB_ICONWARNING | MB_TOPMOST);
}
