#pragma once

#include <string>

// The trading settings of an account's Consign.ini (read after a successful log-in). Keys marked
// "cfg" take their default from the program folder's ..\cfg\Consign.ini.
struct TTradeSettings {
    static constexpr int kPercentMin = 293023, kPercentMax = 706977;

    bool hideTradePanel = false;
    int pPercent = 500000;
    int orderTag = 10;
    bool floatUI = false;
    bool quickDeal = true;
    bool simpleUI = true;
    bool keyboardOp = false;
    bool directCancelOrder = true;
    bool clickOrderToClose = true;
    bool fastClosePosition = false;
    bool resetUI = true;
    bool resetToNow = false;
    bool resetToOpen = true;
    bool syncContract = true;
    int manualOffset = 0;
    int timeOut = 5;
    int timeOutS = 5;
    int priceOffset = 0;
    int priceOffsetS = 0;
    bool expressOrder = false;
    int venture = 1;

    // The split ratio text in millionths, clamped (a text without digits reads as 0).
    static int ClampPercent(const std::string& text);
    static TTradeSettings Read(const std::string& accountIni, const std::string& cfgIni);
};

// The trading panel's timer: one interval for the scripted-order time-outs and the position
// re-query on every third tick.
constexpr int kTradeTimerMs = 1000;
