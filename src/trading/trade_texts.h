#pragma once

#include <string>
#include <string_view>

#include "trading/trading_records.h"

// Small shared helpers of the trading code: order state texts, the working test, INI keys of order
// references, and the sort orders of the record arrays.
namespace trading {

// The display text of an order's state (bytes 125 and 126).
const char* OrderStatusText(const CVemoOrderField& order);
// True while the order may still be cancelled.
bool IsOrderWorking(const CVemoOrderField& order);
// The broker's answer to an order the engine placed: refused (insert refused, or cancelled with nothing
// traded), accepted (accepted, partly or all traded), or none yet.
enum class OrderAnswer { None, Accepted, Refused };
OrderAnswer AnswerOf(const CVemoOrderField& order);
// The text without its blanks (an INI key of an order reference).
std::string StripBlanks(std::string_view text);
// The NUL-terminated text of a fixed field.
std::string_view FieldText(const char* field, size_t width);
template <size_t N>
std::string_view FieldText(const char (&field)[N])
{
    return FieldText(field, N);
}
// Copies GBK text into a fixed field: cut on a character boundary, NUL-terminated, rest zero.
void PutField(char* field, size_t width, std::string_view text);

// Sort orders (for std::sort): contracts by instrument key; orders by the value of the order
// reference; trades by trade time, then the value of the trade number; positions by code
// (case-insensitive), then direction, then position date.
bool ContractBefore(const CContractInfo& a, const CContractInfo& b);
bool OrderBefore(const CVemoOrderField& a, const CVemoOrderField& b);
bool TradeBefore(const Trade_Lite& a, const Trade_Lite& b);
bool PositionBefore(const InvestorPosition_Lite& a, const InvestorPosition_Lite& b);

}  // namespace trading
