/*
 * Keeps the stops of an account in books, one for each contract, direction and hedge flag, and
 * turns triggered stops into close orders. A book holds only ids in list order; the entries
 * themselves live in the trigger, so both must change together. Loaded positions fill the books
 * from the stop files, opening fills add to them, and the trigger calls back when a stop is met or
 * has moved. Placed orders are remembered by reference until their answer arrives, which ends the
 * stop or reports the refusal to the trigger. Changes to a book go through Save, which also
 * refreshes the counts shown on the positions.
 */
#include "trading/stop_order_desk.h"

#include <QTimer>

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <ctime>

#include "platform/gbk.h"
#include "platform/profile.h"
#include "trading/order_script_runner.h"
#include "trading/stop_list.h"
#include "trading/stop_order_file.h"
#include "trading/task_stops.h"
#include "trading/trade_arrays.h"
#include "trading/trade_log.h"
#include "trading/trade_texts.h"

namespace {

// The arguments go straight to snprintf, so they must match the format and a std::string has to be
// passed as c_str(). Text beyond 511 bytes is cut.
std::string Format(const char* format, auto... args)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

uint32_t Now()
{
    // Local time; tm counts years from 1900 and months from 0, hence the two additions below.
    const std::time_t t = std::time(nullptr);
    std::tm tm {};
    localtime_r(&t, &tm);
    return trading::PackStopTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

const char* Hedge(char hedge) { return hedge == '3' ? "保" : "投"; }

}  // namespace

TStopOrderDesk::TStopOrderDesk(TTradeEngine& engine) : m_engine(engine), m_trigger(*this)
{
    // Single-shot: one start gives one save a second later, and StopMoved starts it again when
    // needed.
    m_saveTimer = std::make_unique<QTimer>();
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(1000);
    QObject::connect(m_saveTimer.get(), &QTimer::timeout, [this] { SaveMoved(); });
    m_engine.SetWatcher(this);
}

TStopOrderDesk::~TStopOrderDesk()
{
    // A save still waiting on the timer would be lost with it, so moved books are written now,
    // while the engine and the trigger can still be used. After that the engine must not call this
    // object any more.
    SaveMoved();
    m_engine.SetWatcher(nullptr);
}

// The code is upper-cased so that spellings differing only in case share a book: "rb2405" with '2'
// and '1' gives "RB240521".
std::string TStopOrderDesk::Key(std::string_view code, char direction, char hedge)
{
    return GbkUpperAscii(code) + direction + hedge;
}

// A missing key takes the default given here: losses are then not judged on the book and use a
// confirm value of 2, profits are judged on the book and use 1.
void TStopOrderDesk::LoadSettings()
{
    const std::string ini = m_engine.AccountFolder() + "Consign.ini";
    trading::StopTriggerSettings s;
    s.lossOnBook = GetPrivateProfileInt("Script", "StopTriggerMethodL", 0, ini) == 1;
    s.profitOnBook = GetPrivateProfileInt("Script", "StopTriggerMethodP", 1, ini) == 1;
    s.lossConfirm = int(GetPrivateProfileInt("Script", "StopTrigger", 2, ini));
    s.profitConfirm = int(GetPrivateProfileInt("Script", "StopTriggerP", 1, ini));
    s.lossLimit = GetPrivateProfileInt("Script", "StopLossPrice", 0, ini) != 0;
    s.profitLimit = GetPrivateProfileInt("Script", "StopProfitPrice", 0, ini) != 0;
    m_trigger.SetSettings(s);
    m_todayOnly = GetPrivateProfileInt("Script", "StopExpiredDefault", 0, ini) != 0;
}

void TStopOrderDesk::WriteLogs(const std::string& utf8) const
{
    // Converted once, as both logs take the same GBK line; a log without a name is skipped.
    const std::string gbk = Utf8ToGbk(utf8);
    for (const char kind : {'c', '1'}) {
        const std::string name =
            trading::AccountTradeLog(m_engine.AccountFolder(), m_engine.Account(), m_engine.TradeDate(), kind);
        if (!name.empty())
            trading::AppendTradeLog(name, gbk);
    }
}

trading::ArmedStop TStopOrderDesk::Armed(const Book& book, const CContractInfo& contract, const StopEntry& entry) const
{
    trading::ArmedStop a;
    // A contract index of 0xFFFF means none and is passed on as -1.
    a.stock = STKPTR(contract.stock.market, contract.stock.index == 0xFFFF ? -1 : int(contract.stock.index));
    std::snprintf(a.code, sizeof a.code, "%s", book.code.c_str());
    a.direction = book.direction;
    a.hedge = book.hedge;
    a.tick = contract.priceTick;
    a.entry = entry;
    return a;
}

// A linear search over the books; null when no book lists the id. The pointer stays good until
// that book is erased, as map nodes do not move.
TStopOrderDesk::Book* TStopOrderDesk::BookOf(int id)
{
    for (auto& [key, book] : m_books)
        for (const int i : book.ids)
            if (i == id)
                return &book;
    return nullptr;
}

std::vector<StopEntry> TStopOrderDesk::Entries(const std::string& code, char direction, char hedge) const
{
    std::vector<StopEntry> out;
    for (const StopRow& row : Stops(code, direction, hedge))
        out.push_back(row.entry);
    return out;
}

std::vector<TStopOrderDesk::StopRow> TStopOrderDesk::Stops(const std::string& code, char direction, char hedge) const
{
    std::vector<StopRow> out;
    const auto it = m_books.find(Key(code, direction, hedge));
    if (it == m_books.end())
        return out;
    // The trigger holds the current entry, including a moved trailing stop; an id it no longer
    // knows is passed over.
    for (const int id : it->second.ids)
        if (const trading::ArmedStop* s = m_trigger.Find(id))
            out.push_back(StopRow{id, s->entry});
    return out;
}

void TStopOrderDesk::Save(Book& book)
{
    // Cleared first, so SaveMoved does not write this book again until its next move.
    book.moved = false;
    MarkPositions();
    // Without an account folder there is no file to write, and the change handler is not called
    // either.
    if (m_engine.AccountFolder().empty())
        return;
    trading::SaveStopFile(trading::StopOrderFileName(m_engine.AccountFolder(), book.code, book.direction, book.hedge),
                          Entries(book.code, book.direction, book.hedge));
    // Called last, so the handler finds the file and the position counts already up to date.
    if (m_changed)
        m_changed(book.code, book.direction, book.hedge);
}

bool TStopOrderDesk::RemoveStop(int id)
{
    Book* book = BookOf(id);
    if (!book || !m_trigger.Remove(id))
        return false;
    std::erase(book->ids, id);
    // The stop's orders are forgotten too: an answer arriving later finds no entry in m_placed and
    // is ignored.
    std::erase_if(m_placed, [id](const auto& placed) { return placed.second.id == id; });
    m_working.erase(id);
    Save(*book);
    return true;
}

int TStopOrderDesk::PositionVolume(const std::string& code, char direction, char hedge) const
{
    const std::string key = Key(code, direction, hedge);
    // A position may be spread over several records, which are added up: 3 lots in one and 2 in
    // another give 5.
    int volume = 0;
    for (const InvestorPosition_Lite& p : m_engine.Positions())
        if (p.volume > 0 && Key(trading::FieldText(p.code), p.direction, p.hedge) == key)
            volume += p.volume;
    return volume;
}

uint32_t TStopOrderDesk::TradeDateNumber() const
{
    // An empty trade date converts to 0.
    return uint32_t(std::strtoul(m_engine.TradeDate().c_str(), nullptr, 10));
}

void TStopOrderDesk::Arrange(const std::string& code, char direction, char hedge)
{
    const auto it = m_books.find(Key(code, direction, hedge));
    if (it == m_books.end())
        return;
    Book& book = it->second;
    std::vector<StopEntry> entries;
    std::vector<int> ids;
    for (const int id : book.ids)
        if (const trading::ArmedStop* s = m_trigger.Find(id)) {
            entries.push_back(s->entry);
            // The field serves here as an index into ids, since sorting moves the entries but not
            // the ids. If ids 7, 8, 9 sort to the indexes 2, 0, 1, the book's list becomes 9, 7,
            // 8.
            entries.back().next = uint32_t(ids.size());  // which stop the copy is
            ids.push_back(id);
        }
    trading::SortStopEntries(entries, direction == '2');
    book.ids.clear();
    for (const StopEntry& e : entries)
        book.ids.push_back(ids[e.next]);
    // Trimming comes after the sort because it takes lots from the end of the list. It saves only
    // when it cut something, so the new order still needs the Save that follows.
    Trim(book, PositionVolume(code, direction, hedge));
    Save(book);
}

void TStopOrderDesk::SaveMoved()
{
    for (auto& [key, book] : m_books)
        if (book.moved)
            Save(book);
}

int TStopOrderDesk::AddStop(const std::string& code, char direction, char hedge, StopEntry entry)
{
    const CContractInfo* contract = trading::FindContract(m_engine.Contracts(), code);
    if (!contract || !trading::StopEntryValid(entry))
        return 0;
    // A trailing distance means nothing without a stop-loss price to move.
    if (!trading::PriceSet(entry.stopPrice))
        entry.trailing = 0;
    // A creation time already set is kept.
    if (entry.created == 0)
        entry.created = Now();
    Book& book = m_books[Key(code, direction, hedge)];
    // A fresh book takes the contract's own spelling of the code, not the caller's, and its file
    // name is built from that.
    if (book.code.empty()) {
        book.code = trading::StripBlanks(trading::FieldText(contract->code));
        book.direction = direction;
        book.hedge = hedge;
    }
    const int id = m_trigger.Add(Armed(book, *contract, entry));
    if (id == 0)
        return 0;
    // The new stop goes to the end of the list; sorting and trimming are left to Arrange.
    book.ids.push_back(id);
    Save(book);
    return id;
}

// Expects the ids nearest first. The check works on copies, and its result is then carried over to
// the trigger: with ids 7, 8, 9 of 2 lots each and a position of 3, stop 7 keeps 2, stop 8 gets 1
// and stop 9 is removed.
void TStopOrderDesk::Trim(Book& book, int volume)
{
    std::vector<StopEntry> entries;
    for (size_t i = 0; i < book.ids.size(); ++i)
        if (const trading::ArmedStop* s = m_trigger.Find(book.ids[i])) {
            entries.push_back(s->entry);
            entries.back().next = uint32_t(i);  // which stop the copy is
        }
    if (!trading::CheckStopEntries(entries, volume))
        return;
    std::vector<int> kept;
    size_t at = 0;
    for (size_t i = 0; i < book.ids.size(); ++i) {
        // The surviving copies are still in list order, so one pass matches them: an index that is
        // not the next survivor's belongs to a stop cut to nothing.
        if (at < entries.size() && entries[at].next == i) {
            m_trigger.SetVolume(book.ids[i], entries[at].volume);
            kept.push_back(book.ids[i]);
            ++at;
        } else {
            m_trigger.Remove(book.ids[i]);
        }
    }
    book.ids = std::move(kept);
    Save(book);
}

void TStopOrderDesk::PositionsLoaded()
{
    // Settings are read only while nothing is armed, so a later load of positions does not change
    // them under running stops.
    if (m_books.empty() && m_trigger.Count() == 0)
        LoadSettings();
    const uint32_t tradeDate = TradeDateNumber();
    std::map<std::string, int> volumes;
    // Volumes are summed over all records first, because a book must be trimmed to the whole
    // position and not to a single record.
    for (const InvestorPosition_Lite& p : m_engine.Positions())
        if (p.volume > 0 && (p.direction == '2' || p.direction == '3'))
            volumes[Key(trading::FieldText(p.code), p.direction, p.hedge)] += p.volume;
    for (const InvestorPosition_Lite& p : m_engine.Positions()) {
        const std::string key = Key(trading::FieldText(p.code), p.direction, p.hedge);
        // A book that exists keeps its armed stops and its file is not read again; this also
        // passes over further records of the same position.
        if (!volumes.count(key) || m_books.count(key))
            continue;
        const CContractInfo* contract = trading::FindContract(m_engine.Contracts(), trading::FieldText(p.code));
        if (!contract)
            continue;
        Book& book = m_books[key];
        book.code = trading::StripBlanks(trading::FieldText(p.code));
        book.direction = p.direction;
        book.hedge = p.hedge;
        std::vector<StopEntry> entries;
        trading::LoadStopFile(trading::StopOrderFileName(m_engine.AccountFolder(), book.code, p.direction, p.hedge),
                              tradeDate, entries);
        // Sorted before arming, so the ids are in the order the trimming below depends on.
        trading::SortStopEntries(entries, p.direction == '2');
        for (const StopEntry& e : entries)
            if (const int id = m_trigger.Add(Armed(book, *contract, e)))
                book.ids.push_back(id);
    }
    // Every book is trimmed to its position; a book without a position is disarmed (its file kept).
    for (auto it = m_books.begin(); it != m_books.end();) {
        const auto v = volumes.find(it->first);
        if (v == volumes.end()) {
            for (const int id : it->second.ids)
                m_trigger.Remove(id);
            it = m_books.erase(it);
            continue;
        }
        Trim(it->second, v->second);
        ++it;
    }
    // Trim marks the positions only when it cuts, so books just loaded or dropped need this call.
    MarkPositions();
}

void TStopOrderDesk::MarkPositions()
{
    for (InvestorPosition_Lite& p : m_engine.PositionsForStops()) {
        const auto it = m_books.find(Key(trading::FieldText(p.code), p.direction, p.hedge));
        // A position without a book gets 0, which clears an earlier count.
        p.stopList = it == m_books.end() ? 0 : uint32_t(it->second.ids.size());
    }
}

void TStopOrderDesk::SessionEnded()
{
    // Must come before the clearing, as the entries to save are read from the trigger through the
    // books. Marking after it sets the counts to 0.
    SaveMoved();
    m_trigger.Clear();
    m_books.clear();
    MarkPositions();
    m_placed.clear();
    m_working.clear();
}

bool TStopOrderDesk::LinkUp() const { return m_engine.LoggedIn() && m_engine.LinkState() >= 0; }

void TStopOrderDesk::StopsHeldOffline(const char* code)
{
    const std::string text = Format("警告: 交易连接已断开，%s 的止损止盈单已触发，连接恢复后再下单。", code);
    WriteLogs(text);
    m_engine.Notice(ITradeView::kPositions, text);
}

void TStopOrderDesk::StopMoved(int id)
{
    if (Book* book = BookOf(id)) {
        book->moved = true;
        // A running timer is not restarted, so steady moves cannot put the save off: moves at 0,
        // 0.4 and 0.9 seconds share the save at 1 second.
        if (!m_saveTimer->isActive())
            m_saveTimer->start();
    }
}

bool TStopOrderDesk::PlaceStopOrder(const trading::StopCloseOrder& o)
{
    const CContractInfo* contract = trading::FindContract(m_engine.Contracts(), o.code);
    const TTraderDll& dll = m_engine.Dll();
    if (!contract || !dll.OrderInsert)
        return false;
    // The close runs against the position: '1' closes a long one ('2'), otherwise a short one
    // ('3') is meant.
    const char positionSide = o.direction == '1' ? '2' : '3';
    const bool closeToday = m_engine.IsCloseTodayContract(contract->exchange);
    // Lots count as today's only on an exchange that needs close today. To close 5 with 3 of
    // today's and 4 others, 3 go out as close today and 2 as close.
    int today = 0, other = 0;
    for (const InvestorPosition_Lite& p : m_engine.Positions()) {
        if (p.direction != positionSide || p.hedge != o.hedge || strcasecmp(std::string(trading::FieldText(p.code)).c_str(), o.code) != 0)
            continue;
        const int available = std::max(trading::AvailableVolume(p), 0);
        (closeToday && p.positionDate == 2 ? today : other) += available;
    }
    // Today's lots first (close today), then the others (close).
    const int volumes[2] = {std::min(o.volume, today), std::min(o.volume - std::min(o.volume, today), other)};
    if (volumes[0] + volumes[1] < 1)
        return false;  // every lot is held by working close orders: stays armed
    const bool isLoss = o.kind == trading::StopKind::Loss;
    // The log names the side of the position being closed, not that of the closing order.
    const std::string side = o.direction == '1' ? "买" : "卖";
    WriteLogs((isLoss ? Format("止损: %s(%s,%s) 已触发，数量: %i，止损价: %.2f，浮动止损: %.2f。", o.code, side.c_str(),
                               Hedge(o.hedge), volumes[0] + volumes[1], o.stopPrice, o.trailing)
                      : Format("止盈: %s(%s,%s) 已触发，数量: %i，止盈价: %.2f。", o.code, side.c_str(), Hedge(o.hedge),
                               volumes[0] + volumes[1], o.stopPrice)));
    // One accepted placement is enough for true; false means that no order went out.
    bool any = false;
    for (int k = 0; k < 2; ++k) {
        if (volumes[k] < 1)
            continue;
        const std::string ref = PlaceClose(o, *contract, volumes[k], k == 0 ? 2 : 1);
        if (ref.empty())
            continue;
        // The reference leads the broker's answer back to the stop, and the counter tells how many
        // of its orders, at most two here, are still unanswered.
        m_placed[ref] = Placed{o.id, false};
        ++m_working[o.id];
        any = true;
    }
    return any;
}

std::string TStopOrderDesk::PlaceClose(const trading::StopCloseOrder& o, const CContractInfo& contract, int volume,
                                       int offset)
{
    const char* kindText = o.kind == trading::StopKind::Loss ? "止损单" : "止盈单";
    if (m_scripts) {
        OrderScript t {};
        trading::PutField(t.code, sizeof t.code, trading::FieldText(contract.code));
        trading::PutField(t.description, sizeof t.description, Utf8ToGbk(kindText));
        t.direction = o.direction;
        // The two paths code the offset differently: close today is '3' for a task but 2 for the
        // library, plain close '1' and 1.
        t.offset = offset == 2 ? '3' : '1';
        t.hedge = o.hedge == '3' ? '3' : '1';
        t.kind = 1;
        t.volume = volume;
        t.priceKind = 0;  // the rest placed again is priced from the book
        t.timeout = 0;    // TimeOutS
        return m_scripts->PlaceNow(t, o.price);
    }
    // One byte longer than the reference, so the zeroed buffer stays terminated.
    char ref[trader_api::kOrderRefSize + 1] = {};
    // Used both ways: it carries the order's note in, and after a refusal it is read back as the
    // reason for the log.
    char text[trader_api::kOrderTextSize] = {};
    std::snprintf(text, sizeof text, "%s", Utf8ToGbk(kindText).c_str());
    const int rc = m_engine.Dll().OrderInsert(o.code, contract.exchange, o.price, volume, o.direction == '0' ? 1 : 0,
                                              offset, o.hedge == '3' ? 0 : 1, ref, text);
    if (rc != 0) {
        WriteLogs("下单失败，" + GbkToUtf8(trading::FieldText(text, sizeof text)));
        return {};
    }
    return trading::StripBlanks(trading::FieldText(ref, sizeof ref));
}

void TStopOrderDesk::OrderUpdated(const CVemoOrderField& order)
{
    const auto it = m_placed.find(trading::StripBlanks(trading::FieldText(order.orderRef)));
    // Orders not placed for a stop, and those already answered, end here.
    if (it == m_placed.end())
        return;
    const int id = it->second.id;
    const trading::OrderAnswer answer = trading::AnswerOf(order);
    // No verdict yet: the order stays registered for a later status.
    if (answer == trading::OrderAnswer::None)
        return;
    const bool accepted = answer == trading::OrderAnswer::Accepted;
    // Erased at the first verdict, so further statuses of the order cannot count down twice.
    m_placed.erase(it);
    const int working = --m_working[id];
    if (working <= 0)
        m_working.erase(id);
    Book* book = BookOf(id);
    // One accepted order ends the stop, even when its second order is still unanswered.
    if (accepted) {
        m_trigger.OnAnswer(id, true);
        if (book) {
            std::erase(book->ids, id);
            Save(*book);
        }
    } else if (working <= 0 && m_trigger.IsSent(id)) {
        m_trigger.OnAnswer(id, false);
    }
}

bool TStopOrderDesk::TaskStops(const Trade_Lite& trade)
{
    const std::optional<trading::TaskStops> stops =
        trading::ReadTaskStops(m_engine.AccountFolder(), trading::FieldText(trade.orderRef));
    // False lets Filled go on to the contract's automatic stops; true keeps them from being added
    // as well.
    if (!stops)
        return false;
    StopEntry e;
    // The volume is this fill's, so an order filled in parts gets one stop for each part.
    e.volume = trade.volume;
    e.stopPrice = stops->stopLoss;
    e.trailing = stops->trailing;
    e.profitPrice = stops->takeProfit;
    // Trailing starts from the fill price.
    e.reference = trade.price;
    e.validDay = m_todayOnly ? TradeDateNumber() : 0;
    const std::string code = trading::StripBlanks(trading::FieldText(trade.code));
    const bool buy = trade.direction == '0';
    WriteLogs(Format("收到成交回报，根据条件单参数设置止损止盈。%s（%s，%s）%i手，止损: %.2f、浮动止损: %.2f、止盈: %.2f，%s。",
                     code.c_str(), buy ? "买" : "卖", Hedge(trade.hedge), trade.volume, e.stopPrice, e.trailing,
                     e.profitPrice, m_todayOnly ? "当日有效" : "永久有效"));
    AddStop(code, buy ? '2' : '3', trade.hedge, e);
    return true;
}

void TStopOrderDesk::Filled(const Trade_Lite& trade)
{
    // Only opening fills with lots get stops.
    if (trade.openClose != '0' || trade.volume < 1)
        return;
    const CContractInfo* contract = trading::FindContract(m_engine.Contracts(), trading::FieldText(trade.code));
    if (!contract)
        return;
    // A fill may arrive with nothing armed yet, and the validity day set below depends on these
    // settings.
    if (m_books.empty() && m_trigger.Count() == 0)
        LoadSettings();
    const bool buy = trade.direction == '0';
    if (TaskStops(trade))
        return;
    const int stopTicks = buy ? contract->autoBuyStop1 : contract->autoSellStop1;
    const int profitTicks = buy ? contract->autoBuyStop2 : contract->autoSellStop2;
    const int trailTicks = buy ? contract->autoBuyStop3 : contract->autoSellStop3;
    const std::string code = trading::StripBlanks(trading::FieldText(trade.code));
    const char* sideText = buy ? "买" : "卖";
    // Written as a negation so that a tick that is not a number is turned away too.
    if ((stopTicks <= 0 && profitTicks <= 0) || !(contract->priceTick > 0)) {
        WriteLogs(Format("收到成交回报，未启用自动止损止盈。%s（%s，%s）%i手，成价: %.2f。",
                                                   code.c_str(), sideText, Hedge(trade.hedge), trade.volume, trade.price));
        return;
    }
    // The sign mirrors the distances for a sell. With a fill at 3500, tick 1, 20 stop ticks and 40
    // profit ticks, a buy gets 3480 and 3540, a sell 3520 and 3460.
    const double tick = contract->priceTick, sign = buy ? 1 : -1;
    StopEntry e;
    e.volume = trade.volume;
    e.stopPrice = stopTicks > 0 ? trade.price - sign * stopTicks * tick : 0;
    e.profitPrice = profitTicks > 0 ? trade.price + sign * profitTicks * tick : 0;
    // Trailing needs a stop-loss as well, so trailing ticks alone have no effect.
    e.trailing = stopTicks > 0 && trailTicks > 0 ? trailTicks * tick : 0;
    e.reference = trade.price;
    e.validDay = m_todayOnly ? TradeDateNumber() : 0;
    WriteLogs(Format("收到成交回报，自动设置止损止盈。%s（%s，%s）%i手，止损: %.2f、浮动止损: %.2f、止盈: %.2f，%s。",
                     code.c_str(), sideText, Hedge(trade.hedge), trade.volume, e.stopPrice, e.trailing, e.profitPrice,
                     m_todayOnly ? "当日有效" : "永久有效"));
    AddStop(code, buy ? '2' : '3', trade.hedge, e);
}
