/*
 * Builds the options dialog from two caption tables and turns its boxes back into a settings
 * object. The link between a box and a settings field is the key string: the constructor looks
 * each caption's key up in the TTradeSettings key tables, and Edited goes the other way through
 * BoolBox and IntBox. The dialog writes no file; the caller takes Edited after the dialog is
 * accepted.
 */
#include "tradepanel/trade_option_dlg.h"

#include <cstring>
#include <iterator>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

struct Caption {
    const char* key;
    const char* text;
};

constexpr Caption kBoolCaptions[] = {
    {"FloatUI", "交易面板浮动显示"},
    {"FloatUIAutoHide", "浮动面板自动隐藏"},
    {"QuickDeal", "浮动时显示快捷下单条"},
    {"SimpleUI", "使用简洁下单界面（否则为经典六键界面）"},
    {"KeyboardOp", "键盘下单（按 1 至 6 键委托）"},
    {"DirectCancelOrder", "撤单时不再确认"},
    {"ClickOrderToClose", "双击持仓合约即可平仓"},
    {"FastClosePosition", "快捷平仓不再确认"},
    {"ResetUI", "下单后回到下单页面"},
    {"ResetToNow", "下单后价格恢复为“当前价”"},
    {"ResetToOpen", "平仓下单后恢复为“开仓”及默认手数"},
    {"SyncContract", "选择合约时同步切换图表或报价"},
};
// The limit is the size of m_bools in the header. The constructor fills one slot per caption, so a
// longer table needs a larger array.
static_assert(std::size(kBoolCaptions) <= 16);

struct IntCaption {
    const char* key;
    const char* text;
    int min, max;
};

constexpr IntCaption kIntCaptions[] = {
    {"Alpha", "浮动面板透明度:", 0, 255},
    {"ManualOffset", "手工下单超价（跳）:", -100, 100},
    {"TimeOut", "自动委托超时（秒）:", 1, 600},
    {"TimeOutS", "止损止盈委托超时（秒）:", 1, 600},
    {"PriceOffset", "自动委托超价（跳）:", -100, 100},
    {"PriceOffsetS", "止损止盈委托超价（跳）:", -100, 100},
};
static_assert(std::size(kIntCaptions) <= 8);

}  // namespace

TTradeOptionDlg::TTradeOptionDlg(QWidget* owner, const TTradeSettings& settings)
    : QDialog(owner), m_settings(settings)
{
    setWindowTitle(QStringLiteral("交易参数设置"));
    auto* outer = new QVBoxLayout(this);
    auto* switches = new QGroupBox(QStringLiteral("选项"), this);
    auto* grid = new QGridLayout(switches);
    for (int i = 0; i < int(std::size(kBoolCaptions)); ++i) {
        m_bools[i] = new QCheckBox(QString::fromUtf8(kBoolCaptions[i].text), switches);
        // A caption whose key is not in kBoolKeys still gets a box, but it stays unchecked and
        // Edited does not read it.
        for (int k = 0; k < TTradeSettings::kBoolKeyCount; ++k)
            if (std::strcmp(TTradeSettings::kBoolKeys[k].key, kBoolCaptions[i].key) == 0)
                m_bools[i]->setChecked(settings.*TTradeSettings::kBoolKeys[k].field);
        // Two boxes go in each row: index 5 lands in row 2, column 1.
        grid->addWidget(m_bools[i], i / 2, i % 2);
    }
    outer->addWidget(switches);
    auto* numbers = new QGroupBox(QStringLiteral("委托"), this);
    auto* form = new QFormLayout(numbers);
    for (int i = 0; i < int(std::size(kIntCaptions)); ++i) {
        m_ints[i] = new QSpinBox(numbers);
        // The range has to come before the value, because a new QSpinBox accepts only 0 to 99: an
        // offset of -5 would become 0 and an alpha of 255 would become 99. A stored value outside
        // the range is clamped here too, so a TimeOut of 0 shows as 1 and Edited returns 1.
        m_ints[i]->setRange(kIntCaptions[i].min, kIntCaptions[i].max);
        for (int k = 0; k < TTradeSettings::kIntKeyCount; ++k)
            if (std::strcmp(TTradeSettings::kIntKeys[k].key, kIntCaptions[i].key) == 0)
                m_ints[i]->setValue(settings.*TTradeSettings::kIntKeys[k].field);
        form->addRow(QString::fromUtf8(kIntCaptions[i].text), m_ints[i]);
    }
    outer->addWidget(numbers);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
}

// The position in the caption table is also the index into m_bools, so reordering the table needs
// no change here.
QCheckBox* TTradeOptionDlg::BoolBox(const char* key) const
{
    for (int i = 0; i < int(std::size(kBoolCaptions)); ++i)
        if (std::strcmp(kBoolCaptions[i].key, key) == 0)
            return m_bools[i];
    return nullptr;
}

QSpinBox* TTradeOptionDlg::IntBox(const char* key) const
{
    for (int i = 0; i < int(std::size(kIntCaptions)); ++i)
        if (std::strcmp(kIntCaptions[i].key, key) == 0)
            return m_ints[i];
    return nullptr;
}

TTradeSettings TTradeOptionDlg::Edited() const
{
    // Starting from the original settings keeps the fields that have no box, which the loops below
    // skip because the lookup gives nullptr.
    TTradeSettings s = m_settings;
    for (int k = 0; k < TTradeSettings::kBoolKeyCount; ++k)
        if (const QCheckBox* box = BoolBox(TTradeSettings::kBoolKeys[k].key))
            s.*TTradeSettings::kBoolKeys[k].field = box->isChecked();
    for (int k = 0; k < TTradeSettings::kIntKeyCount; ++k)
        if (const QSpinBox* box = IntBox(TTradeSettings::kIntKeys[k].key))
            s.*TTradeSettings::kIntKeys[k].field = box->value();
    return s;
}
