/*
 * Provides the trend view's property and date dialogs. InstallTrendViewDialogs hands both
 * functions to the trend code, which can then open them without knowing the dialog classes. For
 * properties, ShowTrendProperties loads the view's values into a cut-down options dialog, and
 * ReadTrendProperties writes them back after OK. The two must mirror each other, including which
 * bits are shown inverted.
 */
#include "shell/trend_view_dialogs.h"

#include <algorithm>
#include <iterator>
#include <string>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

#include "core/packed_time.h"
#include "market/market_env.h"
#include "shell/date_picker_dlg.h"
#include "shell/quote_option_dlg.h"

namespace shell {
namespace {

constexpr uint32_t kTradesBottomUp = 1;
// This bit, kEnterCrosshair and kNoTickAverage are shown inverted: their check boxes are ticked
// when the bit is clear.
constexpr uint32_t kNotCentred = 8;
constexpr uint32_t kEnterCrosshair = 512;
constexpr uint32_t kNoTickAverage = 1024;

bool EditProperties(QWidget* owner, trend::ViewProperties& properties)
{
    // The trimmed dialog writes no settings file: what OK gives is read back into the view.
    TQuoteOptionDlg dialog(market::UserFolder(), [](const std::string&) { return -1; }, 0, owner);
    ShowTrendProperties(dialog, properties);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ReadTrendProperties(dialog, properties);
    return true;
}

// Cancelling leaves packedDate unchanged. An invalid date on entry is not passed to the calendar,
// which then keeps its own initial selection.
bool PickDate(QWidget* owner, uint32_t& packedDate)
{
    TDatePickerDlg dialog(owner);
    if (IsValidPackedDateTime(packedDate))
        dialog.MonthCalendar1->setSelectedDate(
            QDate(int(PackedYear(packedDate)), int(PackedMonth(packedDate)), int(PackedDay(packedDate))));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QDate d = dialog.Date();
    packedDate = PackDateTime(d.year(), d.month(), d.day());
    return true;
}

}  // namespace

void ShowTrendProperties(TQuoteOptionDlg& dialog, const trend::ViewProperties& p)
{
    dialog.XPListBox1->hide();
    dialog.Panel2->hide();
    dialog.GroupBox1->hide();
    dialog.Panel1->show();
    // The chart's own properties only: no defaults of new windows, no colour scheme.
    dialog.XPButton5->hide();
    dialog.XPButton6->hide();
    // The size limits are lifted first so that the dialog can shrink to what is still visible; the
    // result is then fixed.
    dialog.setMinimumSize(0, 0);
    dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    dialog.adjustSize();
    dialog.setFixedSize(dialog.sizeHint());

    dialog.XPCheckBox2->setChecked(p.infoVisible);
    dialog.XPCheckBox2->setEnabled(p.hasInfoWindow);
    dialog.XPCheckBox3->setChecked(p.infoLeft);
    dialog.XPCheckBox7->setChecked((p.property & kTradesBottomUp) != 0);
    dialog.XPCheckBox10->setChecked((p.property & kEnterCrosshair) == 0);
    dialog.XPCheckBox5->setChecked((p.property & kNotCentred) == 0);
    dialog.XPCheckBox11->setChecked((p.property & kNoTickAverage) == 0);

    // The view's items first, checked, then the others of the fixed order.
    dialog.SetFuturesItems(!p.stockNames);
    std::string items;
    // The list ends at the first 0 or after kItemBytes entries. Bytes 3, 7, 0 become "3,7,".
    for (int i = 0; i < trend::ViewProperties::kItemBytes && p.items[i] != 0; ++i)
        items += std::to_string(p.items[i]) + ",";
    dialog.FillDataItems(items);
    // Locked items stay visible but cannot be changed or reordered; the other properties remain
    // editable.
    for (QWidget* w : {static_cast<QWidget*>(dialog.XPCheckListBox1), static_cast<QWidget*>(dialog.XPButton3),
                       static_cast<QWidget*>(dialog.XPButton4)})
        w->setEnabled(!p.itemsLocked);
}

void ReadTrendProperties(const TQuoteOptionDlg& dialog, trend::ViewProperties& p)
{
    // Changes a single bit and keeps the rest of the word, so property bits this dialog does not
    // show survive.
    auto set = [](uint32_t word, uint32_t bit, bool on) { return on ? word | bit : word & ~bit; };
    p.infoVisible = dialog.XPCheckBox2->isChecked();
    p.infoLeft = dialog.XPCheckBox3->isChecked();
    p.property = set(p.property, kTradesBottomUp, dialog.XPCheckBox7->isChecked());
    p.property = set(p.property, kEnterCrosshair, !dialog.XPCheckBox10->isChecked());
    p.property = set(p.property, kNotCentred, !dialog.XPCheckBox5->isChecked());
    p.property = set(p.property, kNoTickAverage, !dialog.XPCheckBox11->isChecked());
    // Zeroing first ends the list after the last checked item. A completely filled array has no
    // terminating 0, which is why readers also check kItemBytes.
    std::fill(std::begin(p.items), std::end(p.items), uint8_t(0));
    int n = 0;
    for (int i = 0; i < dialog.XPCheckListBox1->count() && n < trend::ViewProperties::kItemBytes; ++i) {
        const QListWidgetItem* item = dialog.XPCheckListBox1->item(i);
        // Checked rows are stored in list order, so the user's arrangement becomes the view's item
        // order. Checked rows beyond kItemBytes are dropped.
        if (item->checkState() == Qt::Checked)
            p.items[n++] = uint8_t(item->data(Qt::UserRole).toInt());
    }
}

void InstallTrendViewDialogs() { trend::SetDialogs(EditProperties, PickDate); }

}  // namespace shell
