/*
 * Turns order, trade and position records into UTF-8 cell texts and holds the captions and widths
 * of the three lists. A column number indexes the caption array, the width array and the switch of
 * the matching cell function, so all three must change together, along with the column enums in
 * the header. Texts stored in the records are converted from GBK, while one-character codes go
 * through the small text functions, which also serve the cell functions here.
 */
#include "tradepanel/trade_row_texts.h"

#include <cstdio>

#include "platform/gbk.h"
#include "trading/trade_texts.h"

namespace tradepanel {

const char* const kOrderCaptions[kOrderColumns] = {"委托时间", "合约", "买卖", "开平", "委托价格", "委手", "成手",
                                                   "成交均价", "状态", "撤单时间", "备注", "投保", "委托号"};
const char* const kTradeCaptions[kTradeColumns] = {"成交时间", "合约", "买卖", "开平", "成交价格", "手数", "投保", "委托号"};
const char* const kPositionCaptions[kPositionColumns] = {"合约", "方向", "属性", "持仓", "可用", "开仓均价",
                                                         "持仓成本", "浮动盈亏", "止损止盈", "投保"};
// Columns 7 and 9 have width 0 but keep their places, so the numbers of the columns after them
// stay valid.
const int kOrderWidths[kOrderColumns] = {78, 60, 42, 42, 78, 42, 42, 0, 148, 0, 200, 42, 108};
const int kTradeWidths[kTradeColumns] = {78, 60, 42, 42, 78, 42, 42, 108};
const int kPositionWidths[kPositionColumns] = {60, 42, 42, 60, 60, 76, 0, 116, 72, 42};

namespace {

std::string Fixed(double v)
{
    char text[48];
    // snprintf cuts an oversized number to 47 characters and still ends the text with a zero.
    std::snprintf(text, sizeof(text), "%.2f", v);
    return text;
}

std::string Field(std::string_view gbk) { return GbkToUtf8(gbk); }

}  // namespace

const char* DirectionText(char d) { return d == '0' ? "买入" : d == '1' ? "卖出" : ""; }

// An unknown code gives an empty cell and not an error; the other code functions do the same,
// except PositionDateText.
const char* OffsetText(char o)
{
    switch (o) {
    case '0': return "开仓";
    case '1': return "平仓";
    case '2': return "强平";
    case '3': return "平今";
    case '4': return "平昨";
    default: return "";
    }
}

const char* HedgeText(char h) { return h == '1' ? "投机" : h == '3' ? "保值" : ""; }

// Positions use other direction codes than orders and trades: a bought position is '2' here, while
// a buy order is '0' in DirectionText.
const char* PositionDirectionText(char d) { return d == '2' ? "买" : d == '3' ? "卖" : d == '1' ? "净" : ""; }

const char* PositionDateText(uint8_t part) { return part == 0 ? "-" : part == 2 ? "今仓" : "昨仓"; }

std::string OrderCell(const CVemoOrderField& o, int column)
{
    using trading::FieldText;
    switch (column) {
    case 0: return Field(FieldText(o.insertTime));
    case 1: return Field(FieldText(o.code));
    case 2: return DirectionText(o.direction);
    case 3: return OffsetText(o.openClose);
    // Price types '1' and '3' show a word in place of the number, so limitPrice is read for the
    // other types only.
    case 4: return o.priceType == '1' ? "市价" : o.priceType == '3' ? "最优价" : Fixed(o.limitPrice);
    case 5: return std::to_string(o.volume);
    case 6: return std::to_string(o.volumeTraded);
    case 7: return {};
    case 8: return trading::OrderStatusText(o);
    case 9: return Field(FieldText(o.updateTime));
    case 10: return Field(FieldText(o.statusText));
    case 11: return HedgeText(o.hedge);
    case 12: return Field(FieldText(o.orderRef));
    default: return {};
    }
}

std::string TradeCell(const Trade_Lite& t, int column)
{
    using trading::FieldText;
    switch (column) {
    case 0: return Field(FieldText(t.tradeTime));
    case 1: return Field(FieldText(t.code));
    case 2: return DirectionText(t.direction);
    case 3: return OffsetText(t.openClose);
    case 4: return Fixed(t.price);
    case 5: return std::to_string(t.volume);
    case 6: return HedgeText(t.hedge);
    case 7: return Field(FieldText(t.orderRef));
    default: return {};
    }
}

// Leaves profit untouched when it returns false, so callers must test the result first.
bool FloatingProfit(const InvestorPosition_Lite& p, double last, int multiple, double& profit)
{
    // Written as !(last > 0) so that a NaN price is turned down as well as zero and negative ones.
    if (multiple <= 0 || p.volume < 1 || (p.direction != '2' && p.direction != '3') || !(last > 0))
        return false;
    const double sign = p.direction == '2' ? 1.0 : -1.0;
    // Two lots sold at 3500 with a last price of 3480 and a multiple of 10 give -1 * (3480 - 3500)
    // * 2 * 10 = 400, a gain for the short side.
    profit = sign * (last - p.openPrice) * p.volume * multiple;
    return true;
}

std::string PositionCell(const InvestorPosition_Lite& p, int available, double last, int multiple, int column)
{
    // The same tests as in FloatingProfit but without the latest price, so the open price shows
    // even before a quote has arrived.
    const bool priced = multiple > 0 && p.volume >= 1 && (p.direction == '2' || p.direction == '3');
    switch (column) {
    case 0: return Field(trading::FieldText(p.code));
    case 1: return PositionDirectionText(p.direction);
    case 2: return PositionDateText(p.positionDate);
    case 3: return std::to_string(p.volume);
    case 4: return std::to_string(available);
    case 5:
    case 6: return priced ? Fixed(p.openPrice) : std::string();
    case 7: {
        double profit = 0;
        return FloatingProfit(p, last, multiple, profit) ? Fixed(profit) : std::string();
    }
    case 8: return p.stopList ? "√" : "";
    case 9: return HedgeText(p.hedge);
    default: return {};
    }
}

}  // namespace tradepanel
