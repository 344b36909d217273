/*
 * Shows a list of notes for one of two markets and, in the same area, the text of the chosen note.
 * Row n of the list belongs to m_notes[n]. A note is read from its file; if that is missing, it is
 * requested and remembered in m_pending, and LoadNoteList tries it again while the text box is
 * showing. Opening a note and going back only swap which of the two widgets is shown.
 */
#include "info/zq_note.h"

#include <cstdio>

#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>

#include "info/info_services.h"
#include "info/info_text_box.h"
#include "info/list_text_view_p.h"
#include "info/text_printer.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

constexpr size_t kMaxNoteText = 4u << 20;
constexpr int kTopHeight = 26;

// The low 20 bits of the stamp hold the date and the upper 12 the time. Date 240315 with time 935
// gives 240315 % 10000 = 315, shown as 3/15, and 9:35; the digits above month and day are dropped.
QString NoteLine(const info::NoteRecord& note)
{
    const uint32_t stamp = note.Stamp();
    const uint32_t date = stamp & 0xFFFFF;
    const uint32_t hhmm = stamp >> 20;
    char head[32];
    std::snprintf(head, sizeof head, "  %2u/%02u %2u:%02u ", (date % 10000) / 100, date % 100, hhmm / 100, hhmm % 100);
    return QString::fromLatin1(head) + GbkToQString(note.TitleGbk());
}

}  // namespace

TZQNote::TZQNote(QWidget*, TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
                 std::shared_ptr<TViewHistory> history, SplitNode* node)
    : TChildView(host, record, std::move(layout), std::move(history), node)
{
    if (!record)
        InitViewAttr(kViewNotes, &m_attr);
    // Of the stored block numbers only 2 selects the second list; any other value opens list 0.
    m_listNumber = m_attr.blockId == 2 ? 2 : 0;
    m_shanghai = new QRadioButton(QStringLiteral("上海信息"), this);
    m_shenzhen = new QRadioButton(QStringLiteral("深圳信息"), this);
    (m_listNumber == 2 ? m_shenzhen : m_shanghai)->setChecked(true);
    m_list = new QListWidget(this);
    m_list->setUniformItemSizes(true);
    m_text = new TInfoTextBox(this);
    m_text->hide();
    connect(m_shanghai, &QRadioButton::clicked, this, [this] { SelectList(0); });
    connect(m_shenzhen, &QRadioButton::clicked, this, [this] { SelectList(2); });
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { ShowNote(m_list->row(item)); });
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { ShowNote(m_list->row(item)); });
    connect(m_text, &TInfoTextBox::escapePressed, this, [this] { ShowList(); });
    connect(m_text, &TInfoTextBox::enterPressed, this, [this] { ShowList(); });
    ApplyColors();
}

TZQNote::~TZQNote() = default;

void TZQNote::AfterCreate()
{
    TChildView::AfterCreate();
    LoadNoteList();
}

void TZQNote::SelectList(int list)
{
    Activate();
    // Comes before the comparison, so pressing the button of the current list still leads from a
    // note back to the list.
    ShowList();
    if (list == m_listNumber)
        return;
    m_listNumber = list;
    // The constructor reads this value, so the choice is kept in the view's attributes.
    m_attr.blockId = uint32_t(list);
    (list == 2 ? m_shenzhen : m_shanghai)->setChecked(true);
    LoadNoteList();
}

void TZQNote::LoadNoteList()
{
    if (m_listNumber < 0 || m_listNumber > 4)
        return;
    // clear() drops the current row, so it is read first and set again after filling. If the new
    // list is shorter, the first row is selected.
    const int row = m_list->currentRow();
    m_list->clear();
    m_notes = info::ReadNewestNotes(info::NoteListPath(m_listNumber));
    for (const info::NoteRecord& note : m_notes)
        m_list->addItem(NoteLine(note));
    m_list->setCurrentRow(row >= 0 && row < m_list->count() ? row : 0);
    if (m_pending && TextShown()) {
        // ShowNoteFile resets m_pending before it has finished with its argument, so it needs a
        // copy and not a reference into m_pending.
        const info::NoteRecord pending = *m_pending;
        ShowNoteFile(pending);
    }
    if (info::IInfoRequests* requests = info::InfoRequests(); requests && !m_pending)
        requests->RequestNotes(m_listNumber);
}

bool TZQNote::ShowNote(int row)
{
    if (row < 0 || row >= int(m_notes.size()))
        return false;
    return ShowNoteFile(m_notes[size_t(row)]);
}

// Returns true only when the text could be read now; false covers both a request under way and a
// note that cannot be requested.
bool TZQNote::ShowNoteFile(const info::NoteRecord& note)
{
    // The box is emptied before it appears, so the previous note is not seen while the new one is
    // awaited.
    m_text->SetGbkText({});
    info::SwapShown(m_list, m_text);
    std::string text;
    const std::string path = info::NoteTextPath(note.FileName());
    if (!path.empty() && ReadWholeFile(path, kMaxNoteText, text)) {
        m_pending.reset();
        m_text->SetGbkText(text);
        return true;
    }
    m_pending.reset();
    info::IInfoRequests* requests = info::InfoRequests();
    if (path.empty() || !requests)
        return false;  // an unsafe name is never asked for nor written
    // The record is copied because LoadNoteList replaces m_notes before it returns to the awaited
    // note.
    m_pending = std::make_unique<info::NoteRecord>(note);
    requests->RequestNoteText(note.Market(), note.FileName(), note.Number());
    return false;
}

void TZQNote::ShowList()
{
    info::SwapShown(m_text, m_list);
}

// isHidden tells whether the box itself was hidden; isVisible would also be false while a parent
// window is hidden.
bool TZQNote::TextShown() const { return !m_text->isHidden(); }

int TZQNote::Notify(int code, STKPTR stock, int param, const void* data)
{
    // Paging applies to an open note only; with the list showing, the base class receives the
    // notification.
    if (code == 8 && param == 0 && TextShown()) {
        m_text->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return 1;
    }
    if (code == 15) {
        if (info::StepFontSize(m_fontStep, param))
            ApplyColors();
        return 1;
    }
    // Only 0 and 2 have a button here; other values go to the base class.
    if (code == 1 && (param == 0 || param == 2)) {
        SelectList(param);
        return 1;
    }
    return TChildView::Notify(code, stock, param, data);
}

void TZQNote::ApplyColors()
{
    m_text->ApplyTheme(m_fontStep);
    // List and text share one font step, so the size stays the same when they are swapped.
    info::StyleItemList(m_list, m_fontStep);
}

void TZQNote::Print()
{
    QStringList lines;
    // Prints whichever of the two is showing.
    if (TextShown())
        lines = m_text->FullText().split(QLatin1Char('\n'));
    else
        for (int r = 0; r < m_list->count(); ++r)
            lines << m_list->item(r)->text();
    info::PrintLines(this, lines);
}

void TZQNote::resizeEvent(QResizeEvent* event)
{
    TChildView::resizeEvent(event);
    m_shanghai->show();
    m_shenzhen->show();
    m_shanghai->setGeometry(8, 3, 90, 20);
    m_shenzhen->setGeometry(104, 3, 90, 20);
    m_list->setGeometry(0, kTopHeight, width(), std::max(0, height() - kTopHeight));
    // Both widgets fill the same area, since only one is shown at a time; the hidden one is
    // resized too and fits when swapped in.
    m_text->setGeometry(m_list->geometry());
}
