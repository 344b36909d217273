/*
 * Carries an instrument between views as a short text made of market name and code. On the way
 * out, a press on a data row arms the drag and enough movement starts it. On the way in, an event
 * filter on the grid's viewport checks the text and posts it to the view's own window. The message
 * handler then resolves the text to a key, puts it into the current block and selects its row.
 */
#include <algorithm>
#include <cstring>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>

#include "controls/msg_draw_grid.h"
#include "market/block_group.h"
#include "market/market_data.h"
#include "platform/text.h"
#include "views/report.h"
#include "views/report_drop.h"
#include "views/report_fields.h"
#include "views/report_host.h"

namespace {

// The key of "market name" + "code": the program's market directory, else the stores' folders.
bool ResolveDropKey(const std::string& marketName, const std::string& code, blocks::StockKey& key)
{
    if (marketName.empty() || code.empty())
        return false;
    int market = -1;
    int index = -1;
    // Where a directory exists it is the only source; a name it does not know is not looked for
    // among the folders. Without one, the first store whose folder equals the name is taken.
    if (const blocks::IMarketDirectory* dir = blocks::MarketDirectory()) {
        market = dir->FindMarketByName(marketName);
        if (market >= 0)
            index = dir->FindInstrumentInMarketByCode(market, code);
    } else {
        for (int m = 0; m < market::kMaxMarkets && market < 0; ++m)
            if (const TMarketData* s = report::StoreOf(uint8_t(m)); s && s->Folder() == marketName)
                market = m;
        if (market >= 0)
            index = report::StoreOf(uint8_t(market))->FindCode(code);
    }
    // Numbers from either source are checked against the store before use. The index must also
    // stay below 0xFFFF, as the key holds it in 16 bits. key is written only on success.
    const TMarketData* store = market >= 0 && market < market::kMaxMarkets ? report::StoreOf(uint8_t(market)) : nullptr;
    if (!store || index < 0 || index >= store->Count() || index >= 0xFFFF)
        return false;
    key = blocks::StockKey{uint8_t(market), uint8_t(store->ClassOf(index)), uint16_t(index)};
    return true;
}

}  // namespace

std::string TReport::DragTextOf(STKPTR key)
{
    // An empty result means there is nothing to drag, and StartDrag then does nothing.
    if (key.IsNone())
        return {};
    const TMarketData* store = report::StoreOf(key.market);
    if (!store || int(key.index) >= store->Count())
        return {};
    const std::string_view code = report::CodeOf(key);
    if (code.empty())
        return {};
    const blocks::IMarketDirectory* dir = blocks::MarketDirectory();
    // The folder fills in when there is no directory or it has no name for the market.
    const std::string name = dir ? dir->MarketName(key.market) : store->Folder();
    return report_drop::DragText(name.empty() ? store->Folder() : name, code);
}

// ----- dragging out -----------------------------------------------------------------------------

void TReport::MarkDrag(int x, int y)
{
    int col = -1;
    int row = -1;
    // Only data rows arm a drag; the title row and the blank row of an empty table do not.
    m_dragMark = m_grid->MouseToCell(x, y, col, row) && row >= 1 && row - 1 < m_rows.Count();
    m_dragOrigin = QPoint(x, y);
}

void TReport::MaybeStartDrag(Qt::MouseButtons buttons, int x, int y)
{
    if (!m_dragMark)
        return;
    if (!(buttons & Qt::LeftButton)) {
        m_dragMark = false;
        return;
    }
    // Below the system's drag distance the mark stays set, so a later move of the same press can
    // still start the drag.
    if ((QPoint(x, y) - m_dragOrigin).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the drag starts, because exec runs its own event loop and a further move
    // could otherwise start a second one.
    m_dragMark = false;
    StartDrag();
}

void TReport::StartDrag()
{
    // Takes the view's selected instrument, not the row under m_dragOrigin, so the press must
    // already have selected its row.
    const std::string text = DragTextOf(m_attr.Key());
    if (text.empty())
        return;
    auto* drag = new QDrag(m_grid);
    drag->setMimeData(report_drop::MakeMimeData(text));
    // The text under the pointer while it moves.
    const QString label = GbkToQString(text);
    const QFontMetrics fm(m_dataFont);
    QPixmap picture(fm.horizontalAdvance(label) + 12, fm.height() + 6);
    picture.fill(m_colors[64]);
    {
        // The inner scope ends the painter before the pixmap is handed to the drag.
        QPainter p(&picture);
        p.setPen(m_colors[20]);
        p.drawRect(picture.rect().adjusted(0, 0, -1, -1));
        p.setFont(m_dataFont);
        p.drawText(picture.rect(), Qt::AlignCenter, label);
    }
    drag->setPixmap(picture);
    // A negative x puts the picture 10 pixels to the right of the pointer, centred on it
    // vertically, so the drop target stays visible.
    drag->setHotSpot(QPoint(-10, picture.height() / 2));
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

// ----- dropping in ------------------------------------------------------------------------------

void TReport::InstallDropTarget()
{
    // Drag events arrive at the viewport, not at the grid itself, so both settings are made there.
    m_grid->viewport()->setAcceptDrops(true);
    m_grid->viewport()->installEventFilter(this);
}

bool TReport::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_grid || watched != m_grid->viewport())
        return TChildView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both. Returning true
        // keeps the viewport from handling the event as well.
        auto* e = static_cast<QDragMoveEvent*>(event);
        std::string text;
        if (report_drop::ReadMimeData(e->mimeData(), text)) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        return true;
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        std::string text;
        if (!report_drop::ReadMimeData(e->mimeData(), text)) {
            e->ignore();
            return true;
        }
        // The text travels inside the posted message; nothing is written to a shared folder.
        const QPoint screen = m_grid->viewport()->mapToGlobal(e->position().toPoint());
        // Posting lets the drop event finish before the block changes. The text is copied because
        // the mime data need not outlive the event, and the point is in screen coordinates, to be
        // mapped back when the message is handled.
        PostMessage(Handle(), kMsgDropText, 0, report::PackDropPoint(screen), std::vector<uint8_t>(text.begin(), text.end()));
        e->setDropAction(Qt::CopyAction);
        e->accept();
        return true;
    }
    default:
        return TChildView::eventFilter(watched, event);
    }
}

namespace report {

LPARAM PackDropPoint(QPoint p)
{
    // x goes in the low 16 bits and y in the high 16, both signed, since screens left of or above
    // the main one have negative coordinates. (-5, 10) packs to 0x000AFFFB, and UnpackDropPoint's
    // int16_t casts restore the -5.
    return LPARAM(uint32_t(uint16_t(int16_t(p.x()))) | uint32_t(uint16_t(int16_t(p.y()))) << 16);
}

QPoint UnpackDropPoint(LPARAM l)
{
    return QPoint(int16_t(uint16_t(uint32_t(l) & 0xFFFF)), int16_t(uint16_t(uint32_t(l) >> 16)));
}

}  // namespace report

int TReport::DropMessage(LPARAM lParam)
{
    // The payload is the dragged text: at most 63 bytes and a NUL.
    const std::vector<uint8_t>* payload = CurrentMessagePayload();
    if (!payload || payload->empty() || payload->size() > report_drop::kMaxDragBytes + 1)
        return -1;
    const char* bytes = reinterpret_cast<const char*>(payload->data());
    // Stops at the first NUL, or takes the whole payload if there is none. A payload of
    // kMaxDragBytes + 1 without a NUL passes the test above but fails the size check in
    // DropInstrument.
    const size_t length = size_t(std::find(bytes, bytes + payload->size(), '\0') - bytes);
    return DropInstrument(std::string_view(bytes, length), report::UnpackDropPoint(lParam));
}

int TReport::DropInstrument(std::string_view dragTextGbk, QPoint screenPoint)
{
    std::string marketName;
    std::string code;
    blocks::StockKey key;
    if (dragTextGbk.size() > report_drop::kMaxDragBytes ||
        !report_drop::SplitDragText(dragTextGbk, marketName, code) || !ResolveDropKey(marketName, code, key))
        return -1;
    TBlockGroup* blocks = BlockGroup();
    TBlock* block = CurBlock();
    if (!blocks || !block)
        return -1;

    // The entry under the point: the block position of the row shown there (in the natural
    // order this is the grid row less the title row); -1 outside the rows.
    int dropEntry = -1;
    const QPoint client = m_grid->viewport()->mapFromGlobal(screenPoint);
    int col = -1;
    int row = -1;
    if (m_grid->viewport()->rect().contains(client) && m_grid->MouseToCell(client.x(), client.y(), col, row) &&
        row >= m_grid->FixedRows()) {
        // The row's sequence gives its place in the block even when the table is sorted: if the
        // top row holds entry 7, dropping on it targets entry 7, not 0.
        const int r = row - m_grid->FixedRows();
        if (r < m_rows.Count() && r < int(block->items.size()))
            dropEntry = std::min<int>(m_rows.Row(r).sequence, int(block->items.size()) - 1);
    }

    const report_drop::DropResult result = report_drop::DropIntoBlock(*blocks, *block, key, dropEntry);
    if (result.result != 0)
        return -1;
    const STKPTR stock(key.market, int(key.index));
    const int blockId = block->id;
    // With no change, the drop still succeeds and goes on to select the instrument's row.
    if (result.changed) {
        m_rows.Load(*block);  // entries in their new order, flash state cleared
        m_grid->SetRowCount(std::max(2, m_rows.Count() + 1));
        m_resetPosition = 0;
        m_attr.SetKey(stock);
        // Every table showing the block reloads it (this one included).
        report::ReportHost()->NotifyAllViews(kNotifyBlockChanged, STKPTR::None(), blockId, nullptr);
    }
    // Looked up by key, as the row need not be at the entry's position. The entry number is used
    // only if the key has no row.
    int shown = m_rows.Find(key.market, key.index);
    if (shown < 0)
        shown = result.entry;
    // Saved and restored so that selecting the row does not scroll the columns sideways.
    const int leftCol = m_grid->LeftCol();
    SelectGridRow(shown + 1);
    m_grid->SetLeftCol(leftCol);
    const int gridRow = m_grid->Row();
    // The table scrolls only if the row lies outside the full rows on show, and then centres it.
    if (gridRow < m_grid->TopRow() || gridRow >= m_grid->TopRow() + VisibleCapacity())
        m_grid->SetTopRow(CentredTop(gridRow));
    m_grid->InvalidateGrid();
    UpdateScrollBars();
    TakeCurrentRowInstrument(true);
    return 0;
}
