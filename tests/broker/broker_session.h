#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "broker_process.h"
#include "market/block_group.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "trading/fake_binding.h"
#include "trading/trade_engine.h"
#include "trading/trader_dll.h"
#include "trading/trading_fixture.h"

namespace broker_test {

// Every code of the futures market is an instrument (index by first sight).
class AnyCodeDirectory final : public trading_test::FutxCodeList {
public:
    int FindInstrumentInMarketByCode(int m, std::string_view code) const override
    {
        if (m != 3)
            return -1;
        if (const int i = IndexOf(code); i >= 0)
            return i;
        m_codes.emplace_back(code);
        return int(m_codes.size() - 1);
    }
};

// The terminal's side: the real library bound, a window that hands 2566 to the engine and keeps the
// reply codes in their order.
class TerminalSide final : public IMessageTarget {
public:
    TerminalSide()
    {
        trading_test::EnsureApp();
        blocks::SetMarketDirectory(&directory);
        m_hwnd = RegisterMessageTarget(this);
    }
    ~TerminalSide() override
    {
        Close();
        UnregisterMessageTarget(m_hwnd);
        blocks::SetMarketDirectory(nullptr);
        unsetenv("VEMO_BROKER_INI");
    }
    // Binds bin/libbrokertrader.so with a server list naming the broker port.
    bool Bind(uint16_t port)
    {
        const std::string ini = m_user.path().toStdString() + "/brokertrader.ini";
        if (!WriteFileAtomic(ini, "server=local,127.0.0.1," + std::to_string(port) + "\n"))
            return false;
        setenv("VEMO_BROKER_INI", ini.c_str(), 1);
        trading::UnbindTraderDll();
        if (!trading::LoadTraderDll((BinFolder() + "/libbrokertrader.so").toStdString()))
            return false;
        engine = std::make_unique<TTradeEngine>(trading::TraderDll(), m_user.path().toStdString() + "/", &view);
        engine->SetWindow(m_hwnd);
        return true;
    }
    // Ends the session, then releases the replies still queued, then unbinds the library.
    void Close()
    {
        engine.reset();
        trading_test::PumpUntil([] { return false; }, 100);
        trading::UnbindTraderDll();
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg != trader_api::kReplyMessage)
            return 0;
        codes.push_back(int(wParam & 0xFFFF));
        if (engine)
            engine->OnTradeReply(wParam, lParam);
        else if ((wParam & 0xFFFF) != 2)
            trading::TraderDll().Free(reinterpret_cast<void*>(lParam));
        return 0;
    }
    // Log-in through the settlement confirmation to the idle state.
    bool LogIn()
    {
        if (engine->Login(0, BrokerProcess::kAccount, BrokerProcess::kPassword) != 0)
            return false;
        // "确认" on each text page the chain shows (log-in message, notice, statement).
        const auto onPage = [&] {
            const int s = engine->LoginState();
            return s == TTradeEngine::kInvestorKnown || s == TTradeEngine::kTermsShown ||
                   s == TTradeEngine::kNoticeShown || s == TTradeEngine::kSettlementShown;
        };
        for (int step = 0; step < 8 && !engine->LoggedIn(); ++step) {
            if (!trading_test::PumpUntil([&] { return onPage() || engine->LoggedIn(); }))
                return false;
            if (onPage())
                engine->ConfirmLoginStep();
        }
        return engine->LoggedIn();
    }

    // Asks for the positions again; true once that list has come in full (its end, reply 11, last).
    bool RequeryPositions()
    {
        const int before = int(codes.size());
        if (trading::TraderDll().QueryInvestorPosition() != 0)
            return false;
        return trading_test::PumpUntil([&] {
            return std::find(codes.begin() + before, codes.end(), 11) != codes.end() && codes.back() == 11;
        });
    }

    AnyCodeDirectory directory;
    trading_test::RecordingView view;
    std::unique_ptr<TTradeEngine> engine;
    std::vector<int> codes;

private:
    QTemporaryDir m_user;
    HWND m_hwnd = 0;
};

}  // namespace broker_test
