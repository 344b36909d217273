/*
 * Logs in to the quote server and brings up the market data objects in stages, owning them until
 * the caller takes them. ConnectMainServer makes the request client, StartRealData needs that
 * client to build the registry and start the push client, and the Take methods then hand the three
 * over. A failed log-in leaves no request client behind, so StartRealData refuses to run after it.
 */
#include "market/connect_host.h"

#include <new>

#include "platform/message_box.h"
#include "platform/messages.h"
#include "market/data_io.h"
#include "market/market_env.h"
#include "market/normal_clnt.h"
#include "market/real_data_clnt.h"
#include "market/reply_handler.h"

TConnectSession::TConnectSession() = default;

TConnectSession::~TConnectSession()
{
    // The push client refers to the request client: it goes first.
    m_push.reset();
    m_registry.reset();
    m_request.reset();
}

int TConnectSession::ConnectMainServer(HWND dialog, bool skipInit, bool downloadMarketInfo, bool useCachedRecord,
                                       const std::string& userGbk, const std::string& passwordGbk)
{
    m_push.reset();
    m_request.reset();
    m_request.reset(new (std::nothrow) TNormalClnt);
    if (!m_request) {
        MessageBox(dialog, "内存不足，无法连接服务器。  ", "错误", MB_OK | MB_ICONERROR);
        return 3;
    }
    m_request->SetProgramPath(m_programPath);
    m_request->SetUserPath(market::UserFolder());
    m_request->SetMainWindow(m_main);
    m_request->SetLogin(userGbk.c_str(), passwordGbk.c_str());
    const int r = m_request->ConnectQuoteServer(dialog, useCachedRecord);
    if (r != 0) {
        // The dialog gets the code in LPARAM; 1 and 2 raise no message box here, any other code
        // also shows the client's error text.
        SendMessage(dialog, kMsgMarketLoadFailed, 0, LPARAM(r));
        if (r != 1 && r != 2)
            MessageBox(dialog, m_request->ErrorText(), "错误", MB_OK | MB_ICONERROR);
        m_request.reset();
        return r;
    }
    if (!skipInit)
        m_request->CheckVersion(dialog);  // a newer version is only announced
    SendMessage(dialog, kMsgMarketSettings, 0, 0);
    if (downloadMarketInfo && m_request->DownloadMarketInfo() != 0) {
        SendMessage(dialog, kMsgMarketLoadFailed, 0, 3);
        MessageBox(dialog, "网络故障，与服务器的连接已断开。  ", "登录提示", MB_OK | MB_ICONERROR);
        m_request.reset();
        return 3;
    }
    return 0;
}

bool TConnectSession::StartRealData(HWND dialog, bool skipInit)
{
    if (!m_request) {
        MessageBox(dialog, "初始化数据失败。  ", "提示", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (!skipInit) {
        // The registry downloads the name tables through the request client while it builds.
        market::SetMarketRequests(m_request.get());
        // Emptied first because reset(new ...) would construct the new registry while the old one
        // still existed.
        m_registry.reset();
        m_registry.reset(new (std::nothrow) TDataIO(dialog));
        if (!m_registry || m_registry->Status() < 0) {
            m_registry.reset();
            MessageBox(dialog, "初始化数据失败。  ", "提示", MB_OK | MB_ICONINFORMATION);
            return false;
        }
    }
    m_push.reset();
    m_push.reset(new (std::nothrow) TRealDataClnt);
    if (!m_push) {
        MessageBox(dialog, "内存不足，无法取得即时数据。  ", "错误", MB_OK | MB_ICONERROR);
        return false;
    }
    m_push->SetProgramPath(m_programPath);
    m_push->SetMainWindow(m_main);
    // A borrowed pointer: the request client must outlive the push client.
    m_push->SetRequestClient(m_request.get());
    m_push->ConnectAndLogin();
    // Only StartAsync decides the result; how ConnectAndLogin went does not enter it.
    return m_request->StartAsync();
}

// Moving leaves the member null but the object at its address, so the push client's pointer stays
// valid; the new owner takes over the destruction order.
std::unique_ptr<TNormalClnt> TConnectSession::TakeRequestClient() { return std::move(m_request); }
std::unique_ptr<TDataIO> TConnectSession::TakeRegistry() { return std::move(m_registry); }
std::unique_ptr<TRealDataClnt> TConnectSession::TakePushClient() { return std::move(m_push); }
