/*
 * Builds the dialog that collects a new price and volume for an existing order. The constructor
 * stores the order's contract, side, open/close and hedge in m_base and fills the edits from the
 * record. Input joins m_base with the current texts, which are handed on unparsed, so a bad number
 * is found by the order check and not here.
 */
#include "tradepanel/modify_order_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "platform/gbk.h"
#include "tradepanel/trade_row_texts.h"
#include "trading/trade_texts.h"

TModifyOrderDlg::TModifyOrderDlg(QWidget* parent, const CVemoOrderField& o, int decimals) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("改单"));
    m_base.contract = GbkToUtf8(trading::FieldText(o.code));
    m_base.buy = o.direction == '0';
    // '0' is open and '3' close-today; other codes count as a plain close.
    m_base.offsetKind = o.openClose == '0' ? tradepanel::kOpen : o.openClose == '3' ? tradepanel::kCloseToday
                                                                                      : tradepanel::kClose;
    m_base.hedge = o.hedge == '3';
    auto* form = new QFormLayout(this);
    Label1 = new QLabel(QString::fromStdString(m_base.contract + " " + tradepanel::DirectionText(o.direction) + " " +
                                               tradepanel::OffsetText(o.openClose) + "  委托号 " +
                                               GbkToUtf8(trading::FieldText(o.orderRef))),
                        this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems({QStringLiteral("1.限价"), QStringLiteral("3.市价")});
    Edit1 = new QLineEdit(QString::fromStdString(tradepanel::FormatPrice(o.limitPrice, decimals)), this);
    // The untraded rest is proposed: 5 lots with 2 traded give 3. A rest of zero or less shows 1,
    // the smallest volume ParseVolume accepts.
    const int left = o.volume - o.volumeTraded;
    Edit2 = new QLineEdit(QString::number(left > 0 ? left : 1), this);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(Label1);
    form->addRow(QStringLiteral("价格类型:"), ComboBox1);
    form->addRow(QStringLiteral("新价格:"), Edit1);
    form->addRow(QStringLiteral("新手数:"), Edit2);
    form->addRow(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Row 0 is the limit price; a market order needs no price, so the edit is disabled. The box
    // starts on row 0 with the edit enabled, so no first call is needed.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int i) { Edit1->setEnabled(i == 0); });
}

tradepanel::OrderInput TModifyOrderDlg::Input() const
{
    // Works on a copy, so repeated calls leave m_base as the constructor set it.
    tradepanel::OrderInput in = m_base;
    in.marketPrice = ComboBox1->currentIndex() == 1;
    in.priceText = Edit1->text().toStdString();
    in.volumeText = Edit2->text().toStdString();
    return in;
}
