#pragma once

#include <memory>
#include <string>

#include "core/earray.h"
#include "trading/trade_engine.h"
#include "trading/trade_watcher.h"

class QTimer;

// What a run of order tasks shows the user (the trading panel's task page); lines are UTF-8.
class IOrderScriptView {
public:
    virtual ~IOrderScriptView() = default;
    virtual void ScriptStarted() {}
    // A line with its time prefix, or an empty line.
    virtual void ScriptLine(const std::string& /*line*/) {}
    // Every task has ended: with failures the page waits for the user ("确定"), else it closes.
    virtual void ScriptEnded(int /*failures*/) {}
};

// Consign.ini [Script]: the keys ending in S hold for stop tasks (kind 1), the others for kinds 0 and 2.
struct OrderScriptSettings {
    int priceOffset[2] = {0, 0};  // PriceOffset(S): ticks added to a buy, taken from a sell (price kind 0)
    int timeout[2] = {5, 5};      // TimeOut(S): seconds an order may stay unfilled; below 1: no watch
    bool actionOnLimit[2] = {false, false};  // ActionOnLimit(S): a one-sided book takes the other side
    bool reinput[2] = {true, true};          // ReInputOrder(S): place the rest again after our cancel
};

// The order tasks of the session: each is priced from the book when it runs, placed through the broker
// library, watched until filled, cancelled when not filled in time and placed again where its kind
// allows. Progress goes to the view and, time-stamped, to the trade logs 'c' and '0' + kind. A task's
// order is looked up by its reference in the engine's order list at each use, so the list may grow.
// The tasks' time-outs are checked once a second while a run lasts.
class TOrderScriptRunner final : public ITradeWatcher {
public:
    explicit TOrderScriptRunner(TTradeEngine& engine);
    ~TOrderScriptRunner() override;
    TOrderScriptRunner(const TOrderScriptRunner&) = delete;
    TOrderScriptRunner& operator=(const TOrderScriptRunner&) = delete;

    void SetView(IOrderScriptView* view) { m_view = view ? view : &m_noView; }
    void LoadSettings();
    void SetSettings(const OrderScriptSettings& settings) { m_settings = settings; }

    // Queues a task (its texts cut to their fields on character boundaries); false when the array
    // cannot grow.
    bool Add(const OrderScript& task);
    const EArray<OrderScript>& Tasks() const { return m_tasks; }
    bool Running() const { return m_running; }

    // Starts a run of the queued tasks.
    void StartOrderScript();
    // Queues a task and places it at once at the given price (a trigger's, taken from the quote that
    // met it); later placements of its rest are priced from the book. The order's reference, empty
    // when the library refused it (the task then failed).
    std::string PlaceNow(const OrderScript& task, double price);
    // Places every task that is ready.
    void RunOrderScriptStep();
    // A status of an order (every order reply).
    void OnScriptOrderStatus(const CVemoOrderField& order);
    // A refused cancel; true when it belonged to a task.
    bool OnScriptOrderActionFailed(const CVemoOrderField& order, const std::string& reasonUtf8);
    // Once a second while a run lasts.
    void CheckOrderScriptTimeouts();
    // Drops every task (the session ended).
    void Abort();
    // "中止" on the task page: drops every task and notes it in the common trade log.
    void AbortByUser();

    void OrderUpdated(const CVemoOrderField& order) override { OnScriptOrderStatus(order); }
    bool CancelFailed(const CVemoOrderField& order, const std::string& reasonUtf8) override
    {
        return OnScriptOrderActionFailed(order, reasonUtf8);
    }
    void PositionsLoaded() override { LoadSettings(); }
    void SessionEnded() override { Abort(); }

private:
    enum class Gap { None, Before };
    static int KindIndex(const OrderScript& t) { return t.kind == 1 ? 1 : 0; }
    int IndexOfRef(const char* ref) const;
    // One line to the view and the logs 'c' and '0' + kind (logLine: the logs' own text, when it differs).
    void Line(const OrderScript& task, const std::string& text, Gap gap = Gap::None, const std::string& logLine = {});
    void CommonLog(const std::string& utf8, const char* before, const char* after) const;
    std::string LogName(char kind) const;
    // Removes the task at i; a failed one takes its sequential successor with it, a finished one
    // releases it. Finish returns true when a successor was released.
    void Fail(int i);
    bool Finish(int i);
    // Prices and places the task at i (at *given when set); false when it left the array. ref: the
    // reference of the order placed.
    bool Place(int i, const double* given = nullptr, std::string* ref = nullptr);
    void BeginRun();
    void EndRun();

    TTradeEngine& m_engine;
    IOrderScriptView m_noView;
    IOrderScriptView* m_view = &m_noView;
    OrderScriptSettings m_settings;
    EArray<OrderScript> m_tasks {32};
    std::unique_ptr<QTimer> m_timer;
    int m_failures = 0;
    bool m_running = false;
    bool m_inStep = false;
    bool m_stepAgain = false;
    bool m_startPending = false;  // a run begun by PlaceNow tells the view with its first line
};
