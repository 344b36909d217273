#pragma once

#include <functional>
#include <string>
#include <vector>

#include "market/stkptr.h"
#include "trading/trading_records.h"

// What the user typed into the order entry, checked before anything goes to the broker.
namespace tradepanel {

enum OffsetKind { kOpen = 0, kCloseToday = 1, kClose = 2 };  // the rows of "1.开仓", "2.平今", "3.平仓"

struct OrderInput {
    std::string contract;   // UTF-8, as typed
    bool buy = true;
    int offsetKind = kOpen;
    std::string volumeText;
    bool marketPrice = false;
    std::string priceText;  // a price, "当前价" or empty
    bool hedge = false;     // "保值"
};

// The book of the contract, in prices (divided by the instrument's divisor); 0 = none.
struct BookPrices {
    double bid = 0;
    double ask = 0;
    int decimals = 2;
};

// The arguments of OrderInsert.
struct OrderRequest {
    std::string code;
    std::string exchange;
    double price = 0;    // -1: market
    int volume = 0;
    bool buy = true;
    int offset = 0;      // library code: 0 open, 1 close, 2 close today
    int speculation = 1;
};

struct OrderCheck {
    bool ok = false;
    OrderRequest request;
    std::string refusal;       // the box text when refused (UTF-8)
    bool closeTodayReplaced = false;
};

constexpr int kMinVolume = 1, kMaxVolume = 32767;
constexpr double kMaxPrice = 1e9;

// A price typed by the user: finite, positive, within kMaxPrice; else false. Blanks around it are
// allowed, nothing else after the number.
bool ParsePrice(const std::string& text, double& price);
// A volume: digits only, within kMinVolume..kMaxVolume.
bool ParseVolume(const std::string& text, int& volume);
// The instrument key of a contract or position record ("none" for index 0xFFFF).
inline STKPTR KeyOf(const TradeStockKey& k) { return STKPTR(k.market, int(k.index == 0xFFFF ? -1 : k.index)); }
// Price formatted with the instrument's decimals.
std::string FormatPrice(double price, int decimals);

// Checks the input against the contract table and the book; closeToday tells whether an exchange
// needs close-today orders; manualOffset ticks are added to a buy (taken from a sell) priced at
// "当前价".
OrderCheck CheckOrder(const OrderInput& input, const std::vector<CContractInfo>& contracts, const BookPrices& book,
                      const std::function<bool(const char* exchange)>& closeToday, int manualOffset = 0);

}  // namespace tradepanel
