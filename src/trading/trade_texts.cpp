/*
 * Turns the raw state bytes of an order into a display text, an answer and a working flag, and
 * holds the field and ordering helpers for the fixed-width records. The state functions read the
 * same two bytes but group them differently, so a change to one state has to be checked in all
 * three. The comparisons read text fields through FieldText, and numbers kept as text go through
 * ValueOf.
 */
#include "trading/trade_texts.h"

#include <cstdlib>
#include <cstring>

#include "platform/gbk.h"

namespace trading {

const char* OrderStatusText(const CVemoOrderField& order)
{
    const char submit = order.submitStatus;
    switch (order.orderStatus) {
    case '1':
        switch (submit) {
        case '1': return "部分成交，申请撤单";
        case '2': return "部分成交，申请修改";
        case '5': return "部分成交，拒绝撤单";
        case '6': return "部分成交，拒绝修改";
        default: return "部分成交";
        }
    case '2': return "部分成交 (NQ)";
    case '3':
        switch (submit) {
        case '0': return "正在申报";
        case '1': return "未成交，申请撤单";
        case '2': return "未成交，申请修改";
        case '3': return "已申报，未成交";
        case '5': return "未成交，拒绝撤单";
        case '6': return "未成交，拒绝修改";
        default: return "未成交 (Q)";
        }
    // This state has two readings: submit state '4' makes it a refused order, and anything else an
    // order that is not traded. IsOrderWorking makes the same split.
    case '4': return submit == '4' ? "拒绝申报" : "未成交 (NQ)";
    case '0': return "已成交";
    case '5': return order.volumeTraded > 0 ? "部分成交，已撤单" : "未成交，已撤单";
    default: return "未知";
    }
}

OrderAnswer AnswerOf(const CVemoOrderField& order)
{
    // Refusal is tested first. An order cancelled with nothing traded is refused even if its
    // submit state is accepted, while one cancelled after 2 of 5 lots falls through and counts as
    // accepted.
    if (order.submitStatus == order_state::kInsertRefused ||
        (order.orderStatus == order_state::kCancelled && order.volumeTraded == 0))
        return OrderAnswer::Refused;
    if (order.submitStatus == order_state::kAccepted || order.volumeTraded > 0 ||
        order.orderStatus == order_state::kAllTraded)
        return OrderAnswer::Accepted;
    return OrderAnswer::None;
}

bool IsOrderWorking(const CVemoOrderField& order)
{
    switch (order.orderStatus) {
    case '0':
    case '5': return false;
    case '1':
    // A cancel request already under way (submit state '1') ends the working state, although the
    // order may still trade.
    case '3': return order.submitStatus != '1';
    case '4': return order.submitStatus != '4';
    // Unlisted states count as working.
    default: return true;
    }
}

std::string StripBlanks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ')
            out.push_back(c);
    return out;
}

// A field filled to its full width without a NUL yields exactly width characters. The view points
// into the record and is valid only as long as the record is.
std::string_view FieldText(const char* field, size_t width) { return std::string_view(field, strnlen(field, width)); }

void PutField(char* field, size_t width, std::string_view text)
{
    if (width == 0)
        return;
    // Clearing first supplies the terminator, since at most width - 1 bytes are copied. The text
    // must not lie in the same field, or it would be wiped before the copy.
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), GbkCutLength(text, width - 1));
}

namespace {
// The copy gives strtoull the NUL that a view lacks. Leading blanks are skipped and text without a
// number gives 0, so "9" sorts before "10" whatever the padding.
unsigned long long ValueOf(std::string_view text) { return std::strtoull(std::string(text).c_str(), nullptr, 10); }
}  // namespace

bool ContractBefore(const CContractInfo& a, const CContractInfo& b)
{
    if (a.stock.market != b.stock.market)
        return a.stock.market < b.stock.market;
    if (a.stock.cls != b.stock.cls)
        return a.stock.cls < b.stock.cls;
    return a.stock.index < b.stock.index;
}

bool OrderBefore(const CVemoOrderField& a, const CVemoOrderField& b)
{
    return ValueOf(FieldText(a.orderRef)) < ValueOf(FieldText(b.orderRef));
}

bool TradeBefore(const Trade_Lite& a, const Trade_Lite& b)
{
    // Times are compared as text, which is chronological only while they are zero-padded to one
    // format. Trades with the same time fall back to the number.
    const int time = FieldText(a.tradeTime).compare(FieldText(b.tradeTime));
    if (time != 0)
        return time < 0;
    return ValueOf(FieldText(a.tradeId)) < ValueOf(FieldText(b.tradeId));
}

bool PositionBefore(const InvestorPosition_Lite& a, const InvestorPosition_Lite& b)
{
    const int code = GbkCompareNoCase(FieldText(a.code), FieldText(b.code));
    if (code != 0)
        return code < 0;
    if (a.direction != b.direction)
        return a.direction < b.direction;
    return a.positionDate < b.positionDate;
}

}  // namespace trading
