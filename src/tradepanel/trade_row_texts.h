#pragma once

#include <array>
#include <string>

#include "trading/trading_records.h"

// The cell texts of the order, trade and position lists (UTF-8).
namespace tradepanel {

const char* DirectionText(char direction);      // '0' 买入, '1' 卖出
const char* OffsetText(char openClose);         // 开仓 平仓 强平 平今 平昨
const char* HedgeText(char hedge);              // '1' 投机, '3' 保值
const char* PositionDirectionText(char direction);  // '2' 买, '3' 卖, '1' 净
const char* PositionDateText(uint8_t part);     // 0 "-", 2 今仓, else 昨仓

constexpr int kOrderColumns = 13, kTradeColumns = 8, kPositionColumns = 10;
extern const char* const kOrderCaptions[kOrderColumns];
extern const char* const kTradeCaptions[kTradeColumns];
extern const char* const kPositionCaptions[kPositionColumns];
extern const int kOrderWidths[kOrderColumns];
extern const int kTradeWidths[kTradeColumns];
extern const int kPositionWidths[kPositionColumns];

// Column indexes the colour rules and actions use.
enum { kOrderColDirection = 2, kOrderColOffset = 3, kOrderColState = 8 };
enum { kTradeColDirection = 2, kTradeColOffset = 3, kTradeColPrice = 4, kTradeColVolume = 5 };
enum { kPosColDirection = 1, kPosColDate = 2, kPosColProfit = 7 };

std::string OrderCell(const CVemoOrderField& order, int column);
std::string TradeCell(const Trade_Lite& trade, int column);
// last: the latest price (0 none); multiple: the contract's volume multiple (0: not tradable).
std::string PositionCell(const InvestorPosition_Lite& position, int available, double last, int multiple,
                         int column);
// "浮动盈亏" as a value (false when it is not shown).
bool FloatingProfit(const InvestorPosition_Lite& position, double last, int multiple, double& profit);

}  // namespace tradepanel
