/*
 * Leads from the position list's selection to the modal stop dialog. The list action resolves the
 * selection to a position record, and the second function checks that record, finds its contract
 * and hands the dialog the price tick and a key copied from the record. Neither the record nor the
 * contract is read after the dialog has run.
 */
#include "trading/ui/edit_position_stops.h"

#include "platform/message_box.h"
#include "trading/stop_order_desk.h"
#include "trading/trade_engine.h"
#include "trading/trade_texts.h"
#include "trading/ui/set_stop_order_dlg.h"

namespace trading {

void EditSelectedPositionStops(TStopOrderDesk* desk, const TTradeEngine& engine, const std::vector<int>& selected,
                               int rows, QWidget* parent)
{
    if (selected.empty()) {
        if (rows > 0)
            MessageBox(0, "请先选中需要修改止损止盈价的合约。  ", "提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        return;
    }
    const int at = selected.front();
    // An index outside the engine's current list is dropped without a box.
    if (desk && at >= 0 && at < engine.Positions().Count())
        EditPositionStops(*desk, engine, engine.Positions()[at], parent);
}

bool EditPositionStops(TStopOrderDesk& desk, const TTradeEngine& engine, const InvestorPosition_Lite& p, QWidget* parent)
{
    if ((p.direction != '2' && p.direction != '3') || p.volume <= 0)
        return false;
    const CContractInfo* contract = nullptr;
    // Index 0xFFFF is the "none" key; without this test it would match a contract that has no
    // instrument either.
    if (p.stock.index != 0xFFFF)
        for (const CContractInfo& c : engine.Contracts())
            if (c.stock.market == p.stock.market && c.stock.index == p.stock.index)
                contract = &c;
    if (!contract) {
        MessageBox(0, "该合约不存在或不可交易。  ", "提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        return false;
    }
    TSetStopOrderDlg dialog(desk, parent);
    dialog.SetPriceTick(contract->priceTick);
    dialog.SetPosition(StopPosition{StripBlanks(FieldText(p.code)), p.direction, p.hedge,
                                    STKPTR(p.stock.market, int(p.stock.index))});
    dialog.exec();
    return true;
}

}  // namespace trading
