// The reply handler's queries, settlement notice, password change and bank transfers.
#include <cstdio>
#include <cstring>

#include "platform/gbk.h"
#include "platform/message_box.h"
#include "trading/trade_engine.h"
#include "trading/trade_texts.h"

namespace {

// Turns the replies to queries, bank transfers and the password change into texts and records for
// the view. The reply code decides how a block is read: as text after an error, otherwise as a
// record, a path or a message. Lists come row by row and end with a null block; the end of the
// bank list, or an error in it, also completes the log-in.
std::string Money(double v)
{
    char text[48];
    std::snprintf(text, sizeof(text), "%.2f", v);
    return text;
}

}  // namespace

// Reply 10: the path of a text file, its NUL, then the available and the withdrawable funds.
void TTradeEngine::OnFunds(bool error, const char* block)
{
    if (error || !block) {
        m_view->Hint(ITradeView::kQuery, block ? GbkToUtf8(block) : "查询失败，系统内存不足。", true);
        return;
    }
    const size_t pathLength = strnlen(block, 4096);
    const std::string text = LoadAndDelete(block);
    double funds[2] = {0, 0};
    // The two amounts start right after the path's NUL: for a path of 5 characters they fill bytes
    // 6 to 21. They are copied because that offset need not be aligned for a double. When no NUL
    // is found within 4096 bytes, both stay 0.
    if (pathLength < 4096)
        std::memcpy(funds, block + pathLength + 1, sizeof(funds));
    m_available = funds[0];
    m_withdrawable = funds[1];
    m_view->FundsShown(text, m_available, m_withdrawable);
    m_view->Hint(ITradeView::kBank, "期货可取资金: " + Money(m_withdrawable), false);
}

void TTradeEngine::OnBank(bool error, const CVemoTransferBankField* block)
{
    if (error || !block) {
        // An error without a block, such as the reply the engine posts to itself, adds no hint
        // here and so leaves an earlier one standing.
        if (error && block)
            m_view->Hint(ITradeView::kBank, GbkToUtf8(reinterpret_cast<const char*>(block)), true);
        m_view->BanksChanged();
        // Reached for the normal end and for an error alike, so a missing bank list does not keep
        // the user from trading.
        EndLogin();
        return;
    }
    if (m_banks.Add(*block) < 0)
        m_view->Hint(ITradeView::kBank, "查询银行列表失败，系统内存不足。", true);
}

void TTradeEngine::OnQueryReply(int code, bool error, const char* block)
{
    const std::string libraryText = block ? GbkToUtf8(trading::FieldText(block, 1024)) : std::string();
    // The library's own text is preferred; the fixed one serves when the reply carries no block.
    auto failure = [&](const char* fixed) { return block ? libraryText : std::string(fixed); };
    switch (code) {
    case 14:
        if (error)
            MessageBox(0, failure("修改密码失败。"), "修改密码失败", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        else
            MessageBox(0, "修改密码成功。", "修改密码成功", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        break;
    case 15:
        if (error || !block) {
            m_view->Hint(ITradeView::kQuery, failure("查询可开平数量失败，系统内存不足。"), true);
        } else {
            trader_api::MaxVolumeReply r;
            std::memcpy(&r, block, sizeof(r));
            m_view->MaxVolumeShown(r);
        }
        break;
    case 24:
        if (error || !block) {
            m_view->Hint(ITradeView::kBank, failure("查银行资金失败，系统内存不足。"), true);
        } else {
            trader_api::BankBalanceReply r;
            std::memcpy(&r, block, sizeof(r));
            char text[256];
            std::snprintf(text, sizeof(text), "银行资金（%s）: 余额:%.2f 可取:%.2f",
                          GbkToUtf8(trading::FieldText(r.bankName)).c_str(), r.balance, r.available);
            m_view->BankBalanceShown(text);
        }
        break;
    case 25:
        if (error) {
            m_view->Hint(ITradeView::kBank, failure("查转帐记录失败，系统内存不足。"), true);
        } else if (block) {
            trader_api::TransferReply r;
            std::memcpy(&r, block, sizeof(r));
            // Rows are only collected; the view is told once, when the null block ends the list.
            m_transfers.push_back(r);
        } else {
            m_view->TransfersChanged();
        }
        break;
    case 26:
    case 27: {
        // Code 26 is bank to futures and 27 the reverse; they differ only in their texts.
        const bool toFutures = code == 26;
        const std::string text = error ? failure(toFutures ? "转帐（银行转期货）失败，系统内存不足。"
                                                           : "转帐（期货转银行）失败，系统内存不足。")
                                       : std::string(toFutures ? "转帐（银行转期货）成功。" : "转帐（期货转银行）成功。");
        // Kept beside the hint so that LastText() can return the outcome later.
        m_lastText = text;
        m_view->Hint(ITradeView::kBank, text, error);
        break;
    }
    case 28:
        if (!error && block)
            OnNotice(block);
        break;
    case 29:
        // Shown whatever the error flag says, since the block is a message for the user in both
        // cases.
        if (block)
            MessageBox(0, libraryText, "交易系统提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        break;
    default: break;  // 16: released only
    }
}
