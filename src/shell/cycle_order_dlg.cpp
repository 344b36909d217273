/*
 * Shows the stored period order as a checkable list and writes it back on OK. Each row carries its
 * period code as item data, so moving rows is enough to change the order, and XPButton3Click
 * rebuilds codes and check states from the rows from top to bottom. The settings change only when
 * that check passes.
 */
#include "shell/cycle_order_dlg.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "core/util_data.h"
#include "platform/message_box.h"
#include "platform/ui/list_moves.h"

const char* TCycleOrder::PeriodText(int code)
{
    // The position in this table is the period code kept in the settings, so entries must not be
    // reordered: code 3 is 任意分 and code 4 is 5分钟.
    static const char* const kTexts[kCyclePeriodCount] = {"闪电图", "1分钟", "3分钟",   "任意分", "5分钟",
                                                          "15分钟", "30分钟", "60分钟", "日线",   "周线",
                                                          "月线",   "季线",   "任意天", "120分钟", "240分钟"};
    return code >= 0 && code < kCyclePeriodCount ? kTexts[code] : nullptr;
}

TCycleOrder::TCycleOrder(TUtilData& settings, QWidget* owner) : QDialog(owner), m_settings(settings)
{
    setWindowTitle(QStringLiteral("周期循环次序"));
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    setFont(font);
    setFixedSize(345, 252);

    Label1 = new QLabel(QStringLiteral("按下 F8 键后，周期将按以下次序（由上至下）循环。其中未勾选的周期将被跳过。"), this);
    Label1->setWordWrap(true);
    Label1->setGeometry(10, 8, 325, 32);
    XPCheckListBox1 = new QListWidget(this);
    XPCheckListBox1->setGeometry(10, 44, 230, 198);
    // Several rows can be selected, and the move buttons act on the whole selection.
    XPCheckListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    XPButton1 = new QPushButton(QStringLiteral("上移"), this);
    XPButton1->setGeometry(252, 44, 82, 26);
    XPButton2 = new QPushButton(QStringLiteral("下移"), this);
    XPButton2->setGeometry(252, 76, 82, 26);
    XPButton3 = new QPushButton(QStringLiteral("确定"), this);
    XPButton3->setGeometry(252, 184, 82, 26);
    XPButton3->setDefault(true);
    XPButton4 = new QPushButton(QStringLiteral("取消"), this);
    XPButton4->setGeometry(252, 216, 82, 26);

    const TCycleOrderData& order = m_settings.CycleOrder();
    for (int i = 0; i < kCyclePeriodCount; ++i) {
        const char* text = PeriodText(order.codes[i]);
        // A stored code without a text gets no row, so a row number can differ from its index in
        // the settings.
        if (!text)
            continue;
        auto* item = new QListWidgetItem(QString::fromUtf8(text), XPCheckListBox1);
        item->setData(Qt::UserRole, int(order.codes[i]));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(order.enabled[i] ? Qt::Checked : Qt::Unchecked);
    }

    connect(XPButton1, &QPushButton::clicked, this, [this] { XPButton1Click(); });
    connect(XPButton2, &QPushButton::clicked, this, [this] { XPButton2Click(); });
    connect(XPButton3, &QPushButton::clicked, this, [this] {
        if (XPButton3Click())
            accept();
    });
    connect(XPButton4, &QPushButton::clicked, this, &QDialog::reject);
}

// The second argument is the direction: -1 moves the selection up, 1 moves it down.
void TCycleOrder::XPButton1Click() { MoveSelectedListItems(XPCheckListBox1, -1); }
void TCycleOrder::XPButton2Click() { MoveSelectedListItems(XPCheckListBox1, 1); }

bool TCycleOrder::XPButton3Click()
{
    // Works on a copy, so a refusal below leaves the settings untouched.
    TCycleOrderData edited = m_settings.CycleOrder();
    int checked = 0;
    for (int i = 0; i < XPCheckListBox1->count() && i < kCyclePeriodCount; ++i) {
        const QListWidgetItem* item = XPCheckListBox1->item(i);
        edited.codes[i] = uint8_t(item->data(Qt::UserRole).toInt());
        edited.enabled[i] = item->checkState() == Qt::Checked ? 1 : 0;
        checked += edited.enabled[i];
    }
    // With a single period checked, F8 would have nothing to switch to.
    if (checked < 2) {
        MessageBox(0, "请至少勾选 2 种周期，以实现周期的循环。  ", "错误", MB_OK | MB_ICONWARNING);
        return false;
    }
    m_settings.CycleOrder() = edited;
    m_settings.Save();
    return true;
}
