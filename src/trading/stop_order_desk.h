#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "trading/stop_trigger.h"
#include "trading/trade_engine.h"
#include "trading/trade_watcher.h"

class QTimer;
class TOrderScriptRunner;

// The stops of the logged-in account: armed from their .sto files when the positions arrive, set on
// opening fills from the order task's scriptorder.ini [Order] entry, else where the contract's
// [AutoBuyStop] / [AutoSellStop] ask for it,
// trimmed to the position's volume, placed through the broker library (as order tasks where a runner is set) when they trigger (close
// today for today's lots on an exchange that needs it) and ended when the broker accepts the order.
// Files are saved when a stop is added, ends or is trimmed, and a second after a trailing stop moved
// (never on the quote itself). Stops met while the broker link is down wait, and the user is told on
// the position list's hint line.
class TStopOrderDesk : public trading::IStopOrderPort, public ITradeWatcher {
public:
    explicit TStopOrderDesk(TTradeEngine& engine);
    ~TStopOrderDesk() override;
    TStopOrderDesk(const TStopOrderDesk&) = delete;
    TStopOrderDesk& operator=(const TStopOrderDesk&) = delete;

    trading::TStopTrigger& Trigger() { return m_trigger; }
    // With a runner a fired stop's close is an order task (kind 1): watched for its time-out,
    // cancelled and its rest placed again by the runner's stop settings.
    void SetScripts(TOrderScriptRunner* scripts) { m_scripts = scripts; }

    // Adds a stop to the position of that contract, direction ('2' long, '3' short) and hedge flag,
    // saves its file and arms it. The stop's id, 0 when the entry is not valid or the contract unknown.
    int AddStop(const std::string& code, char direction, char hedge, StopEntry entry);
    // The entries of one position in order.
    std::vector<StopEntry> Entries(const std::string& code, char direction, char hedge) const;
    // The same with the stops' ids.
    struct StopRow {
        int id = 0;
        StopEntry entry;
    };
    std::vector<StopRow> Stops(const std::string& code, char direction, char hedge) const;
    // Ends one stop of a position and saves its file; false when there is no such stop.
    bool RemoveStop(int id);
    // Orders the position's stops nearest first, trims them to its volume and saves its file.
    void Arrange(const std::string& code, char direction, char hedge);
    // The volume of every position record of that contract, direction and hedge flag.
    int PositionVolume(const std::string& code, char direction, char hedge) const;
    // The session's trade date as yyyymmdd (0 before the log-in).
    uint32_t TradeDateNumber() const;
    // Called after a position's stop file was saved (its stops changed): code, direction, hedge. One
    // handler at a time; its owner drops it.
    void SetChangeHandler(const void* owner, std::function<void(const std::string&, char, char)> changed)
    {
        m_changedOwner = owner;
        m_changed = std::move(changed);
    }
    void DropChangeHandler(const void* owner)
    {
        if (owner == m_changedOwner)
            SetChangeHandler(nullptr, {});
    }
    // Saves the books whose trailing stops moved.
    void SaveMoved();

    bool LinkUp() const override;
    bool PlaceStopOrder(const trading::StopCloseOrder& order) override;
    void StopsHeldOffline(const char* code) override;
    void StopMoved(int id) override;

    void OrderUpdated(const CVemoOrderField& order) override;
    void Filled(const Trade_Lite& trade) override;
    void PositionsLoaded() override;
    void SessionEnded() override;

private:
    struct Book {
        std::string code;
        char direction = '2';
        char hedge = '1';
        std::vector<int> ids;  // in list order
        bool moved = false;
    };
    struct Placed {
        int id = 0;
        bool accepted = false;
    };
    static std::string Key(std::string_view code, char direction, char hedge);
    Book* BookOf(int id);
    trading::ArmedStop Armed(const Book& book, const CContractInfo& contract, const StopEntry& entry) const;
    void Save(Book& book);
    void Trim(Book& book, int volume);
    void LoadSettings();
    // The stops of scriptorder.ini [Order] for an opening fill of an order task; false when none.
    bool TaskStops(const Trade_Lite& trade);
    void WriteLogs(const std::string& utf8) const;
    // Sets each position's stopList to the number of its armed stops (the position list's "√").
    void MarkPositions();

    // Places one close of a fired stop; the order's reference, empty when it was refused.
    std::string PlaceClose(const trading::StopCloseOrder& o, const CContractInfo& contract, int volume, int offset);

    TTradeEngine& m_engine;
    TOrderScriptRunner* m_scripts = nullptr;
    trading::TStopTrigger m_trigger;
    std::map<std::string, Book> m_books;
    std::map<std::string, Placed> m_placed;  // order reference -> stop
    std::map<int, int> m_working;            // stop id -> its orders without an answer
    std::function<void(const std::string&, char, char)> m_changed;
    const void* m_changedOwner = nullptr;
    std::unique_ptr<QTimer> m_saveTimer;
    bool m_todayOnly = false;
};
