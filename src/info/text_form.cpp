/*
 * Shows an instrument's sections as two rows of tabs over a text box, working from an index file
 * and a text file. Reload asks for the index and falls back to the files at once if no request
 * goes out; otherwise Notify continues when the reply comes. m_section indexes m_sections and also
 * numbers the tabs, so painting, clicking and searching depend on the same order. Painting and
 * mouse handling each compute the tab positions from ColumnsFor and have to agree.
 */
#include "info/text_form.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "info/info_services.h"
#include "info/info_text_box.h"
#include "info/text_printer.h"
#include "info/text_search.h"
#include "market/cache_records.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "platform/files.h"
#include "platform/text.h"
#include "views/view_colors.h"

namespace {

// Tab geometry in pixels, used for hit testing and layout. paintEvent repeats 95 and 75 as
// literals, so a change here has to be made there too.
constexpr int kTabLeft = 95;
constexpr int kTabWidth = 75;
// At 810 pixels ColumnsFor first reaches its 8 columns: (810 - 210) / 75 = 8. Any narrower window
// has fewer tabs and gets the extra line with the hint.
constexpr int kNarrow = 810;

QString NameOf(STKPTR stock, bool code)
{
    TMarketData* store = stock.IsNone() ? nullptr : market::StoreAt(stock.market);
    const market::NAMETBL* n = store ? store->Name(stock.index) : nullptr;
    if (!n)
        return {};
    // The fields have a fixed size and may be filled without a terminating zero, so strnlen bounds
    // the length.
    return code ? GbkToQString(std::string_view(n->code, strnlen(n->code, sizeof n->code)))
                : GbkToQString(std::string_view(n->name, strnlen(n->name, sizeof n->name)));
}

}  // namespace

TTextForm::TTextForm(QWidget*, TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
                     std::shared_ptr<TViewHistory> history, SplitNode* node)
    : TChildView(host, record, std::move(layout), std::move(history), node)
{
    // Without a stored record the pane starts from the default attributes of this view kind.
    if (!record)
        InitViewAttr(kViewF10, &m_attr);
    m_text = new TInfoTextBox(this);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("查找"));
    connect(m_search, &QLineEdit::returnPressed, this, [this] { FindNext(m_search->text()); });
    // The text box has its own keyboard focus, so its Esc is passed on by signal; keyPressEvent
    // handles the key when the pane itself has the focus.
    connect(m_text, &TInfoTextBox::escapePressed, this, [this] { PostToHost(kMsgGoBack); });
    connect(m_text, &TInfoTextBox::clicked, this, [this] { Activate(); });
    setFocusPolicy(Qt::StrongFocus);
    ApplyColors();
}

TTextForm::~TTextForm() = default;

// The 210 pixels cover what is not tabs. A width of 500 gives (500 - 210) / 75 = 3 columns, thus 6
// tabs; later sections have no tab at that width but can still be found by the search.
int TTextForm::ColumnsFor(int width) { return std::clamp((width - 210) / kTabWidth, 0, 8); }

// The strip ends 8 pixels below the separator line that paintEvent draws at 80 or 56.
int TTextForm::TopHeight() const { return width() < kNarrow ? 88 : 64; }

void TTextForm::AfterCreate()
{
    TChildView::AfterCreate();
    Reload();
}

int TTextForm::Notify(int code, STKPTR stock, int param, const void* data)
{
    switch (code) {
    case 1:
        ShowInstrument(stock);
        break;
    case 14:
        // A reply for an instrument that is no longer shown is dropped, as the user may have
        // stepped on before it came.
        if (stock.market == m_attr.Key().market && stock.index == m_attr.Key().index) {
            if (param) {
                // The text has arrived. Passing false stops a section that still cannot be read
                // from being requested again after each reply.
                LoadSection(false);
            } else {
                // The index arrived: read it (asking for it again would answer each reply with a request).
                ReadSectionTable();
                LoadSection(true);
            }
        }
        break;
    case 8:
        if (param == 0)
            m_text->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case 15:
        // Keeps the font step within 0 to 10; at either end the notification changes nothing.
        if ((param > 0 && m_fontStep < 10) || (param < 0 && m_fontStep > 0)) {
            m_fontStep += param > 0 ? 1 : -1;
            ApplyColors();
        }
        break;
    default:
        return TChildView::Notify(code, stock, param, data);
    }
    return 1;
}

void TTextForm::ShowInstrument(STKPTR stock)
{
    m_attr.SetKey(stock);
    // Sections of the previous instrument must not be used with the new key, so they go before
    // Reload starts.
    m_section = 0;
    m_sections.clear();
    update();
    Reload();
}

void TTextForm::Reload()
{
    // True means that a request is under way and the Notify branch for code 14 will read the
    // files. False means no reply will come, so whatever is on disk is shown now.
    if (!RequestSectionTable()) {
        ReadSectionTable();
        LoadSection(true);
    }
}

bool TTextForm::RequestSectionTable()
{
    info::IInfoRequests* requests = info::InfoRequests();
    const STKPTR stock = m_attr.Key();
    if (!requests || stock.IsNone() || stock.market > 3)
        return false;
    return requests->RequestF10Index(stock, kF10Kind, uint32_t(PaneId()));
}

void TTextForm::ReadSectionTable()
{
    // A freshly read index may hold other sections, so the view returns to the first one.
    m_section = 0;
    m_sections = info::ReadIndexFile(info::F10IndexPath(m_attr.Key(), kF10Kind), kMaxSections, false);
    update();
}

void TTextForm::LoadSection(bool requestIfMissing)
{
    if (m_sections.empty())
        ReadSectionTable();
    // Clearing first keeps the text of another section from staying under the newly marked tab
    // while its own is missing.
    m_text->SetGbkText({});
    if (m_section < 0 || m_section >= int(m_sections.size()) || m_sections[size_t(m_section)].IsEmpty())
        return;
    std::string text;
    if (info::ReadSectionText(info::F10TextPath(m_attr.Key(), kF10Kind), m_sections[size_t(m_section)], text))
        m_text->SetGbkText(text);
    else if (requestIfMissing)
        RequestSectionText();
}

void TTextForm::RequestSectionText()
{
    info::IInfoRequests* requests = info::InfoRequests();
    const STKPTR stock = m_attr.Key();
    if (!requests || stock.IsNone() || m_section >= int(m_sections.size()))
        return;
    const info::InfoIndexRecord& r = m_sections[size_t(m_section)];
    if (!r.IsEmpty())
        requests->RequestF10Text(stock, kF10Kind, r.keyGbk, r.start, r.length);
}

bool TTextForm::SelectSection(int k)
{
    if (k < 0 || k >= int(m_sections.size()) || m_sections[size_t(k)].IsEmpty())
        return false;
    // Choosing the current tab again succeeds without a reload, which keeps the cursor and the
    // scroll position. FindNext needs this when the hit lies in the open section.
    if (k != m_section) {
        // LoadSection works on m_section, so the number is set before the call.
        m_section = k;
        LoadSection(true);
        update();
    }
    return true;
}

QString TTextForm::SectionText(int k) const
{
    // The open section comes from the box, the others from the text file through the box's own
    // Decode, because a hit position is later used as a cursor position in the box. A section that
    // cannot be read gives an empty string and the search passes over it; nothing is requested.
    if (k == m_section)
        return m_text->FullText();
    std::string text;
    if (k < 0 || k >= int(m_sections.size()) || m_sections[size_t(k)].IsEmpty() ||
        !info::ReadSectionText(info::F10TextPath(m_attr.Key(), kF10Kind), m_sections[size_t(k)], text))
        return {};
    return TInfoTextBox::Decode(text);
}

bool TTextForm::FindNext(const QString& needle)
{
    const QTextCursor cursor = m_text->textCursor();
    // Starting at the end of the selection moves a repeated search past the last hit: with
    // characters 10 to 13 selected, the next search begins at 13.
    const int from = cursor.hasSelection() ? cursor.selectionEnd() : cursor.position();
    const info::SearchHit hit = info::FindAcross(
        int(m_sections.size()), [this](int k) { return SectionText(k); }, needle, m_section, from);
    if (hit.section < 0)
        return false;
    SelectSection(hit.section);
    // QTextCursor rejects a position beyond the end of the document, so the whole text has to be
    // in the box before the hit is selected.
    m_text->FinishLoading();
    QTextCursor c(m_text->document());
    c.setPosition(hit.position);
    c.setPosition(hit.position + int(needle.size()), QTextCursor::KeepAnchor);
    m_text->setTextCursor(c);
    m_text->ensureCursorVisible();
    return true;
}

STKPTR TTextForm::Neighbour(bool forward) const
{
    const STKPTR shown = m_attr.Key();
    STKPTR next = forward ? NextStockInBlock(int(m_attr.blockId), shown) : PrevStockInBlock(int(m_attr.blockId), shown);
    // Getting the same instrument back means the block offers no other one, so the step goes on
    // through the instruments of its market.
    if (next == shown) {
        TMarketData* store = shown.IsNone() ? nullptr : market::StoreAt(shown.market);
        if (store)
            next = forward ? NextInstrument(store, shown) : PrevInstrument(store, shown);
    }
    return next;
}

void TTextForm::StepInstrument(bool forward)
{
    const STKPTR next = Neighbour(forward);
    if (!next.IsNone())
        ShowInstrument(next);
}

void TTextForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)
        StepInstrument(event->key() == Qt::Key_PageDown);
    else if (event->key() == Qt::Key_Escape)
        PostToHost(kMsgGoBack);
    else if (event->matches(QKeySequence::Save))
        SaveText();
}

void TTextForm::mousePressEvent(QMouseEvent* event)
{
    Activate();
    if (event->button() != Qt::LeftButton)
        return;
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    // The tab number depends on the column count, so it has to be computed from the same width as
    // in paintEvent. With 8 columns a click at (250, 30) falls in column 2 of row 1, which is
    // section 2 + 8 * 1 = 10.
    const int columns = ColumnsFor(width());
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < columns; ++c)
            if (x >= kTabLeft + kTabWidth * c && x < 170 + kTabWidth * c && y >= 24 * r + 2 && y < 24 * r + 26) {
                SelectSection(c + columns * r);
                return;
            }
    // The box right of the tabs: its upper half steps back and its lower half forward, matching
    // the arrows that paintEvent draws.
    if (x >= 105 + kTabWidth * columns && x < 190 + kTabWidth * columns && y >= 2 && y < 50)
        StepInstrument(y >= 26);
}

void TTextForm::resizeEvent(QResizeEvent* event)
{
    TChildView::resizeEvent(event);
    const int top = TopHeight();
    m_text->setGeometry(0, top, width(), std::max(0, height() - top));
    m_text->show();
    const int columns = ColumnsFor(width());
    // The search box takes the space right of the neighbour box and is hidden when 60 pixels or
    // less remain. At a width of 1000 it starts at 800 and is 160 wide; at 810 only 10 pixels
    // remain and it disappears.
    const int searchLeft = 200 + kTabWidth * columns;
    m_search->setGeometry(searchLeft, 4, std::max(60, std::min(160, width() - searchLeft - 4)), 22);
    m_search->setVisible(width() - searchLeft > 60);
}

void TTextForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor bg = views::ToQColor(views::ThemeColor(views::kColorBackground));
    const QColor text = views::ToQColor(views::ThemeColor(views::kColorText));
    const QColor current(255, 255, 0);
    const QColor frame = views::ToQColor(views::ThemeColor(views::kColorSeparator));
    p.fillRect(rect(), bg);
    const int columns = ColumnsFor(width());
    p.setPen(frame);
    for (int c = 0; c < columns; ++c) {
        p.drawRect(QRect(QPoint(95 + 75 * c, 2), QPoint(171 + 75 * c, 26)));
        p.drawRect(QRect(QPoint(95 + 75 * c, 25), QPoint(171 + 75 * c, 50)));
    }
    p.drawRect(QRect(QPoint(10, 2), QPoint(85, 26)));
    p.drawRect(QRect(QPoint(10, 25), QPoint(85, 50)));
    const int nl = 105 + 75 * columns;
    p.drawRect(QRect(QPoint(nl, 2), QPoint(nl + 85, 26)));
    p.drawRect(QRect(QPoint(nl, 25), QPoint(nl + 85, 50)));
    const int lineY = width() < kNarrow ? 80 : 56;
    p.drawLine(0, lineY, width(), lineY);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(text);
    const STKPTR shown = m_attr.Key();
    p.drawText(QRect(QPoint(10, 2), QPoint(85, 26)), Qt::AlignCenter, NameOf(shown, false));
    p.drawText(QRect(QPoint(10, 26), QPoint(85, 50)), Qt::AlignCenter, NameOf(shown, true));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < columns; ++c) {
            const size_t k = size_t(c + columns * r);
            // Empty records keep their place in the grid, so the tab number still equals the
            // section index.
            if (k >= m_sections.size() || m_sections[k].IsEmpty())
                continue;
            p.setPen(int(k) == m_section ? current : text);
            const std::string title = m_sections[k].titleGbk.substr(0, 8);
            p.drawText(QRect(QPoint(95 + 75 * c, 24 * r + 2), QPoint(170 + 75 * c, 24 * r + 26)), Qt::AlignCenter,
                       GbkToQString(title));
        }
    p.setPen(text);
    if (!shown.IsNone()) {
        // The neighbours are looked up on each repaint, so the names match what a click would
        // open.
        p.drawText(QRect(QPoint(nl, 2), QPoint(nl + 85, 26)), Qt::AlignCenter, NameOf(Neighbour(false), false) + "▲");
        p.drawText(QRect(QPoint(nl, 26), QPoint(nl + 85, 50)), Qt::AlignCenter, NameOf(Neighbour(true), false) + "▼");
    }
    if (width() < kNarrow)
        p.drawText(QRect(QPoint(10, 50), QPoint(width() - 10, 74)), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("请放大窗口查看完整内容。"));
}

void TTextForm::ApplyColors()
{
    // Only the box needs the theme handed to it; the strip reads its colours while painting, so a
    // repaint is enough.
    m_text->ApplyTheme(m_fontStep);
    update();
}

void TTextForm::Print() { info::PrintLines(this, m_text->FullText().split(QLatin1Char('\n'))); }

void TTextForm::SaveText()
{
    QString name = QFileDialog::getSaveFileName(this, QStringLiteral("另存为"));
    if (name.isEmpty())
        return;
    // Only the file name is tested, so a dot in a directory does not count: "a.b/note" becomes
    // "a.b/note.txt".
    if (!QFileInfo(name).fileName().contains(QLatin1Char('.')))
        name += QStringLiteral(".txt");
    WriteFileAtomic(name.toStdString(), m_text->LinesGbk(1023));
}
