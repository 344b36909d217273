/*
 * Gives the trading tests an application object, a wait that keeps Qt events flowing, and
 * recorders for message boxes and view calls. A test creates the application first, triggers some
 * work, pumps until a condition holds and then reads what the recorders kept.
 */
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "platform/message_box.h"
#include "trading/trade_view.h"

namespace trading_test {

inline void EnsureApp()
{
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does;
    // hence the statics.
    static int argc = 1;
    static char name[] = "vemo_trading_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// The condition is tested before the clock, so one that is already true returns at once, and one
// met during the last pass still counts. False means the time ran out.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The short sleep leaves time to other threads and keeps the loop from spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Message boxes answered with OK and kept (text, caption).
class BoxRecorder {
public:
    BoxRecorder()
    {
        // The handler holds this object's address, so the destructor must remove it. It installs
        // an empty handler rather than the previous one, so recorders do not nest.
        SetMessageBoxHandler([this](HWND, const std::string& text, const std::string& caption, UINT) {
            boxes.emplace_back(text, caption);
            return IDOK;
        });
    }
    ~BoxRecorder() { SetMessageBoxHandler({}); }
    std::vector<std::pair<std::string, std::string>> boxes;
};

// What the panel would show.
class RecordingView final : public ITradeView {
public:
    void LoginText(const std::string& text) override { loginText = text; }
    void Hint(List list, const std::string& text, bool red) override { hints.push_back({list, text, red}); }
    void LoginStateChanged(int state) override { states.push_back(state); }
    void LinkStateChanged(int state) override { links.push_back(state); }
    void SettlementShown(const std::string& text) override { settlement = text; }
    void LoginStep(int state, const std::string& text) override { steps.push_back({state, text}); }
    void NoticeShown(const std::string& text) override { notices.push_back(text); }
    void FundsShown(const std::string& text, double available, double) override
    {
        fundsText = text;
        funds = available;
        ++fundsReplies;
    }
    void MaxVolumeShown(const trader_api::MaxVolumeReply& v) override { maxVolume = v; }
    void Filled(const Trade_Lite&) override { ++fills; }

    struct HintLine {
        List list;
        std::string text;
        bool red;
    };
    std::string loginText, settlement, fundsText;
    std::vector<HintLine> hints;
    std::vector<int> states, links;
    std::vector<std::pair<int, std::string>> steps;  // the log-in chain's pages (state, text)
    std::vector<std::string> notices;
    double funds = 0;
    // Counts replies, so a test can tell a second reply with unchanged figures from none.
    int fundsReplies = 0;
    int fills = 0;
    trader_api::MaxVolumeReply maxVolume {};

    // Needs the exact text, but ignores which list the hint went to and its colour.
    bool HasHint(const std::string& text) const
    {
        for (const HintLine& h : hints)
            if (h.text == text)
                return true;
        return false;
    }
};

}  // namespace trading_test
