/*
 * Runs a trading session on top of the loaded trader library. Login starts it, and the library's
 * replies come back as window messages to OnTradeReply, which hands the block to a handler by code
 * and then frees it. Log-in is a chain: investor, settlement statement, confirmation, contracts,
 * orders, with handlers starting the next query or waiting for the user. m_loginState and
 * m_awaited decide which replies are accepted. LeaveTrading brings the shared state back to the
 * start, on failure as well as before a new log-in.
 */
#include "trading/trade_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "market/block_group.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "trading/trade_log.h"
#include "trading/trade_texts.h"

namespace {

void Wipe(char* buffer, size_t size)
{
    // Through a volatile pointer the writes must be carried out; plain ones could be dropped
    // because the buffer is not read again.
    volatile char* p = buffer;
    for (size_t i = 0; i < size; ++i)
        p[i] = 0;
}

std::string Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm t {};
    localtime_r(&now, &t);
    char text[16];
    // The remainders bound the digits to 4, 2 and 2, so the text has 8 characters and compares as
    // a number in date order.
    std::snprintf(text, sizeof(text), "%04u%02u%02u", unsigned(t.tm_year + 1900) % 10000u, unsigned(t.tm_mon + 1) % 100u,
                  unsigned(t.tm_mday) % 100u);
    return text;
}

}  // namespace

TTradeEngine::TTradeEngine(TTraderDll& dll, std::string userPath, ITradeView* view)
    : m_dll(dll), m_userPath(std::move(userPath)), m_view(view ? view : &m_noView)
{
}

TTradeEngine::~TTradeEngine()
{
    // Pending insert times are written out while the session and its orders still exist.
    FlushInsertTimes();
    if (m_session && m_dll.Finalize)
        m_dll.Finalize();
}

int TTradeEngine::Login(int serverIndex, const char* account, const char* password)
{
    if (!m_dll.Loaded())
        return trader_api::kInitFailed;
    // The state is reset before the library starts, so that replies of the new session meet the
    // first step and not leftovers of the last one.
    m_serverIndex = serverIndex;
    m_loginState = kSettlementWait;
    m_awaited = 0;
    m_linkFlag = 0;
    const int rc = m_dll.Initialize(m_window, trader_api::kReplyMessage, serverIndex, account, password,
                                    ConsignIni().c_str());
    // Records whether Finalize is owed: LeaveTrading and the destructor call it for a session that
    // was started.
    m_session = rc == 0;
    return rc;
}

void TTradeEngine::Text(const std::string& utf8)
{
    m_lastText = utf8;
    m_view->LoginText(utf8);
}

void TTradeEngine::LeaveTrading(const std::string& text)
{
    // This must come before the orders are cleared below.
    FlushInsertTimes();
    if (m_session && m_dll.Finalize)
        m_dll.Finalize();
    // Cleared right after Finalize, so that the destructor does not finalize the same session
    // again.
    m_session = false;
    // A caller that wants to log in again has to set this flag after the call, as OnRelogin does.
    m_relogin = false;
    m_investorName.clear();
    m_loginState = kSettlementWait;
    m_awaited = 0;
    m_requery = false;
    m_contracts.clear();
    m_orders.Clear();
    m_orderIndex.Clear();
    m_trades.Clear();
    m_positions.Clear();
    m_banks.Clear();
    m_transfers.clear();
    std::fill(std::begin(m_listEnded), std::end(m_listEnded), true);
    m_watcher->SessionEnded();
    m_view->LoginStateChanged(m_loginState);
    if (!text.empty())
        Text(text);
}

void TTradeEngine::PostSelf(int code, int errorFlag)
{
    // Packs the message the way OnTradeReply takes it apart: code 5 with error flag 1 gives 5 +
    // 65536 = 65541. The block is null, so handlers must expect a reply without one.
    PostMessage(m_window, trader_api::kReplyMessage, WPARAM(code) | WPARAM(errorFlag) << 16, 0);
}

std::string TTradeEngine::LoadAndDelete(const char* path)
{
    std::string text;
    // The library hands over long texts as files. The file is deleted even when reading it failed,
    // and the caller then has to cope with an empty text.
    if (path && *path) {
        ReadWholeFile(path, 16u << 20, text);
        DeleteFile(path);
    }
    return text;
}

bool TTradeEngine::IsCloseTodayContract(const char* exchange) const
{
    // Without the library function, or without an exchange name, no close-today handling is
    // assumed.
    return m_dll.ProcessCloseToday && exchange && m_dll.ProcessCloseToday(exchange) != 0;
}

// Message 2566: wParam low word the reply code, high word the error flag; lParam the block.
void TTradeEngine::OnTradeReply(WPARAM wParam, LPARAM lParam)
{
    if (!m_dll.Loaded())
        return;
    const int code = int(wParam & 0xFFFF);
    const bool error = ((wParam >> 16) & 0xFFFF) != 0;
    void* block = reinterpret_cast<void*>(lParam);
    // Must return before the release at the end: this lParam is a number, and freeing it as a
    // pointer would corrupt memory.
    if (code == 2) {  // lParam is the state itself
        OnLinkState(int(lParam));
        return;
    }
    const char* text = static_cast<const char*>(block);
    switch (code) {
    case 4: OnSettlement(error, text); break;
    case 5: OnConfirmed(error, text); break;
    case 7: OnCancelFailed(text, block ? 1 : 0); break;
    case 8: OnContract(error, block); break;
    case 9: OnInvestor(error, text); break;
    case 10: OnFunds(error, text); break;
    case 11: OnPosition(error, static_cast<const trader_api::PositionReply*>(block)); break;
    case 12: OnTrade(error, static_cast<const Trade_Lite*>(block)); break;
    case 13: OnOrder(error, static_cast<const CVemoOrderField*>(block)); break;
    case 21:
        // Pushes that carry an error or no block are dropped, since there is no record to merge.
        if (block && !error)
            OnOrderPush(static_cast<const CVemoOrderField*>(block));
        break;
    case 22:
        if (block && !error)
            OnFillPush(static_cast<const Trade_Lite*>(block));
        break;
    case 23: OnBank(error, static_cast<const CVemoTransferBankField*>(block)); break;
    case 30: OnRelogin(); break;
    case 14: case 15: case 16: case 24: case 25: case 26: case 27: case 28: case 29:
        OnQueryReply(code, error, text);
        break;
    default: break;  // not used: nothing to read, the block is still released below
    }
    // The block lives until here, so a handler has to copy what it wants to keep.
    m_dll.Free(block);
}

void TTradeEngine::OnLinkState(int state)
{
    // During log-in the link state is ignored, and m_linkFlag keeps the 0 that Login gave it.
    if (m_loginState < kLoggedIn)
        return;
    const int was = m_linkFlag;
    m_linkFlag = state;
    m_view->LinkStateChanged(state);
    // Once a negative state is stored, further loss messages skip this, as the orders were marked
    // the first time.
    if (state < 1 && was >= 0) {
        // Orders in flight keep their fate open until the re-query answers: never shown as cancelled.
        for (CVemoOrderField& o : m_orders)
            if (trading::IsOrderWorking(o))
                o.orderStatus = order_state::kUnknown;
        m_view->OrdersChanged();
    }
    // Applies when the link comes back from a negative state: the orders marked unknown are asked
    // for again. The flag is set before the query and taken back if the query could not be sent.
    if (was < 0 && state >= 1) {
        m_requery = true;
        if (m_dll.QueryOrder() != 0)
            m_requery = false;
    }
    if (state == trader_api::kLinkLost && !m_accountFolder.empty()) {
        const std::string ini = ConsignIni();
        const std::string today = Today();
        // The day of the last warning is kept as a number, so the warning shows once a day. It is
        // stored before the box opens, because another loss may be handled while the box waits.
        if (GetPrivateProfileInt("Config", "lndw", 0, ini) < UINT(std::atoi(today.c_str()))) {
            WritePrivateProfileString("Config", "lndw", today.c_str(), ini);
            MessageBox(0,
                       "与交易服务器的网络连接已断开，正在重新连接。网络断开期间，止损止盈、条件单等功能将不可用。  "
                       "\n\n要提高网络的可靠性，登录交易时应选择与您网络类型对应的交易站点，即电信用户登录电信站点、"
                       "\n网通用户登录网通站点。非电信网通用户，网络状况无法保证。交易期间，请勿运行占用网络带宽大"
                       "\n的程序。\n\n本信息每日仅提示一次。",
                       "警告", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        }
    }
}

void TTradeEngine::DayReset(const char* file)
{
    // Needs m_accountFolder and m_tradeDate to be set. A file stamped with another trade day, or
    // with none, is deleted and begun anew with the current date; a file of the same day survives
    // a second log-in.
    const std::string path = m_accountFolder + file;
    const std::string date = ReadProfileString("General", "Date", "", path, 64);
    if (date.substr(0, 8) != m_tradeDate) {
        DeleteFile(path);
        WritePrivateProfileString("General", "Date", m_tradeDate.c_str(), path);
    }
}

void TTradeEngine::OnInvestor(bool error, const char* block)
{
    if (error || !block) {
        LeaveTrading(block ? GbkToUtf8(block) : "查询投资者信息失败。");
        return;
    }
    char name[trader_api::kInvestorSize] = {}, account[trader_api::kInvestorSize] = {};
    m_dll.GetInvestor(name, account, nullptr);
    m_account = trading::FieldText(account);
    m_investorName = GbkToUtf8(trading::FieldText(name));
    // The name becomes part of paths, so this test has to precede the folder, the log purge and
    // the day files.
    if (!IsSafePathPart(m_account)) {
        // The account names folders and files: nothing is written for a name that is not a plain one.
        const std::string path(block + std::min<size_t>(2, strnlen(block, 2)));
        DeleteFile(path);
        LeaveTrading("帐号不能用作文件夹名，无法登录。");
        return;
    }
    m_accountFolder = m_userPath + m_account + "/";
    CreateDirectoryPath(m_accountFolder);
    char date[trader_api::kTradeDateSize] = {};
    // The trade date comes from the library and not from the clock; the purge, the day files and
    // the log name below depend on it.
    m_dll.GetTradeDate(date);
    m_tradeDate = trading::FieldText(date);
    trading::PurgeTradeLogs(m_userPath, m_account, unsigned(std::atoi(m_tradeDate.c_str())));
    DayReset("ordrtime.ini");
    DayReset("scriptorder.ini");
    trading::AppendTradeLog(trading::MakeTradeLogName(m_userPath, m_account, m_tradeDate, 'c'),
                            Utf8ToGbk("登录成功，止损止盈和条件单已禁用。"));
    // The block opens with the log-in message's two digits, then the path of its text file.
    const size_t length = strnlen(block, 4096);
    // Anything but a digit counts as 0. A block "10msg.txt" gives the flags 1 and 0 and the file
    // msg.txt.
    for (int i = 0; i < 2; ++i)
        m_loginFlags[i] = size_t(i) < length && block[i] >= '0' && block[i] <= '9' ? block[i] - '0' : 0;
    const std::string message = length > 2 ? LoadAndDelete(block + 2) : std::string();
    m_awaited = 0;
    m_loginState = kInvestorKnown;
    m_view->LoginStateChanged(m_loginState);
    ShowLoginStep(kInvestorKnown, message);
    // In a repeated log-in the step is confirmed here, without waiting for the user.
    if (m_relogin)
        ConfirmLoginStep();
}

void TTradeEngine::OnSettlement(bool error, const char* block)
{
    // The statement belongs to the log-in if reply 4 is awaited; otherwise it may answer a query
    // made later.
    if (m_loginState == kSettlementWait && m_awaited == 4) {
        if (error || !block) {
            Text(block ? GbkToUtf8(block) : "查询结算单失败，系统内存不足。");
            // A failed statement does not stop the log-in. OnConfirmed accepts its reply just when
            // 5 is awaited, so this is set before the message is posted, and the contracts are
            // then queried as after a real confirmation.
            m_awaited = 5;
            PostSelf(5, 0);
            return;
        }
        m_awaited = 0;
        m_loginState = kSettlementShown;
        ShowLoginStep(kSettlementShown, LoadAndDelete(block));
    } else if (m_loginState == 16) {
        if (error || !block)
            m_view->Hint(ITradeView::kQuery, block ? GbkToUtf8(block) : "查询结算单失败，系统内存不足。", true);
        else
            m_view->SettlementShown(LoadAndDelete(block));
    } else if (!error && block) {
        // Nobody waits for this statement, but its file would stay on disk if it were not removed.
        DeleteFile(block);
    }
}

// Reply 5: the statement was confirmed (or skipped); the contracts follow.
void TTradeEngine::OnConfirmed(bool error, const char* block)
{
    if (m_loginState != kSettlementWait || m_awaited != 5)
        return;
    // Cleared at once, so a second reply 5 is ignored by the test above.
    m_awaited = 0;
    if (error) {
        LeaveTrading(block ? GbkToUtf8(block) : "确认结算单失败，系统内存不足。");
        return;
    }
    // OnContract appends to the list, so it must be empty before the query starts.
    m_contracts.clear();
    m_view->ContractsChanged();
    const int rc = m_dll.QueryContract();
    if (rc != 0) {
        LeaveTrading("查询合约失败 (" + std::to_string(rc) + ") ");
        return;
    }
    Text("更新合约列表...");
}

// One contract; a null block ends the list. Kept are tradable contracts whose code names an
// instrument of the futures market.
void TTradeEngine::OnContract(bool error, const void* block)
{
    if (error) {
        LeaveTrading(block ? GbkToUtf8(static_cast<const char*>(block)) : "查询合约失败，系统内存不足。");
        return;
    }
    if (block) {
        trader_api::ContractReply r;
        std::memcpy(&r, block, sizeof(r));
        const std::string code(trading::FieldText(r.code));
        blocks::IMarketDirectory* directory = blocks::MarketDirectory();
        const int index = directory ? directory->FindInstrumentInMarketByCode(kFuturesMarket, code) : -1;
        std::string instrumentCode;
        uint8_t cls = 255;
        // Skipping a contract is no error and the list goes on. With no directory the index is -1,
        // so the test ends before the null pointer is used.
        if (r.tradable == 0 || index < 0 || !directory->Instrument(kFuturesMarket, index, cls, instrumentCode))
            return;
        CContractInfo c {};
        std::memcpy(c.code, r.code, sizeof(c.code));
        c.code[7] = 0;
        std::memcpy(c.exchange, r.exchange, sizeof(c.exchange));
        c.exchange[7] = 0;
        c.multiple = r.multiple;
        c.priceTick = r.priceTick;
        const std::string ini = ConsignIni();
        c.defaultVolume = int32_t(GetPrivateProfileInt("DefVol", instrumentCode.c_str(), 1, ini));
        // Numbers absent from the setting keep these zeros: "5" reads as 5, 0, 0.
        unsigned buy[3] = {}, sell[3] = {};
        const std::string buyText = ReadProfileString("AutoBuyStop", instrumentCode.c_str(), "0,0,0", ini, 64);
        const std::string sellText = ReadProfileString("AutoSellStop", instrumentCode.c_str(), "0,0,0", ini, 64);
        std::sscanf(buyText.c_str(), "%u,%u,%u", &buy[0], &buy[1], &buy[2]);
        std::sscanf(sellText.c_str(), "%u,%u,%u", &sell[0], &sell[1], &sell[2]);
        // The third number is dropped when the first one is 0.
        if (buy[0] == 0)
            buy[2] = 0;
        if (sell[0] == 0)
            sell[2] = 0;
        c.autoBuyStop1 = int32_t(buy[0]);
        c.autoBuyStop2 = int32_t(buy[1]);
        c.autoBuyStop3 = int32_t(buy[2]);
        c.autoSellStop1 = int32_t(sell[0]);
        c.autoSellStop2 = int32_t(sell[1]);
        c.autoSellStop3 = int32_t(sell[2]);
        c.stock = TradeStockKey{uint8_t(kFuturesMarket), cls, uint16_t(index)};
        m_contracts.push_back(c);
        Text("更新合约列表..." + std::to_string(m_contracts.size()));
        return;
    }
    // The null block has arrived, so the list is complete; with no contract kept there is nothing
    // to trade and the log-in ends.
    if (m_contracts.empty()) {
        LeaveTrading("没有可以交易的合约。");
        return;
    }
    // Contracts arrive in the library's order, and sorting once at the end is enough, because the
    // view is told of the list after this.
    std::sort(m_contracts.begin(), m_contracts.end(), trading::ContractBefore);
    m_view->ContractsChanged();
    m_loginState = kContractsLoaded;
    m_view->LoginStateChanged(m_loginState);
    m_listEnded[0] = true;
    // Starts the next step of the log-in chain; if it cannot be sent, the whole log-in is undone.
    const int rc = m_dll.QueryOrder();
    if (rc != 0)
        LeaveTrading("查询当日委托失败 (" + std::to_string(rc) + ") ");
}

void TTradeEngine::OnRelogin()
{
    if (m_loginState < kLoggedIn)
        return;
    char account[trader_api::kInvestorSize] = {}, password[trader_api::kInvestorSize] = {};
    // Must be read before LeaveTrading, which finalizes the library session that holds the account
    // and password.
    m_dll.GetInvestor(nullptr, account, password);
    m_relogin = true;
    LeaveTrading();
    // LeaveTrading has cleared the flag; without setting it again OnInvestor would stop and wait
    // for the user.
    m_relogin = true;
    const int rc = Login(m_serverIndex, account, password);
    // The password is wiped whether or not Login succeeded, since the copy is not needed after the
    // call.
    Wipe(password, sizeof(password));
    if (rc != 0) {
        // A later log-in by hand must not confirm its steps by itself.
        m_relogin = false;
        Text("登录失败 (" + std::to_string(rc) + ") ");
    }
}

void TTradeEngine::EndLogin()
{
    // A second call does nothing, so the view is told once that the log-in is complete.
    if (m_loginState >= kLoggedIn)
        return;
    m_loginState = kLoggedIn;
    m_relogin = false;
    // Clears the progress text left by the last log-in step.
    Text("");
    m_view->LoginStateChanged(m_loginState);
}
