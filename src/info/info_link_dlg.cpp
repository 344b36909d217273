/*
 * Shows the index of one instrument and kind as a list and swaps in a text box for the item the
 * user opens. FillList loads the records, ShowItem reads a section's text or asks the request
 * client for it, and OnStockData or ReshowText tries the same row again when a reply has come.
 * Records are held oldest first while the list runs newest first, so row and record number mirror
 * each other. OpenInfoLinkDialog keeps one dialog and reuses it.
 */
#include "info/info_link_dlg.h"

#include <cstdio>

#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

#include "info/info_services.h"
#include "info/info_text_box.h"
#include "platform/text.h"

namespace {

// The QPointer turns null when the dialog is destroyed, for instance along with its owner, so the
// next open makes a new one instead of using a dangling pointer.
QPointer<TInfoLinkDlg>& Instance()
{
    static QPointer<TInfoLinkDlg> dialog;
    return dialog;
}

QString ItemLine(const info::InfoIndexRecord& r, uint8_t kind)
{
    // Counts two bytes as one character, so a length of 300 shows 150. With start -1 the length
    // has no meaning and 0 is shown.
    const int chars = r.start == -1 ? 0 : std::max(0, r.length) / 2;
    char head[48];
    // Kind 2 shows the date, 20240315 as 2024.03.15; other kinds show the time, 93005 as 09:30:05.
    if (kind == 2)
        std::snprintf(head, sizeof head, "%u.%02u.%02u ", r.date / 10000, r.date / 100 % 100, r.date % 100);
    else
        std::snprintf(head, sizeof head, "%02u:%02u:%02u ", r.time / 10000, r.time / 100 % 100, r.time % 100);
    return QString::fromLatin1(head) + GbkToQString(r.titleGbk.substr(0, 63)) + QStringLiteral(" (%1字)").arg(chars);
}

}  // namespace

TInfoLinkDlg::TInfoLinkDlg(QWidget* owner, uint8_t kind, STKPTR stock, int item)
    : QDialog(owner), m_kind(kind), m_stock(stock)
{
    setWindowTitle(QStringLiteral("信息地雷"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(592, 416);
    m_list = new QListWidget(this);
    m_text = new TInfoTextBox(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    layout->addWidget(m_text);
    m_text->hide();
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* it) { ShowItem(m_list->row(it), true); });
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* it) { ShowItem(m_list->row(it), true); });
    connect(m_text, &TInfoTextBox::escapePressed, this, &TInfoLinkDlg::ShowList);
    connect(m_text, &TInfoTextBox::enterPressed, this, &TInfoLinkDlg::ShowList);
    ApplyColours();
    // Needed here because m_kind and m_stock already hold the new values, so ShowFor sees no
    // change and would not fill the list.
    FillList();
    ShowFor(kind, item, stock);
}

void TInfoLinkDlg::ShowFor(uint8_t kind, int item, STKPTR stock)
{
    if (kind != m_kind || stock.market != m_stock.market || stock.index != m_stock.index) {
        m_kind = kind;
        m_stock = stock;
        FillList();
    }
    // Turns a number counted from the oldest into a list row: with 5 records, item 4 is row 0. An
    // item outside the records leaves the selection alone.
    const int row = int(m_records.size()) - 1 - item;
    if (row >= 0 && row < m_list->count())
        m_list->setCurrentRow(row);
    ShowList();
}

void TInfoLinkDlg::FillList()
{
    m_list->clear();
    ShowList();
    m_records = info::ReadIndexFile(info::F10IndexPath(m_stock, m_kind), kMaxItems, true);
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it)
        m_list->addItem(ItemLine(*it, m_kind));
}

void TInfoLinkDlg::ApplyColours()
{
    // Must come first, as the list copies its colours and font from the themed text box.
    m_text->ApplyTheme(0);
    QPalette pal = m_list->palette();
    pal.setColor(QPalette::Base, m_text->palette().color(QPalette::Base));
    pal.setColor(QPalette::Text, m_text->palette().color(QPalette::Text));
    m_list->setPalette(pal);
    m_list->setFont(m_text->font());
}

bool TInfoLinkDlg::ShowItem(int row, bool userAction)
{
    if (row < 0 || row >= int(m_records.size()))
        return false;
    // Remembered even if the text turns out to be missing, so that OnStockData can load this row
    // once the reply is there. The box is emptied next so the previous item's text does not stay
    // under the new choice.
    m_shownRow = row;
    m_text->SetGbkText({});
    m_list->hide();
    m_text->show();
    m_text->setFocus();
    const info::InfoIndexRecord& r = m_records[m_records.size() - 1 - size_t(row)];
    std::string text;
    if (info::ReadSectionText(info::F10TextPath(m_stock, m_kind), r, text)) {
        m_text->SetGbkText(text);
        return true;
    }
    // Reloads after a reply pass false, so a reply that brings no usable text does not set off
    // another request.
    if (userAction)
        if (info::IInfoRequests* requests = info::InfoRequests())
            requests->RequestF10Text(m_stock, m_kind, r.keyGbk, r.start, r.length);
    return false;
}

void TInfoLinkDlg::OnStockData(uint8_t kind, STKPTR stock)
{
    if (kind == m_kind && stock.market == m_stock.market && stock.index == m_stock.index && TextShown())
        ShowItem(m_shownRow, false);
}

void TInfoLinkDlg::ReshowText()
{
    if (TextShown())
        ShowItem(m_shownRow, false);
}

void TInfoLinkDlg::ShowList()
{
    m_text->hide();
    m_list->show();
    m_list->setFocus();
}

// isHidden looks at the box's own flag, so the text still counts as shown while the dialog itself
// is closed.
bool TInfoLinkDlg::TextShown() const { return !m_text->isHidden(); }

TInfoLinkDlg* InfoLinkDialog() { return Instance().data(); }

TInfoLinkDlg* OpenInfoLinkDialog(QWidget* owner, uint8_t kind, STKPTR stock, int item)
{
    // The constructor already calls ShowFor, so just an existing dialog needs the call here.
    if (!Instance())
        Instance() = new TInfoLinkDlg(owner, kind, stock, item);
    else
        Instance()->ShowFor(kind, item, stock);
    Instance()->show();
    Instance()->raise();
    return Instance().data();
}
