#pragma once

#include <QDialog>

#include "tradepanel/trade_settings.h"

class QCheckBox;
class QSpinBox;

// The trading options (F8 参数设置): the [Script] switches and numbers of the account's Consign.ini.
// It edits a copy of the settings; OK gives the edited copy, Cancel changes nothing.
class TTradeOptionDlg final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TTradeOptionDlg)

public:
    TTradeOptionDlg(QWidget* owner, const TTradeSettings& settings);

    // The settings with the boxes' values.
    TTradeSettings Edited() const;
    // The box of a [Script] key (nullptr for an unknown key).
    QCheckBox* BoolBox(const char* key) const;
    QSpinBox* IntBox(const char* key) const;

private:
    TTradeSettings m_settings;
    QCheckBox* m_bools[16] = {};
    QSpinBox* m_ints[8] = {};
};
