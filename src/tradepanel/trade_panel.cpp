#include "tradepanel/trade_panel.h"

TTradePanel::TTradePanel(QWidget* panel) : m_panel(panel) {}

void TTradePanel::LoadTradeSettings(int) {}

void TTradePanel::HookHeaderControls() {}

void TTradePanel::ToolButton17Click(bool) {}

void TTradePanel::MenuItem142Click(int) {}

void TTradePanel::OwnerDrawPanel1Exit() {}

void TTradePanel::RefreshOrderPrice(const REALREC*) {}
