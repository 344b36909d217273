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
    bool floatUIAutoHide = true;
    bool quickDeal = true;
    int alpha = 0;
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

    // A [Script] key and the member it fills; `cfg` keys default to the program folder's file.
    struct BoolKey {
        const char* key;
        bool TTradeSettings::*field;
        int def;
        bool cfg;
    };
    struct IntKey {
        const char* key;
        int TTradeSettings::*field;
        int def;
    };
    static const BoolKey kBoolKeys[];
    static const int kBoolKeyCount;
    static const IntKey kIntKeys[];
    static const int kIntKeyCount;

    // The split ratio text in millionths, clamped (a text without digits reads as 0).
    static int ClampPercent(const std::string& text);
    static TTradeSettings Read(const std::string& accountIni, const std::string& cfgIni);
    // Writes the [Script] keys whose value differs from `before` (each write replaces the file
    // atomically); false when a write failed.
    bool WriteScriptChanges(const TTradeSettings& before, const std::string& accountIni) const;
};

// The trading panel's timer: one interval for the scripted-order time-outs and the position
// re-query on every third tick.
constexpr int kTradeTimerMs = 1000;
