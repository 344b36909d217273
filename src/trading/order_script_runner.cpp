/*
 * Works through a list of order tasks, from placement to fill, cancel or failure.
 * RunOrderScriptStep places the tasks that are ready; afterwards order reports, failed cancels and
 * a one-second timer decide when a task ends or its rest is placed again, and then ask for another
 * step. An empty order reference marks a task as not placed, and the reference ties later reports
 * to it. Finish and Fail remove rows, so an index or reference into the list doesn't hold across
 * them. The run ends when a step or PlaceNow leaves the list empty.
 */
#include "trading/order_script_runner.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "market/market_data.h"
#include "market/market_slots.h"
#include "platform/gbk.h"
#include "platform/profile.h"
#include "platform/tick.h"
#include "trading/stop_entry.h"
#include "trading/task_stops.h"
#include "trading/trade_arrays.h"
#include "trading/trade_log.h"
#include "trading/trade_texts.h"

namespace {

std::string Format(const char* format, auto... args)
{
    // Text beyond 767 bytes is cut. The arguments go to snprintf unchecked, so strings have to be
    // passed as c_str().
    char buf[768];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

std::string Text(const char* field, size_t width) { return GbkToUtf8(trading::FieldText(field, width)); }
template <size_t N>
std::string Text(const char (&field)[N])
{
    return Text(field, N);
}

bool Buy(const OrderScript& t) { return t.direction == '0'; }
const char* OffsetText(char offset) { return offset == '0' ? "开仓" : offset == '3' ? "平今" : "平仓"; }
// The library's number for the offset: open 0, close 1, close today 2. Any other character counts
// as close.
int OffsetCode(char offset) { return offset == '0' ? 0 : offset == '3' ? 2 : 1; }

// Best bid and ask of the contract's instrument in price units (0: that side is empty).
struct Book {
    double bid = 0;
    double ask = 0;
};
// Both sides stay 0 when the store, the name, the quotes or the divisor is missing, so callers
// treat an unknown instrument like one with an empty book.
Book BookOf(const CContractInfo& c)
{
    Book b;
    const TMarketData* store = market::StoreAt(c.stock.market);
    const int index = c.stock.index == 0xFFFF ? -1 : int(c.stock.index);
    const NAMETBL* name = store ? store->Name(index) : nullptr;
    if (!name || !store->Real() || name->divisor == 0)
        return b;
    const REALREC& q = store->Real()[index];
    b.bid = double(q.bidPrice[0]) / double(name->divisor);
    b.ask = double(q.askPrice[0]) / double(name->divisor);
    return b;
}

}  // namespace

TOrderScriptRunner::TOrderScriptRunner(TTradeEngine& engine) : m_engine(engine)
{
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(1000);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { CheckOrderScriptTimeouts(); });
}

// Defined here, where QTimer is a complete type, as the owning pointer needs that to delete it.
TOrderScriptRunner::~TOrderScriptRunner() = default;

void TOrderScriptRunner::LoadSettings()
{
    const std::string ini = m_engine.AccountFolder() + "Consign.ini";
    OrderScriptSettings s;
    s.priceOffset[0] = int(GetPrivateProfileInt("Script", "PriceOffset", 0, ini));
    // The second price offset and time-out take the first as their default: TimeOut=8 without
    // TimeOutS gives 8 for both. The two switches below have fixed defaults instead, so setting
    // one leaves its S partner as it was.
    s.priceOffset[1] = int(GetPrivateProfileInt("Script", "PriceOffsetS", UINT(s.priceOffset[0]), ini));
    s.timeout[0] = int(GetPrivateProfileInt("Script", "TimeOut", 5, ini));
    s.timeout[1] = int(GetPrivateProfileInt("Script", "TimeOutS", UINT(s.timeout[0]), ini));
    s.actionOnLimit[0] = GetPrivateProfileInt("Script", "ActionOnLimit", 0, ini) != 0;
    s.actionOnLimit[1] = GetPrivateProfileInt("Script", "ActionOnLimitS", 0, ini) != 0;
    s.reinput[0] = GetPrivateProfileInt("Script", "ReInputOrder", 1, ini) != 0;
    s.reinput[1] = GetPrivateProfileInt("Script", "ReInputOrderS", 1, ini) != 0;
    m_settings = s;
}

bool TOrderScriptRunner::Add(const OrderScript& task)
{
    OrderScript t = task;
    // The texts end inside their fields, never in the middle of a character.
    trading::PutField(t.code, sizeof t.code, trading::FieldText(task.code));
    trading::PutField(t.description, sizeof t.description, trading::FieldText(task.description));
    trading::PutField(t.orderRef, sizeof t.orderRef, trading::FieldText(task.orderRef));
    return m_tasks.Add(t) >= 0;
}

int TOrderScriptRunner::IndexOfRef(const char* ref) const
{
    const std::string key = trading::StripBlanks(trading::FieldText(ref, sizeof(OrderScript::orderRef)));
    // A blank reference must not be looked up: it would match the first task that has not been
    // placed yet.
    if (key.empty())
        return -1;
    for (int i = 0; i < m_tasks.Count(); ++i)
        if (trading::StripBlanks(trading::FieldText(m_tasks[i].orderRef)) == key)
            return i;
    return -1;
}

std::string TOrderScriptRunner::LogName(char kind) const
{
    return trading::AccountTradeLog(m_engine.AccountFolder(), m_engine.Account(), m_engine.TradeDate(), kind);
}

void TOrderScriptRunner::Line(const OrderScript& task, const std::string& text, Gap gap, const std::string& logLine)
{
    // PlaceNow puts off the start notice; the first line sends it, so the view hears of the start
    // before it gets any text.
    if (m_startPending) {
        m_startPending = false;
        m_view->ScriptStarted();
    }
    if (gap == Gap::Before)
        m_view->ScriptLine(std::string());
    m_view->ScriptLine(trading::TradeLogTime() + text);
    const std::string gbk = Utf8ToGbk(logLine.empty() ? text : logLine);
    // Each line goes to the common log and to the log of the task's kind, with kinds above 2
    // sharing the log of 2. The logs are GBK, the view gets UTF-8.
    for (const char kind : {'c', char('0' + std::min<int>(task.kind, 2))}) {
        const std::string name = LogName(kind);
        if (gap == Gap::Before)
            trading::AppendTradeLogRaw(name, "\r\n");
        trading::AppendTradeLog(name, gbk);
    }
}

void TOrderScriptRunner::CommonLog(const std::string& utf8, const char* before, const char* after) const
{
    const std::string name = LogName('c');
    trading::AppendTradeLogRaw(name, before);
    trading::AppendTradeLog(name, Utf8ToGbk(utf8));
    trading::AppendTradeLogRaw(name, after);
}

// Ends a task as failed and drops the task after it when that one was to wait for it. The dropped
// follower is not counted as a failure. Row i then holds another task or none, so a loop must look
// at i again instead of moving on.
void TOrderScriptRunner::Fail(int i)
{
    ++m_failures;
    m_tasks.RemoveAt(i, 1);
    if (i < m_tasks.Count() && m_tasks[i].sequential) {
        const OrderScript next = m_tasks[i];
        Line(next, Format("由于前一任务未能成功，[%s]已被撤销。", Text(next.description).c_str()));
        m_tasks.RemoveAt(i, 1);
    }
}

// Ends a task as done. A sequential follower loses its flag and may now be placed from whatever
// row it is in; true tells the caller that a step is needed for it.
bool TOrderScriptRunner::Finish(int i)
{
    m_tasks.RemoveAt(i, 1);
    if (i < m_tasks.Count() && m_tasks[i].sequential) {
        m_tasks[i].sequential = 0;
        return true;
    }
    return false;
}

void TOrderScriptRunner::BeginRun()
{
    m_failures = 0;
    m_running = true;
    m_view->ScriptStarted();
    m_timer->start();
}

void TOrderScriptRunner::StartOrderScript()
{
    if (m_tasks.IsEmpty())
        return;
    BeginRun();
    RunOrderScriptStep();
}

// Places one task at the given price without waiting for the tasks before it, starting a run when
// none is on. The reference is returned even when the task is already finished and off the list;
// it is empty when the task could not be added or the order was refused.
std::string TOrderScriptRunner::PlaceNow(const OrderScript& task, double price)
{
    if (!Add(task))
        return {};
    if (!m_running) {  // the page is told with the first line, after the order call
        m_failures = 0;
        m_running = true;
        m_startPending = true;
        m_timer->start();
    }
    std::string ref;
    const bool wasInStep = m_inStep;
    m_inStep = true;  // a step asked for meanwhile runs after the placement
    Place(m_tasks.Count() - 1, &price, &ref);
    m_inStep = wasInStep;
    // Only the outermost call clears up: it runs the step asked for meanwhile or ends a run with
    // nothing left. Inside a running step both are left to that step.
    if (!wasInStep && m_stepAgain)
        RunOrderScriptStep();
    else if (!wasInStep && m_tasks.IsEmpty() && m_running)
        EndRun();
    return ref;
}

void TOrderScriptRunner::RunOrderScriptStep()
{
    // A finished task may ask for a step while one runs: it is taken by the running one.
    if (m_inStep) {
        m_stepAgain = true;
        return;
    }
    m_inStep = true;
    do {
        m_stepAgain = false;
        for (int i = 0; i < m_tasks.Count();) {
            const OrderScript& t = m_tasks[i];
            // A sequential task waits until it is first in the list or Finish has cleared its
            // flag. Tasks with a reference already have an order out and are passed over.
            const bool ready = t.orderRef[0] == 0 && (!t.sequential || i == 0);
            // False from Place means the row was removed and the next task has moved to i, so i
            // advances only when the row stays.
            if (!ready || Place(i))
                ++i;
        }
    } while (m_stepAgain);
    m_inStep = false;
    if (m_tasks.IsEmpty() && m_running)
        EndRun();
}

// Sends the order of task i. True means that the task stays in the list to wait for its fill;
// false means that it was removed, either failed or finished with the accepted order. A given
// price replaces the pricing below, along with its checks for an empty side.
bool TOrderScriptRunner::Place(int i, const double* given, std::string* placedRef)
{
    // A working copy: the price, kind and time-out changed below reach the list only once the
    // order is accepted.
    OrderScript t = m_tasks[i];
    const std::string description = Text(t.description);
    const CContractInfo* contract = trading::FindContract(m_engine.Contracts(), trading::FieldText(t.code));
    if (!contract) {
        Line(t, Format("错误: 合约不可交易，[%s]无法完成。", description.c_str()));
        Fail(i);
        return false;
    }
    const std::string code(trading::FieldText(t.code));
    const bool buy = Buy(t);
    // The task's opening lines are written once the order call is made (file work stays out of the
    // way from a trigger's quote to the order).
    const char* warning = nullptr;
    // Captures by reference, so a warning chosen further down is still written.
    const auto opening = [&] {
        Line(t, description + "。", Gap::Before);
        Line(t, Format("启动任务: %s %s %s %i手（%s）。", code.c_str(), buy ? "买入" : "卖出", OffsetText(t.offset),
                       t.volume, t.hedge == '1' ? "投机" : "保值"));
        if (warning)
            Line(t, warning);
    };
    const int k = KindIndex(t);
    const Book book = BookOf(*contract);
    // With the opposite side empty the order joins its own side instead: a sell with no bid and
    // ask 3500 goes out at 3500. Kind 2 makes it finish on acceptance, as a fill is unlikely. With
    // both sides empty nothing changes here and the task fails below.
    if (m_settings.actionOnLimit[k] && t.priceKind != 2 && !given) {
        if (!buy && book.bid == 0 && book.ask != 0) {
            warning = "警告: 没有买盘，可能为跌停状态。使用卖一价下单（可能无法成交）。";
            t.price = book.ask;
            t.priceKind = 2;
            t.timeout = -1;
        } else if (buy && book.ask == 0 && book.bid != 0) {
            warning = "警告: 没有卖盘，可能为涨停状态。使用买一价下单（可能无法成交）。";
            t.price = book.bid;
            t.priceKind = 2;
            t.timeout = -1;
        }
    }
    double price = t.price;  // a packed field: copied, never bound to a reference
    if (given)
        price = *given;
    if (t.priceKind != 2 && !given) {
        if (!buy && book.bid == 0) {
            opening();
            Line(t, "错误: 没有买盘，任务无法完成。");
            Fail(i);
            return false;
        }
        if (buy && book.ask == 0) {
            opening();
            Line(t, "错误: 没有卖盘，任务无法完成。");
            Fail(i);
            return false;
        }
        const double sign = buy ? 1 : -1;
        price = buy ? book.ask : book.bid;
        // Kind 1 carries its own distance in price units, the others use the setting in ticks. A
        // buy at ask 3500 with offset 2 and tick 1 is sent at 3502, a sell at bid 3499 at 3497.
        price += sign * (t.priceKind == 1 ? t.price : m_settings.priceOffset[k] * contract->priceTick);
    }
    const TTraderDll& dll = m_engine.Dll();
    char ref[trader_api::kOrderRefSize + 1] = {};
    char text[trader_api::kOrderTextSize] = {};
    // The buffer works both ways: it takes the description in, and after a refusal the reason is
    // read from it.
    trading::PutField(text, sizeof text, trading::FieldText(t.description));
    const int rc = dll.OrderInsert ? dll.OrderInsert(contract->code, contract->exchange, price, t.volume, buy ? 1 : 0,
                                                     OffsetCode(t.offset), t.hedge == '1' ? 1 : 0, ref, text)
                                   : -1;
    const DWORD now = GetTickCount();
    // 0 is the value of a task without an order, so a tick count of exactly 0 is stored as 1.
    t.sentTick = now ? now : 1;
    opening();
    if (rc != 0) {
        std::string reason = Text(text, sizeof text);
        if (const size_t cut = reason.find("Server message:"); cut != std::string::npos)
            reason.resize(cut);
        Line(t, "错误: 下单失败，任务无法完成。" + reason);
        Fail(i);
        return false;
    }
    trading::PutField(t.orderRef, sizeof t.orderRef, trading::FieldText(ref, sizeof ref));
    if (placedRef)
        *placedRef = trading::StripBlanks(trading::FieldText(ref, sizeof ref));
    // From here on the row has its reference: the step no longer places it and order reports find
    // it.
    m_tasks[i] = t;
    if (t.offset == '0')  // the stops the fill sets on the position this order opens
        trading::WriteTaskStops(m_engine.AccountFolder(), trading::FieldText(ref, sizeof ref),
                                {t.stopLoss, t.trailing, t.takeProfit});
    if (t.priceKind == 2) {
        Line(t, "完成: 下单成功。");
        m_tasks.RemoveAt(i, 1);
        return false;
    }
    // A time-out of -1 never waits and 0 takes the setting. With a setting of 5 a task of 0 stays
    // in the list; with a setting of 0 it is finished now.
    if (t.timeout == -1 || (t.timeout == 0 && m_settings.timeout[k] < 1)) {
        Line(t, "完成: 下单成功（不保证成交）。");
        m_tasks.RemoveAt(i, 1);
        return false;
    }
    return true;
}

void TOrderScriptRunner::EndRun()
{
    // When no line was written the start notice is still due, and it has to come before
    // ScriptEnded.
    if (m_startPending) {
        m_startPending = false;
        m_view->ScriptStarted();
    }
    m_running = false;
    m_timer->stop();
    if (m_failures > 0) {
        const std::string line = Format("所有任务均已结束，其中 %i 个任务失败。", m_failures);
        m_view->ScriptLine(std::string());
        m_view->ScriptLine(trading::TradeLogTime() + line);
        CommonLog(line, "\r\n", "\r\n");
    } else {
        CommonLog("所有任务均已结束。", "\r\n", "\r\n\r\n");
    }
    m_view->ScriptEnded(m_failures);
    m_failures = 0;
}

// Takes an order report to its task. A full fill ends the task, a cancel sent by the timer ends it
// or frees its rest for a new order, and any other cancel or a held order fails it. Other states
// leave it waiting.
void TOrderScriptRunner::OnScriptOrderStatus(const CVemoOrderField& order)
{
    const int i = IndexOfRef(order.orderRef);
    if (i < 0)
        return;
    OrderScript& t = m_tasks[i];
    // The timer leaves a task alone until this is set, so time-outs are checked only after the
    // first report.
    t.hasOrder = 1;
    const std::string description = Text(t.description);
    bool allTraded = order.orderStatus == order_state::kAllTraded;
    if (order.orderStatus == order_state::kCancelled && t.cancelSent) {
        // With volume 10 and 4 traded, 6 are left. Clearing the reference makes the row ready
        // again, and the step below places it with volume 6. Nothing left means the fill came
        // before the cancel, which counts as a full fill.
        const int rest = std::max(t.volume - order.volumeTraded, 0);
        t.orderRef[0] = 0;
        t.hasOrder = 0;
        t.sentTick = 0;
        t.cancelSent = 0;
        if (rest == 0) {
            allTraded = true;
        } else {
            // Tasks of kind 2 decide by their own flag, the others by the setting.
            const bool again = t.kind == 2 ? t.replace != 0 : m_settings.reinput[KindIndex(t)];
            t.volume = rest;
            Line(t, Format("撤单成功%s。", again ? "" : "，任务完成"));
            if (!again)
                Finish(i);
            RunOrderScriptStep();
            return;
        }
    }
    if (allTraded) {
        const OrderScript done = t;
        Line(done, "委托已全部成交。");
        for (const char kind : {'c', char('0' + std::min<int>(done.kind, 2))})
            trading::AppendTradeLogRaw(LogName(kind), "\r\n");
        Finish(i);
        RunOrderScriptStep();
        return;
    }
    // A cancel arriving here was not sent by the timer, so the task can't go on.
    const bool cancelled = order.orderStatus == order_state::kCancelled;
    const bool held = order.orderStatus == order_state::kPartNotQueued || order.orderStatus == order_state::kNoneNotQueued;
    if (!cancelled && !held)
        return;
    char system[trader_api::kNameSize] = {};
    if (m_engine.Dll().GetNameOfTradeSystem)
        m_engine.Dll().GetNameOfTradeSystem(system);
    const std::string name = Text(system, sizeof system);
    Line(t, Format(cancelled ? "错误: 委托被%s交易系统撤销，[%s]无法完成。" : "错误: 委托被%s交易系统挂起，[%s]无法完成。",
                   name.c_str(), description.c_str()));
    Fail(i);
    RunOrderScriptStep();
}

// True tells the caller that the order belongs to a task. When the cancel failed because the order
// had filled, the task is left as it is; its cancel mark keeps the timer away until the fill
// report comes.
bool TOrderScriptRunner::OnScriptOrderActionFailed(const CVemoOrderField& order, const std::string& reasonUtf8)
{
    const int i = IndexOfRef(order.orderRef);
    if (i < 0)
        return false;
    // The order filled meanwhile: its fill ends the task.
    if (reasonUtf8.find("不允许撤销全部成交状态的委托单") != std::string::npos ||
        reasonUtf8.find("委托已全部成交，不可撤单") != std::string::npos)
        return true;
    const OrderScript t = m_tasks[i];
    const std::string description = Text(t.description);
    Line(t, Format("错误: 撤单失败，%s，任务无法完成。", reasonUtf8.c_str()), Gap::None,
         Format("错误: 撤单失败，%s，[%s]无法完成。", reasonUtf8.c_str(), description.c_str()));
    Fail(i);
    RunOrderScriptStep();
    return true;
}

// Runs every second. Rows are removed while the loop goes on, so i moves only past a task that
// stays, and the step is put off until the loop is done.
void TOrderScriptRunner::CheckOrderScriptTimeouts()
{
    bool step = false;
    const DWORD now = GetTickCount();
    for (int i = 0; i < m_tasks.Count();) {
        OrderScript& t = m_tasks[i];
        if (!t.hasOrder || t.cancelSent) {
            ++i;
            continue;
        }
        const int setting = m_settings.timeout[KindIndex(t)];
        const std::string description = Text(t.description);
        if (t.timeout == -1 || (t.timeout == 0 && setting < 1)) {
            Line(t, Format("完成: [%s]下单成功（不保证成交）。", description.c_str()));
            // Finish stands first so that it runs even when step is already true.
            step = Finish(i) || step || m_tasks.IsEmpty();
            continue;
        }
        const int seconds = t.timeout < 1 ? setting : t.timeout;
        // Sent at 0xFFFFFF00 and checked at 0x00000100, the unsigned difference is 512 ms.
        const DWORD elapsed = DWORD(now - t.sentTick);  // wraps with the tick counter
        if (elapsed < DWORD(seconds) * 1000u) {
            ++i;
            continue;
        }
        const int orderAt = trading::FindOrderByRef(m_engine.Orders(), trading::FieldText(t.orderRef));
        const CVemoOrderField* order = orderAt >= 0 ? &m_engine.Orders()[orderAt] : nullptr;
        const bool numbered = order && order->orderSysId[0] != 0;
        // Giving up takes at least 20 seconds: a time-out of 5 tries to cancel from 5 on and fails
        // the task at 20, one of 30 does both at 30.
        const int giveUp = std::max(seconds, 20);
        if (numbered && trading::IsOrderWorking(*order)) {
            Line(t, Format("%d 秒内未全部成交，撤单。", seconds));
            const int rc = m_engine.Dll().OrderAction ? m_engine.Dll().OrderAction(order, Utf8ToGbk("自动撤单").c_str()) : -1;
            // The mark lets OnScriptOrderStatus take the coming cancelled report as the answer to
            // this cancel instead of a failure, and keeps later ticks from cancelling twice.
            m_tasks[i].cancelSent = 1;
            if (rc != 0) {
                Line(m_tasks[i], Format("错误: 撤单失败 (%i)，[%s]无法完成。", rc, description.c_str()));
                Fail(i);
                // A failure makes no other task ready, so a step is needed only when the list is
                // now empty and the run has to end.
                step = step || m_tasks.IsEmpty();
                continue;
            }
            ++i;
            continue;
        }
        if (elapsed >= DWORD(giveUp) * 1000u) {
            const char* memo = numbered ? "错误: %i 秒内未能撤单。任务无法完成。" : "错误: 由于委托号为空，%i 秒内未能撤单。任务无法完成。";
            const char* log = numbered ? "错误: %i 秒内未能撤单。[%s]无法完成。" : "错误: 由于委托号为空，%i 秒内未能撤单。[%s]无法完成。";
            Line(t, Format(memo, giveUp), Gap::None, Format(log, giveUp, description.c_str()));
            Fail(i);
            step = step || m_tasks.IsEmpty();
            continue;
        }
        // Repeated on each tick until the order can be cancelled, a report ends the task or the
        // give-up time is reached.
        Line(t, Format(numbered ? "异常: %d 秒内未全部成交，但委托不可撤销。" : "异常: %d 秒内未全部成交，但委托号为空，无法撤单。",
                       seconds));
        ++i;
    }
    if (step)
        RunOrderScriptStep();
}

// Forgets the tasks without calling ScriptEnded. Orders already sent are not cancelled here, and
// their later reports find no task.
void TOrderScriptRunner::Abort()
{
    m_startPending = false;
    m_tasks.SetSize(0);
    m_running = false;
    m_failures = 0;
    m_timer->stop();
}

void TOrderScriptRunner::AbortByUser()
{
    Abort();
    trading::AppendTradeLog(LogName('c'), Utf8ToGbk("用户中止了所有的任务。"));
}
