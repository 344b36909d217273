#pragma once

#include <string>

#include "market/cache_records.h"
#include "market/stkptr.h"

class QWidget;

// The trading panel inside the main window (Panel7): login, order entry and the trading lists. Not built
// yet: the panel stays closed and every service does nothing.
class TTradePanel {
public:
    explicit TTradePanel(QWidget* panel);
    TTradePanel(const TTradePanel&) = delete;
    TTradePanel& operator=(const TTradePanel&) = delete;

    // Sets up the panel and reads its settings (called once from the start-up with 0).
    void LoadTradeSettings(int mode);
    // Replaces the window procedures of the five trading list views' header controls.
    void HookHeaderControls();
    // The trading button (ToolButton17): opens or closes the panel by its state.
    void ToolButton17Click(bool down);
    // The entries of the trading menu (tags 1 to 4).
    void MenuItem142Click(int tag);
    // The order-entry panel lost the focus (message 2567).
    void OwnerDrawPanel1Exit();
    // The order-entry price from the instrument's quote record.
    void RefreshOrderPrice(const REALREC* quote);

    // The instrument of the order entry ("none" while no contract is chosen).
    STKPTR CurrentInstrument() const { return m_current; }
    // The order-entry price follows the market only in "当前价" mode; the price box's text (UTF-8).
    bool FollowsCurrentPriceOnly() const { return m_followCurrentOnly; }
    const std::string& PriceBoxText() const { return m_priceText; }
    bool IsOpen() const { return m_open; }

private:
    QWidget* m_panel;
    STKPTR m_current;
    bool m_followCurrentOnly = false;
    bool m_open = false;
    std::string m_priceText;
};
