#pragma once

#include <string>
#include <vector>

#include "core/earray.h"
#include "platform/win_types.h"
#include "trading/order_ref_index.h"
#include "trading/trade_view.h"
#include "trading/trade_watcher.h"
#include "trading/trader_dll.h"

// The trading engine's reply handler (message 2566) and the records it keeps: the log-in chain
// (investor 9, settlement 4, confirmation 5, contracts 8, orders 13, trades 12, positions 11, banks
// 23), the pushes of orders and fills (21, 22), failed cancels (7), queries and transfers, and the
// link state (2, 30). Every reply block is released through the library exactly once, also for
// codes it does not handle. Runs on the GUI thread; the library only posts.
class TTradeEngine {
public:
    // Login states (the panel's page state). 0: a reply of the log-in chain is awaited; 2, 7, 8, 1: the
    // log-in message, the broker's terms, the notice and the statement are shown for "确认".
    static constexpr int kSettlementWait = 0, kSettlementShown = 1, kInvestorKnown = 2, kContractsLoaded = 3,
                         kOrdersLoaded = 4, kTradesLoaded = 5, kTermsShown = 7, kNoticeShown = 8, kLoggedIn = 12;
    static constexpr int kFuturesMarket = 3;

    TTradeEngine(TTraderDll& dll, std::string userPath, ITradeView* view = nullptr);
    ~TTradeEngine();
    TTradeEngine(const TTradeEngine&) = delete;
    TTradeEngine& operator=(const TTradeEngine&) = delete;

    void SetView(ITradeView* view) { m_view = view ? view : &m_noView; }
    void SetWatcher(ITradeWatcher* watcher) { m_watcher = watcher ? watcher : &m_noWatcher; }
    // The window the library posts to (and the engine posts its own 2566 to).
    void SetWindow(HWND window) { m_window = window; }

    // Log-in: Initialize with the window, 2566, the server, account and password (both wiped by the
    // caller); the library's result (0: replies follow).
    int Login(int serverIndex, const char* account, const char* password);
    // "确认" on the log-in chain's text page, by login state: the log-in message (2) leads to the broker's
    // terms (7) when the terms file reads, the terms to the notice query, the notice (8) to the statement
    // query when the log-in reply's two digits ask for one (else straight to the contracts), the statement
    // (1) to its confirmation. While an automatic re-login runs the engine passes every step itself.
    void ConfirmLoginStep();
    // The broker's terms shown after the log-in message (..\cfg\brokernote.txt, GBK).
    void SetTermsFile(std::string path) { m_termsFile = std::move(path); }
    bool Relogging() const { return m_relogin; }
    // Ends the session (Finalize) and clears the records; the text goes to the login label.
    void LeaveTrading(const std::string& text = std::string());

    void OnTradeReply(WPARAM wParam, LPARAM lParam);
    // A notice of the order engines to the user: the list's hint line, in red.
    void Notice(ITradeView::List list, const std::string& utf8) { m_view->Hint(list, utf8, true); }
    // Writes the insert times of new orders into ordrtime.ini [Insert] in one replacement (at the end
    // of an order list, on leaving trading, and whenever the panel's timer asks).
    void FlushInsertTimes();

    int LoginState() const { return m_loginState; }
    int LinkState() const { return m_linkFlag; }
    bool LoggedIn() const { return m_loginState >= kLoggedIn; }
    const std::string& Account() const { return m_account; }
    const std::string& TradeDate() const { return m_tradeDate; }
    const std::string& AccountFolder() const { return m_accountFolder; }
    // The investor's name of the log-in (UTF-8), empty before it.
    const std::string& InvestorName() const { return m_investorName; }
    const std::vector<CContractInfo>& Contracts() const { return m_contracts; }
    const EArray<CVemoOrderField>& Orders() const { return m_orders; }
    const EArray<Trade_Lite>& Trades() const { return m_trades; }
    const EArray<InvestorPosition_Lite>& Positions() const { return m_positions; }
    // The stop desk marks the positions that hold stops (their stopList).
    EArray<InvestorPosition_Lite>& PositionsForStops() { return m_positions; }
    const EArray<CVemoTransferBankField>& Banks() const { return m_banks; }
    const std::vector<trader_api::TransferReply>& Transfers() const { return m_transfers; }
    double AvailableFunds() const { return m_available; }
    double WithdrawableFunds() const { return m_withdrawable; }
    const std::string& LastText() const { return m_lastText; }
    bool IsCloseTodayContract(const char* exchange) const;
    const TTraderDll& Dll() const { return m_dll; }

private:
    void OnLinkState(int state);
    void OnInvestor(bool error, const char* block);
    void OnSettlement(bool error, const char* block);
    void OnConfirmed(bool error, const char* block);
    void OnContract(bool error, const void* block);
    void OnOrder(bool error, const CVemoOrderField* block);
    void OnTrade(bool error, const Trade_Lite* block);
    void OnPosition(bool error, const trader_api::PositionReply* block);
    void OnOrderPush(const CVemoOrderField* block);
    void OnFillPush(const Trade_Lite* block);
    void OnCancelFailed(const char* block, size_t size);
    void OnFunds(bool error, const char* block);
    void OnBank(bool error, const CVemoTransferBankField* block);
    void OnRelogin();
    void OnQueryReply(int code, bool error, const char* block);
    void QueryListError(ITradeView::List list, int loadingState, const char* text, const char* fixed);
    void EndLogin();
    // The chain waits on the login page for the reply with code awaited.
    void AwaitLoginReply(int code, const char* text);
    void ShowLoginStep(int state, const std::string& textGbk);
    void OnNotice(const char* path);
    void PostSelf(int code, int errorFlag);
    std::string LoadAndDelete(const char* path);
    std::string ConsignIni() const { return m_accountFolder + "Consign.ini"; }
    void Text(const std::string& utf8);
    Trade_Lite KeptTrade(const Trade_Lite& in) const;
    void DayReset(const char* file);
    // Order merge through the reference index (kept with the array: rebuilt after a sort).
    int MergeOrder(const CVemoOrderField& order, bool* fresh = nullptr);
    void RebuildOrderIndex();

    TTraderDll& m_dll;
    std::string m_userPath;
    ITradeView m_noView;
    ITradeView* m_view;
    ITradeWatcher m_noWatcher;
    ITradeWatcher* m_watcher = &m_noWatcher;
    HWND m_window = 0;
    int m_serverIndex = 0;
    int m_loginState = kSettlementWait;
    int m_linkFlag = 0;
    bool m_session = false;
    bool m_relogin = false;
    int m_awaited = 0;  // the log-in chain's reply in state 0: 28 notice, 4 statement, 5 confirmation
    // The two digits that open the log-in reply: a statement is asked only when the first is not 0
    // and the second is 0.
    int m_loginFlags[2] = {0, 0};
    std::string m_termsFile;
    bool m_requery = false;   // the link came back: orders, trades, positions are asked again
    bool m_listEnded[3] = {true, true, true};  // orders, trades, positions: the next row starts a new list
    std::string m_account;
    std::string m_investorName;
    std::string m_tradeDate;
    std::string m_accountFolder;
    std::string m_lastText;
    std::vector<CContractInfo> m_contracts;
    EArray<CVemoOrderField> m_orders {128};
    TOrderRefIndex m_orderIndex;
    std::vector<std::pair<std::string, std::string>> m_pendingInsertTimes;  // key, hh:mm:ss
    EArray<Trade_Lite> m_trades {256};
    EArray<InvestorPosition_Lite> m_positions {16};
    EArray<CVemoTransferBankField> m_banks {4};
    std::vector<trader_api::TransferReply> m_transfers;
    double m_available = 0;
    double m_withdrawable = 0;
};
