/*
 * Binds the generic record list to order records. The flag only mirrors the last SetWorkingOnly
 * call, so a filter set by another route would leave WorkingOnly() out of date.
 */
#pragma once

#include "tradepanel/record_list_model.h"
#include "trading/trading_records.h"

// Today's orders ("当日委托"); filter "可撤单" keeps the working orders only.
class TOrderListModel final : public TRecordListModel<CVemoOrderField> {
public:
    explicit TOrderListModel(QObject* parent = nullptr);
    void SetWorkingOnly(bool on);
    bool WorkingOnly() const { return m_workingOnly; }

protected:
    std::string Cell(const CVemoOrderField& order, int column) const override;
    QColor CellColour(const CVemoOrderField& order, int column) const override;

private:
    bool m_workingOnly = false;
};
