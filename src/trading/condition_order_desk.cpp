/*
 * Keeps an account's conditional orders in step between DEALLIST.SET, the trigger that watches
 * prices and the broker. Load fills the trigger once the contracts are known, and
 * PlaceConditionOrder sends an order whose condition is met and files its reference in m_placed.
 * OrderUpdated finds that reference again and either ends the order or hands the refusal to the
 * trigger. m_ids lists the trigger's ids in list order and decides what Save writes, so it must
 * change together with the trigger.
 */
#include "trading/condition_order_desk.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/gbk.h"
#include "trading/trade_arrays.h"
#include "trading/order_script_runner.h"
#include "trading/task_stops.h"
#include "trading/trade_log.h"
#include "trading/trade_texts.h"

namespace {

// Callback for LoadConditionOrders; the context must be the TTradeEngine pointer that Load passes.
bool Tradable(void* context, std::string_view code)
{
    return trading::FindContract(static_cast<TTradeEngine*>(context)->Contracts(), code) != nullptr;
}

// The index 0xFFFF has to become -1; converted plainly it would be 65535, an ordinary looking
// index.
STKPTR StockOf(const CContractInfo& c) { return STKPTR(c.stock.market, c.stock.index == 0xFFFF ? -1 : int(c.stock.index)); }

}  // namespace

void TConditionOrderDesk::Load()
{
    // Returns without setting m_loaded while there are no contracts, so a later call can still
    // load the list. Matched against an empty contract list, every code would count as not
    // tradable.
    if (m_loaded || m_engine.Contracts().empty())
        return;
    m_loaded = true;
    std::vector<trading::ConditionOrderSaved> orders;
    const uint32_t tradeDate = uint32_t(std::strtoul(m_engine.TradeDate().c_str(), nullptr, 10));
    if (trading::LoadConditionOrders(File("DEALLIST.SET"), tradeDate, Tradable, &m_engine, orders) ==
        trading::ConditionListLoad::Unknown) {
        const std::string text = "警告: 条件单文件 DEALLIST.SET 无法识别，已改名为 DEALLIST.SET.bad，条件单列表为空。";
        WriteLogs(text);
        m_engine.Notice(ITradeView::kOrders, text);
    }
    // An order without a contract, or one for which the trigger returns 0, gets no entry in m_ids
    // and is therefore left out by the next Save.
    for (const trading::ConditionOrderSaved& o : orders)
        if (const CContractInfo* c = trading::FindContract(m_engine.Contracts(), o.code))
            if (const int id = m_trigger.Add(StockOf(*c), o, c->priceTick))
                m_ids.push_back(id);
}

// Empties the memory only and must not call Save, which would write an empty list over the file.
// Resetting m_loaded lets the next Load read the file again, and with m_placed empty, late answers
// to earlier orders are ignored.
void TConditionOrderDesk::Clear()
{
    for (const int id : m_ids)
        m_trigger.Remove(id);
    m_ids.clear();
    m_placed.clear();
    m_loaded = false;
}

// Returns 0, and leaves the file alone, when the contract is unknown or the trigger gives no id.
int TConditionOrderDesk::Add(const trading::ConditionOrderSaved& order)
{
    const CContractInfo* c = trading::FindContract(m_engine.Contracts(), order.code);
    if (!c)
        return 0;
    const int id = m_trigger.Add(StockOf(*c), order, c->priceTick);
    if (id) {
        m_ids.push_back(id);
        Save();
    }
    return id;
}

std::vector<trading::ConditionOrderSaved> TConditionOrderDesk::Orders() const
{
    std::vector<trading::ConditionOrderSaved> out;
    for (const int id : m_ids)
        if (const trading::ConditionOrderSaved* o = m_trigger.Find(id))
            out.push_back(*o);
    return out;
}

void TConditionOrderDesk::Save()
{
    // A list never matched against contracts is never written over.
    if (m_engine.Contracts().empty() || m_engine.AccountFolder().empty())
        return;
    trading::SaveConditionOrders(File("DEALLIST.SET"), Orders());
}

void TConditionOrderDesk::WriteLogs(const std::string& utf8) const
{
    // Converted once for both logs, as the callers pass UTF-8 and the log text is GBK.
    const std::string gbk = Utf8ToGbk(utf8);
    for (const char kind : {'c', '2'}) {
        const std::string name = trading::AccountTradeLog(m_engine.AccountFolder(), m_engine.Account(),
                                                          m_engine.TradeDate(), kind);
        if (!name.empty())
            trading::AppendTradeLog(name, gbk);
    }
}

bool TConditionOrderDesk::LinkUp() const { return m_engine.LoggedIn() && m_engine.LinkState() >= 0; }

void TConditionOrderDesk::ConditionHeldOffline(const char* code)
{
    char text[256];
    std::snprintf(text, sizeof text, "警告: 交易连接已断开，%s 的条件单已满足条件，连接恢复后再下单。", code);
    WriteLogs(text);
    m_engine.Notice(ITradeView::kOrders, text);
}

// Returns true only when a reference came back, which means that an answer is now awaited under
// it.
bool TConditionOrderDesk::PlaceConditionOrder(int id, const trading::ConditionOrderSaved& o, double price)
{
    const CContractInfo* c = trading::FindContract(m_engine.Contracts(), o.code);
    if (!c || !m_engine.Dll().OrderInsert)
        return false;
    static const char* const kSources[] = {"最新价", "买一价", "卖一价"};
    char description[128];
    std::snprintf(description, sizeof description, "条件单: %s(%s) %s %.2f", o.code,
                  kSources[o.priceSource < 3 ? o.priceSource : 0], o.comparison ? "<=" : ">=", o.triggerPrice);
    WriteLogs(std::string(description) + " 已触发。");
    const std::string ref = Place(o, *c, price, description);
    if (ref.empty())
        return false;
    m_placed[ref] = id;
    return true;
}

// Sends the order through the script runner when there is one, otherwise straight through the
// trading DLL. Both ways return the order's reference, or an empty text on failure in the direct
// case.
std::string TConditionOrderDesk::Place(const trading::ConditionOrderSaved& o, const CContractInfo& c, double price,
                                       const std::string& description)
{
    // Close-today ('3') becomes a plain close ('1') where the exchange does not tell the two
    // apart.
    const char openClose = o.openClose == '3' && !m_engine.IsCloseTodayContract(c.exchange) ? '1' : o.openClose;
    if (m_scripts) {
        OrderScript t {};
        trading::PutField(t.code, sizeof t.code, trading::FieldText(c.code));
        trading::PutField(t.description, sizeof t.description, Utf8ToGbk(description));
        t.direction = o.direction;
        t.offset = openClose == '0' ? '0' : openClose == '3' ? '3' : '1';
        t.hedge = o.hedge;
        t.kind = 2;
        t.volume = o.volume;
        t.priceKind = o.priceMode == 1 || o.priceMode == 2 ? o.priceMode : 0;
        // Fixed-price orders (kind 2) and orders without a positive cancelAfter get -1 in place of
        // a time-out.
        t.timeout = o.cancelAfter > 0 && t.priceKind != 2 ? o.cancelAfter : -1;
        // The meaning depends on the kind: for 1 it is a distance, so 2 ticks of 0.2 give 0.4; for
        // 2 it is the order price itself; otherwise it stays 0.
        t.price = t.priceKind == 1 ? o.adjustTicks * c.priceTick : t.priceKind == 2 ? o.orderPrice : 0;
        // Stops belong to a position being opened, so a closing order carries none. Here they
        // travel with the script, while the direct way below stores them under the order's
        // reference.
        if (t.offset == '0') {
            t.stopLoss = o.stopLoss;
            t.takeProfit = o.takeProfit;
            t.trailing = o.trailing;
        }
        t.replace = o.reorder;
        return m_scripts->PlaceNow(t, price);
    }
    // The DLL has its own numbers: 0 open, 1 close, 2 close today. Direction and hedge turn round
    // in the call below: '0' (buy) is passed as 1 and '3' as 0.
    const int offset = openClose == '0' ? 0 : openClose == '3' ? 2 : 1;
    char ref[trader_api::kOrderRefSize + 1] = {};
    char text[trader_api::kOrderTextSize] = {};
    // The buffer serves both ways: it takes the remark in, and after a failed call its content is
    // logged as the reason.
    std::snprintf(text, sizeof text, "%s", Utf8ToGbk("条件单").c_str());
    if (m_engine.Dll().OrderInsert(o.code, c.exchange, price, o.volume, o.direction == '0' ? 1 : 0, offset,
                                   o.hedge == '3' ? 0 : 1, ref, text) != 0) {
        WriteLogs("下单失败，" + GbkToUtf8(trading::FieldText(text, sizeof text)));
        return {};
    }
    if (o.openClose == '0')  // the stops the fill sets on the position this order opens
        trading::WriteTaskStops(m_engine.AccountFolder(), trading::FieldText(ref, sizeof ref),
                                {o.stopLoss, o.trailing, o.takeProfit});
    // Stripped just as OrderUpdated strips the reference of an update, because the two must match
    // as keys of m_placed.
    return trading::StripBlanks(trading::FieldText(ref, sizeof ref));
}

void TConditionOrderDesk::OrderUpdated(const CVemoOrderField& order)
{
    const auto it = m_placed.find(trading::StripBlanks(trading::FieldText(order.orderRef)));
    if (it == m_placed.end())
        return;
    const trading::OrderAnswer answer = trading::AnswerOf(order);
    // The update settles nothing yet, so the reference stays in m_placed for a later one.
    if (answer == trading::OrderAnswer::None)
        return;
    const bool accepted = answer == trading::OrderAnswer::Accepted;
    // Copied first, since erasing the entry invalidates the iterator. Once it is erased, further
    // updates of the same order end at the lookup above.
    const int id = it->second;
    m_placed.erase(it);
    // A refused order stays in m_ids and in the file, so nothing needs saving.
    if (!accepted) {
        m_trigger.OnAnswer(id, false);
        return;
    }
    // The record must be written before the trigger hears of the acceptance, because an accepted
    // order ends there and Find would no longer return it.
    if (const trading::ConditionOrderSaved* o = m_trigger.Find(id)) {
        const std::time_t now = std::time(nullptr);
        std::tm t {};
        localtime_r(&now, &t);
        // The fields follow the SYSTEMTIME order, with the weekday before the day of the month. tm
        // counts years from 1900 and months from 0, so 125 and 2 become 2025 and 3.
        const uint16_t firedAt[8] = {uint16_t(t.tm_year + 1900), uint16_t(t.tm_mon + 1), uint16_t(t.tm_wday),
                                     uint16_t(t.tm_mday), uint16_t(t.tm_hour), uint16_t(t.tm_min),
                                     uint16_t(t.tm_sec), 0};
        trading::AppendFiredOrder(File("Dealed.dat"), *o, firedAt);
    }
    m_trigger.OnAnswer(id, true);
    // Must come before Save, which writes the orders listed in m_ids; the fired order then leaves
    // the file and is not loaded again.
    std::erase(m_ids, id);
    Save();
}
