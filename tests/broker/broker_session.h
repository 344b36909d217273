#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "broker_process.h"
#include "market/block_group.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "trading/trade_engine.h"
#include "trading/trader_dll.h"
#include "trading/trading_fixture.h"

namespace broker_test {

// Every code of the futures market is an instrument (index by first sight).
class AnyCodeDirectory final : public blocks::IMarketDirectory {
public:
    int MarketSlotCount() const override { return 4; }
    bool IsMarketLoaded(int m) const override { return m == 3; }
    std::string MarketFolder(int m) const override { return m == 3 ? "futx" : ""; }
    std::string MarketName(int m) const override { return MarketFolder(m); }
    int InstrumentCount(int m) const override { return m == 3 ? int(m_codes.size()) : 0; }
    int ClassCount(int) const override { return 1; }
    std::string ClassName(int, int) const override { return "c"; }
    bool Instrument(int m, int i, uint8_t& cls, std::string& code) const override
    {
        if (m != 3 || i < 0 || i >= int(m_codes.size()))
            return false;
        cls = 0;
        code = m_codes[size_t(i)];
        return true;
    }
    int FindMarketByName(std::string_view) const override { return -1; }
    int FindInstrumentInMarketByCode(int m, std::string_view code) const override
    {
        if (m != 3)
            return -1;
        for (size_t i = 0; i < m_codes.size(); ++i)
            if (m_codes[i] == code)
                return int(i);
        m_codes.emplace_back(code);
        return int(m_codes.size() - 1);
    }
    bool ParseInstrument(std::string_view, blocks::StockKey&) const override { return false; }

private:
    mutable std::vector<std::string> m_codes;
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
        if (!trading_test::PumpUntil([&] { return engine->LoginState() == TTradeEngine::kSettlementShown; }))
            return false;
        engine->ConfirmSettlement();
        return trading_test::PumpUntil([&] { return engine->LoggedIn(); });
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
