// The log-in chain between the investor reply and the contract list: log-in message, broker terms,
// notice, statement and its confirmation.
#include <string>

#include "platform/files.h"
#include "trading/trade_engine.h"

void TTradeEngine::ShowLoginStep(int state, const std::string& textGbk)
{
    // An automatic re-login passes the pages without showing them.
    if (!m_relogin)
        m_view->LoginStep(state, textGbk);
}

void TTradeEngine::AwaitLoginReply(int code, const char* text)
{
    m_awaited = code;
    m_loginState = kSettlementWait;
    if (text)
        Text(text);
    ShowLoginStep(kSettlementWait, std::string());
}

void TTradeEngine::ConfirmLoginStep()
{
    switch (m_loginState) {
    case kInvestorKnown: {
        std::string terms;
        m_loginState = kTermsShown;
        if (m_relogin || m_termsFile.empty() || !ReadWholeFile(m_termsFile, 1u << 20, terms)) {
            ConfirmLoginStep();
            return;
        }
        ShowLoginStep(kTermsShown, terms);
        return;
    }
    case kTermsShown:
        if (!m_dll.QueryBrokerNotice || m_dll.QueryBrokerNotice() != 0) {
            m_loginState = kNoticeShown;
            ConfirmLoginStep();
            return;
        }
        AwaitLoginReply(28, "正在查询系统通知...");
        return;
    case kNoticeShown: {
        if (m_relogin || m_loginFlags[0] == 0 || m_loginFlags[1] != 0) {
            // No statement to confirm: on to the contracts as if it had been confirmed.
            AwaitLoginReply(5, nullptr);
            PostSelf(5, 0);
            return;
        }
        const int rc = m_dll.QuerySettlementInfo("", 1, 1);
        if (rc != 0) {
            LeaveTrading("查询结算单失败 (" + std::to_string(rc) + ") ");
            return;
        }
        AwaitLoginReply(4, "正在查询结算单...");
        return;
    }
    case kSettlementShown: {
        const int rc = m_dll.SettlementInfoConfirm();
        if (rc != 0) {
            LeaveTrading("确认结算单失败 (" + std::to_string(rc) + ") ");
            return;
        }
        AwaitLoginReply(5, "确认结算单...");
        return;
    }
    default: return;  // no text page is shown
    }
}

// Reply 28: the broker's notice (.\BrokerNote.txt). Asked by the log-in chain it is the notice page
// (passed at once during a re-login); asked later it goes to the query page. The login state moves
// only in the chain.
void TTradeEngine::OnNotice(const char* path)
{
    std::string text;
    ReadWholeFile(path, 1u << 20, text);
    if (m_loginState == kSettlementWait && m_awaited == 28) {
        m_awaited = 0;
        m_loginState = kNoticeShown;
        ShowLoginStep(kNoticeShown, text);
        if (m_relogin)
            ConfirmLoginStep();
        return;
    }
    if (m_loginState >= kLoggedIn)
        m_view->NoticeShown(text);
}
