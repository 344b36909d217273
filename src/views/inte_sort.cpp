/*
 * Shows nine ranking cells for one block, filled by a chain of sort requests. StartChain sends the
 * first request; each answer arrives in WindowProc, ApplyResult computes its values and fills the
 * cells that belong to it, then sends the next request. A generation number inside the sequence
 * separates the current chain from earlier ones. The cells share one layout structure owned by the
 * view, which Relayout updates, and they report clicks back to the view, which holds the current
 * cell.
 */
#include "views/inte_sort.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QAction>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include "core/packed_time.h"
#include "market/block_group.h"
#include "market/market_data.h"
#include "market/market_env.h"
#include "market/market_time.h"
#include "controls/virtual_keys.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "views/multi_view_main.h"
#include "views/report.h"
#include "views/report_fields.h"
#include "views/report_host.h"
#include "views/view_colors.h"

using inte_sort::ISCI;

namespace {

// FillCell keeps at least this many entries when the block has them, so a pane that grows to 20
// lines can show more without a new request.
constexpr int kMinLines = 20;
constexpr int kGenerationStep = 8;  // sequence = generation * 8 + s

TBlockGroup* Blocks() { return BlockGroup(); }

QColor Theme(int n) { return views::ToQColor(views::ThemeColor(n)); }

// The market store behind the ranking values.
class StoreRankSource : public inte_sort::IRankSource {
public:
    bool LastAndPrevious(STKPTR key, double& last, double& previous) const override
    {
        const REALREC* r = Real(key);
        if (!r)
            return false;
        last = r->last;
        previous = r->reference;
        return true;
    }
    void StoreLastAndPrevious(STKPTR key, uint32_t last, uint32_t previous) override
    {
        if (REALREC* r = Real(key)) {
            r->last = last;
            r->reference = previous;
        }
    }
    void StoreHighLowPrevious(STKPTR key, uint32_t high, uint32_t low, uint32_t previous) override
    {
        if (REALREC* r = Real(key)) {
            r->high = high;
            r->low = low;
            r->reference = previous;
        }
    }
    void ClassMinutes(STKPTR key, double& k, double& m) const override
    {
        // Both outputs are set before the checks, so an unknown market or class yields 0 and 0.
        k = 0;
        m = 0;
        const TMarketData* store = report::StoreOf(key.market);
        if (!store || key.cls >= market::kMaxClasses)
            return;
        m = store->Info().classes[key.cls].tradingMinutes;
        // Minutes traded so far: the slot of the market's time now (the server clock moved by the
        // market's hour offset).
        uint32_t now = market::ServerClock();
        ShiftPackedHours(now, store->Info().hourOffset);
        // A market time of 10:30 becomes minute 630. A negative slot counts as 0 minutes traded.
        const int minuteOfDay = int(PackedHour(now)) * 60 + int(PackedMinute(now));
        k = std::max(store->TimeToSlot(minuteOfDay, key.cls), 0);
    }

private:
    static REALREC* Real(STKPTR key) { return report::RealOf(report::StoreOf(key.market), key.index); }
};

}  // namespace

// ---- cells ----

InteSortChild::InteSortChild(TInteSort* owner, int cell, const InteSortLayout* layout)
    : QWidget(owner), m_owner(owner), m_cell(cell), m_layout(layout)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void InteSortChild::SetSelected(int line)
{
    m_selected = line;
    update();
}

int InteSortChild::LineAt(int y) const
{
    const int line = y / std::max(m_layout->lineHeight, 1) - 1;
    return std::clamp(line, -1, std::max(m_layout->lines - 1, 0));
}

void InteSortChild::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor back = Theme(views::kColorBackground);
    const QColor inverse(back.rgb() ^ 0xFFFFFF);
    p.fillRect(rect(), back);
    p.setPen(inverse);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const int lh = std::max(m_layout->lineHeight, 1);
    p.drawLine(0, lh, width(), lh);
    p.setFont(m_layout->font);
    p.drawText(QRect(0, 0, width(), lh), Qt::AlignCenter, QString::fromUtf8(inte_sort::kCells[m_cell].title));

    const int rest = std::max(width() - m_layout->valueLeft, 0);
    const int firstWidth = rest * 19 / 48;
    const int secondWidth = rest * 29 / 48;
    const bool threeDecimals = m_cell == 2 || m_cell == 5 || m_cell == 7;
    const QFontMetrics metrics(m_layout->font);
    // A number too wide for its column becomes a dash, since a clipped number could be read as a
    // different one.
    auto fit = [&](const QString& text, int w) { return metrics.horizontalAdvance(text) > w ? QStringLiteral("-") : text; };
    // The order of the tests matters: flat wins over missing, missing over up, and whatever is
    // left is down.
    auto colour = [&](bool flat, bool missing, bool up) {
        return flat ? Theme(views::kColorFlat) : missing ? Theme(views::kColorText) : up ? Theme(views::kColorUp)
                                                                                      : Theme(views::kColorDown);
    };
    // There can be more entries than visible lines, or fewer, so both limit the loop.
    const int lines = std::min(int(m_entries.Count()), m_layout->lines);
    for (int i = 0; i < lines; ++i) {
        const ISCI& e = m_entries[i];
        const int y = lh * (i + 1);
        p.setPen(Theme(views::kColorText));
        p.drawText(QRect(2, y, m_layout->valueLeft, lh), Qt::AlignLeft | Qt::AlignVCenter, m_names[size_t(i)]);
        p.setPen(colour(e.flags & inte_sort::kFirstFlat, e.flags & inte_sort::kFirstMissing, e.flags & inte_sort::kFirstUp));
        p.drawText(QRect(m_layout->valueLeft, y, firstWidth, lh), Qt::AlignRight | Qt::AlignVCenter,
                   fit(QString::number(e.first, 'f', 2), firstWidth));
        p.setPen(colour(e.flags & inte_sort::kSecondFlat, e.flags & inte_sort::kSecondNeutral,
                        e.flags & inte_sort::kSecondUp));
        p.drawText(QRect(m_layout->valueLeft + firstWidth, y, secondWidth - 2, lh), Qt::AlignRight | Qt::AlignVCenter,
                   fit(QString::number(e.second, 'f', threeDecimals ? 3 : 2), secondWidth - 2));
        // Every cell keeps its own selected line, but the frame appears in the view's current cell
        // alone.
        if (i == m_selected && m_owner->CurrentCell() == m_cell) {
            p.setPen(Theme(views::kColorFrameActive));
            p.drawRect(1, y, width() - 3, lh - 1);
        }
    }
}

void InteSortChild::ClearEntries()
{
    m_entries.Clear();
    m_names.clear();
}

void InteSortChild::AddEntry(const ISCI& entry)
{
    // The name is added only when the entry was accepted, because paintEvent uses one index for
    // both arrays.
    if (m_entries.Add(entry) >= 0)
        m_names.push_back(GbkToQString(std::string_view(entry.name, ::strnlen(entry.name, sizeof entry.name))));
}

void InteSortChild::mousePressEvent(QMouseEvent* event)
{
    m_owner->Activate();
    const int line = LineAt(int(event->position().y()));
    // A click past the entries (or on the title) selects nothing.
    m_owner->SelectCell(m_cell, line >= 0 && line < m_entries.Count() ? line : -1);
}

void InteSortChild::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The line is selected first, so OpenSelected acts on the line under the pointer.
    mousePressEvent(event);
    m_owner->OpenSelected();
}

// ---- the view ----

TInteSort::TInteSort(TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
                     std::shared_ptr<TViewHistory> history, SplitNode* node)
    : TChildView(host, record, std::move(layout), std::move(history), node)
{
    if (!record)
        InitViewAttr(kKind, &m_attr);
    m_attr.kind = kKind;
    setFocusPolicy(Qt::StrongFocus);
    m_layout.font = QFont(QStringLiteral("Arial"));
    m_layout.font.setPixelSize(15);
    m_layout.font.setWeight(QFont::Thin);
    for (int i = 0; i < 9; ++i) {
        // The cells hold a pointer to m_layout, so changes to font and line height reach them
        // without being passed on. As Qt children they are deleted with the view.
        m_cells.push_back(new InteSortChild(this, i, &m_layout));
        m_cells.back()->show();
    }
    // This reads the keys and leaves the cells empty; requesting is left to the layout and
    // AfterCreate.
    TakeBlock(int(m_attr.blockId));
    m_cells[0]->SetSelected(0);

    m_popup = new QMenu(this);
    QAction* link = m_popup->addAction(QStringLiteral("联动(&S)"));
    link->setCheckable(true);
    connect(m_popup, &QMenu::aboutToShow, this, [this, link] { link->setChecked(m_linkage); });
    connect(link, &QAction::triggered, this, [this] { m_linkage = !m_linkage; });
    SetPaneMenu(m_popup);
}

TInteSort::~TInteSort() = default;

void TInteSort::TakeBlock(int blockId)
{
    m_attr.blockId = uint32_t(blockId);
    ReadKeys();
    for (InteSortChild* cell : m_cells) {
        cell->ClearEntries();
        cell->update();
    }
}

void TInteSort::ReadKeys()
{
    // The list is cleared first, so an unknown block leaves no keys and StartChain then sends
    // nothing.
    m_keys.clear();
    TBlockGroup* blocks = Blocks();
    const TBlock* block = blocks ? blocks->FindBlockById(int(m_attr.blockId)) : nullptr;
    if (!block)
        return;
    for (const TBlockItem& item : block->items)
        m_keys.push_back(STKPTR(item.market, int(item.index)));
}

bool TInteSort::CanRank(int blockId)
{
    // Only class blocks with number1 of 0 or 1 and number2 of 1, 2 or 5 qualify, and the host must
    // also grant the right to that market. A refused block makes StartChain stop and Notify keep
    // the present one.
    TBlockGroup* blocks = Blocks();
    const TBlock* b = blocks ? blocks->FindBlockById(blockId) : nullptr;
    if (!b || b->kind != TBlockGroup::kKindClass || (b->number1 != 0 && b->number1 != 1))
        return false;
    if (b->number2 != 1 && b->number2 != 2 && b->number2 != 5)
        return false;
    return report::ReportHost()->HasMarketRight(b->number1, b->number2);
}

bool TInteSort::SendRequest(int sequence, int code)
{
    // The sequence comes back with the answer as lParam. Generation 3 with step 2 is sent as 26,
    // which ApplyResult splits into 26 / 8 = 3 and 26 % 8 = 2.
    return report::ReportHost()->RequestSort(m_generation * kGenerationStep + sequence, code, int(m_attr.blockId),
                                             nullptr, 0, PaneId(), 0);
}

bool TInteSort::StartChain()
{
    // The generation advances before any check, so answers still under way are dropped even if no
    // new chain can start. It wraps after 4095, which keeps the highest sequence accepted at 4095
    // * 8 + 6 = 32766.
    m_generation = (m_generation + 1) % 4096;
    m_chainSent = false;
    m_chainRunning = false;
    m_chainMoved = false;
    if (m_keys.empty() || !CanRank(int(m_attr.blockId)) || !report::ReportHost()->HasRequestClient())
        return false;
    // A view that is not on its page yet cannot be answered: AfterCreate starts the chain then.
    m_chainSent = SendRequest(inte_sort::kFirstSequence, inte_sort::kFirstCode);
    m_chainRunning = m_chainSent;
    // True means the conditions for a chain were met, not that the request went out; m_chainSent
    // tells that.
    return true;
}

bool TInteSort::PeriodicRefresh()
{
    if (!isVisible())
        return false;  // a hidden view (another pane zoomed, the page not shown) is refreshed when due again
    // A chain that advanced since the last call is left to go on, and the mark is cleared. If no
    // answer has come by the next call, the chain counts as stalled and is started again.
    if (m_chainRunning && m_chainMoved) {
        m_chainMoved = false;
        return false;
    }
    return StartChain();
}

void TInteSort::AfterCreate()
{
    TChildView::AfterCreate();
    Relayout();
    // Relayout may already have started the chain. This covers the case where a layout before the
    // pane was on its page tried and failed to send.
    if (!m_chainSent)
        StartChain();
}

void TInteSort::FillCell(int cell, int sequence, std::vector<double>& values)
{
    InteSortChild* c = m_cells[size_t(cell)];
    c->ClearEntries();
    // The sort reorders keys and values together, so it works on a copy and m_keys stays in block
    // order for the next cell. The values must be in that same order on entry.
    std::vector<STKPTR> keys = m_keys;
    const int count = int(keys.size());
    // With 8 visible lines and 300 keys, 20 entries are kept. The same number is passed as the
    // bubble passes, enough to settle that many leading places without sorting the rest.
    const int take = std::min(std::max(m_layout.lines, kMinLines), count);
    SortStocksByValue(keys.data(), values.data(), count, take, inte_sort::kCells[cell].descending);
    for (int i = 0; i < take; ++i) {
        ISCI e{};
        e.key = keys[size_t(i)];
        if (const TMarketData* store = report::StoreOf(e.key.market); store && store->Names() &&
                                                                          int(e.key.index) < store->Count()) {
            const NAMETBL& rec = store->Names()[e.key.index];
            const std::string_view name = market::FieldText(rec.name, sizeof rec.name);
            // The entry starts zeroed and at most size minus one bytes are copied, so the name
            // stays terminated.
            std::memcpy(e.name, name.data(), std::min(name.size(), sizeof e.name - 1));
        }
        double last = 0, previous = 0;
        const bool hasLast = GetStockFieldValue(e.key, 6, last) != 0;
        const bool hasPrevious = GetStockFieldValue(e.key, 2, previous) != 0;
        // A last price of 0 counts as missing. The neutral flag set here also keeps the second
        // column from being coloured further down.
        if (!hasLast || !hasPrevious || last == 0) {
            e.first = 0;
            e.flags = inte_sort::kFirstMissing | inte_sort::kSecondNeutral;
        } else {
            e.first = last;
            e.flags = previous < last ? inte_sort::kFirstUp : previous == last ? inte_sort::kFirstFlat : 0;
        }
        double second = values[size_t(i)];
        // For result 1 the cell shows field 11 rather than the value it was ranked by, or 0 when
        // that field is unavailable.
        if (sequence == 1 && GetStockFieldValue(e.key, 11, second) == 0)
            second = 0;
        // Infinite, undefined or huge values are shown as 0; the order was settled before this, so
        // the line keeps its place.
        if (!std::isfinite(second) || std::fabs(second) >= 1e14)
            second = 0;
        e.second = second;
        if (!(e.flags & inte_sort::kSecondNeutral))
            e.flags |= inte_sort::SecondFlags(sequence, second);
        c->AddEntry(e);
    }
    c->update();
}

void TInteSort::ApplyResult(int sequence, const uint8_t* data, size_t length)
{
    if (sequence / kGenerationStep != m_generation)
        return;  // a result of an earlier chain
    const int s = sequence % kGenerationStep;
    // Leaving here does not mark the chain as moved, so PeriodicRefresh will restart it.
    if (s < 1 || s > 6 || !data)
        return;
    // ComputeValues and FillCell both work from m_keys, so it must not change between them.
    ReadKeys();  // the block's keys as they are now; the other cells keep their rankings
    StoreRankSource source;
    std::vector<double> descending, ascending;
    inte_sort::ComputeValues(s, data, length, m_keys.data(), int(m_keys.size()), source, descending, ascending);
    for (int cell = 0; cell < 9; ++cell) {
        if (inte_sort::kCells[cell].result != s)
            continue;
        std::vector<double>& values = inte_sort::kCells[cell].descending ? descending : ascending;
        // FillCell reorders what it gets. Cells sharing one result and direction each need the
        // values in block order.
        std::vector<double> copy = values;
        FillCell(cell, s, copy);
    }
    m_chainMoved = true;
    int next = 0, code = 0;
    // The chain stops running when no step follows or when sending fails; in both cases the next
    // periodic refresh of a visible view begins a new one.
    m_chainRunning = inte_sort::NextRequest(s, next, code) && SendRequest(next, code);
}

int TInteSort::Notify(int code, STKPTR stock, int param, const void* data)
{
    // Code 8 with param 1 is the refresh tick. For code 1, param is a block id: a different block
    // is taken over if it can be ranked and otherwise ignored, and neither case reaches the base
    // class.
    if (code == 8 && param == 1) {
        PeriodicRefresh();
        return 1;
    }
    if (code == 1 && param != int(m_attr.blockId)) {
        if (CanRank(param)) {
            TakeBlock(param);
            StartChain();
        }
        return 1;
    }
    TChildView::Notify(code, stock, param, data);
    return 1;
}

void TInteSort::ApplyColors()
{
    for (InteSortChild* cell : m_cells)
        cell->update();
    update();
}

LRESULT TInteSort::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kMsgSortData) {
        // The answer's bytes are read from the current message's payload, so they are used within
        // this call.
        const std::vector<uint8_t>* payload = CurrentMessagePayload();
        if (payload)
            ApplyResult(int(lParam), payload->data(), payload->size());
        return 0;
    }
    return TChildView::WindowProc(msg, wParam, lParam);
}

void TInteSort::Relayout()
{
    const int w = width(), h = height();
    // A width of 900 gives (300 - 4) / 13 = 22 pixels; the result stays within 15 to 25. Font
    // metrics are measured again only when this height changes.
    const int fontHeight = std::clamp((w / 3 - 4) / 13, 15, 25);
    if (fontHeight != m_lastFontHeight) {
        m_lastFontHeight = fontHeight;
        m_layout.font.setPixelSize(fontHeight);
        const QFontMetrics metrics(m_layout.font);
        m_layout.lineHeight = metrics.height() + 1;
        m_layout.valueLeft = metrics.horizontalAdvance(QStringLiteral("上证指数")) + 4;
    }
    const int lh = std::max(m_layout.lineHeight, 1);
    const int oldLines = m_layout.lines;
    // Each cell is a third of the height and gives one line to its title. With height 600 and line
    // height 24, (600 - 72) / 72 leaves 7 entry lines.
    m_layout.lines = std::max((h - 3 * lh) / (3 * lh), 0);
    for (int i = 0; i < 9; ++i)
        m_cells[size_t(i)]->setGeometry(w / 3 * (i % 3), h / 3 * (i / 3), w / 3, h / 3);
    InteSortChild* current = m_cells[size_t(m_currentCell)];
    if (current->Selected() >= m_layout.lines)
        current->SetSelected(std::max(m_layout.lines - 1, 0));
    const bool first = !m_laidOut;
    m_laidOut = true;
    // The first layout starts the chain. Later ones do so only when the line count changes to a
    // value above 20, where the entries kept may not suffice.
    if (first || (m_layout.lines > kMinLines && m_layout.lines != oldLines))
        StartChain();
}

void TInteSort::resizeEvent(QResizeEvent* event)
{
    TChildView::resizeEvent(event);
    // Sizes set before the view is first shown are passed over; AfterCreate does the first layout
    // if none has happened.
    if (isVisible() || m_laidOut)
        Relayout();
}

void TInteSort::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Integer thirds can leave up to two pixels free at the right and bottom edges, which this
    // fill covers.
    p.fillRect(rect(), Theme(views::kColorBackground));
}

void TInteSort::SelectCell(int cell, int line)
{
    const int old = m_currentCell;
    m_currentCell = std::clamp(cell, 0, 8);
    m_cells[size_t(m_currentCell)]->SetSelected(line < 0 ? -1 : std::clamp(line, 0, std::max(m_layout.lines - 1, 0)));
    // The former cell is repainted after the current cell has changed, so its frame disappears
    // while its selected line is kept.
    m_cells[size_t(old)]->update();
}

void TInteSort::OpenSelected()
{
    const InteSortChild* cell = m_cells[size_t(m_currentCell)];
    const int line = cell->Selected();
    if (line < 0 || line >= cell->Entries().Count())
        return;  // a click past the entries selects nothing to open
    PostOpenChart(cell->Entries()[line].key);
}

void TInteSort::MoveSelection(int vk)
{
    const int lines = std::max(m_layout.lines, 1);
    int cell = m_currentCell;
    int line = std::max(m_cells[size_t(cell)]->Selected(), 0);
    int col = cell % 3, row = cell / 3;
    switch (vk) {
    // Adding 2 modulo 3 steps back one column without going negative: column 0 goes to 2.
    case VK_LEFT: col = (col + 2) % 3; break;
    case VK_RIGHT: col = (col + 1) % 3; break;
    case VK_UP:
        if (--line < 0) {
            line = lines - 1;
            row = (row + 2) % 3;
        }
        break;
    case VK_DOWN:
        if (++line >= lines) {
            line = 0;
            row = (row + 1) % 3;
        }
        break;
    default: return;
    }
    SelectCell(row * 3 + col, line);
}

void TInteSort::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        PostToHost(kMsgGoBack);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: OpenSelected(); return;
    case Qt::Key_Left: MoveSelection(VK_LEFT); return;
    case Qt::Key_Right: MoveSelection(VK_RIGHT); return;
    case Qt::Key_Up: MoveSelection(VK_UP); return;
    case Qt::Key_Down: MoveSelection(VK_DOWN); return;
    default: TChildView::keyPressEvent(event);
    }
}

namespace views {

void RegisterRankingView()
{
    // The factory returns a raw pointer; the view is built with the host, record, layout, history
    // and node it is given.
    RegisterViewFactory(TInteSort::kKind, [](TMultiViewMain* host, const VIEW_ATTR_12* record,
                                             std::shared_ptr<MVCDATA_12> layout, std::shared_ptr<TViewHistory> history,
                                             SplitNode* node) -> TMultiViewChild* {
        return new TInteSort(host, record, std::move(layout), std::move(history), node);
    });
}

}  // namespace views
