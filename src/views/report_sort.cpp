/*
 * Keeps a quote table's rows ordered and current. Orders the table can compute are applied at
 * once; others are requested from the server and finished when the reply arrives as a window
 * message. m_requestSeq joins the two halves: it is raised when the column, the block or the data
 * must be fetched anew, goes out with the request, and a sort reply with another number is
 * dropped. Row i of m_rows is shown in grid row i + 1, so code that moves between the two must add
 * or take off 1.
 */
#include "views/report.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QCloseEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>

#include "controls/msg_draw_grid.h"
#include "core/util_data.h"
#include "market/block_group.h"
#include "market/market_data.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "views/adj_title.h"
#include "views/hide_code.h"
#include "views/multi_view_main.h"
#include "views/mv_cmd_box.h"
#include "views/report_fields.h"
#include "views/report_host.h"
#include "views/table_def.h"
#include "views/view_colors.h"

// ----- sorting ----------------------------------------------------------------------------------

void TReport::RefreshRows(bool notifyOrderPanel)
{
    // Modes 0 (place in the block), 1 and 9 (instrument order) are sorted here and shown within
    // this call, without a server.
    const int s = int(m_attr.displayMode);
    if (s == 0 || s == 1 || s == 9) {
        if (s == 0)
            m_rows.SortBySequence(m_descending != 0);
        else
            m_rows.SortByCode(report::CodeOf);
        bool reset = m_resetPosition != 0;
        // In modes 1 and 9 the wish to reset survives while there are no tabs, so a later refresh
        // can still carry it out; mode 0 uses it up at once.
        if (reset && (s == 0 || m_tabCount > 0))
            m_resetPosition = 0;
        PositionOnSelected(s == 0, reset);
        TakeCurrentRowInstrument(notifyOrderPanel);
        m_grid->InvalidateGrid();
        return;
    }
    if (report::IsUnsortedColumn(s))
        return;
    // The rows keep their present order, and nothing is repainted, until ApplySortReply takes the
    // answer.
    RequestServerSort(s);
}

// Sends the present m_requestSeq without raising it, so callers must raise it first when older
// replies are to be refused. Blocks of kind below 3 are named by id alone; other kinds also send
// the keys of their members.
void TReport::RequestServerSort(int s)
{
    IReportHost* host = report::ReportHost();
    if (!host->HasRequestClient() || !CurBlock() || CurBlock()->items.empty())
        return;
    if (CurBlock()->kind < 3) {
        host->RequestSort(m_requestSeq, s, CurBlock()->id, nullptr, 0, PaneId(), 0);
        return;
    }
    STKMS keys[report::kMaxRequestKeys];
    // The key array holds 256 entries: a block of 300 members sends its first 256.
    const int n = std::min<int>(int(CurBlock()->items.size()), report::kMaxRequestKeys);
    for (int i = 0; i < n; ++i)
        keys[i] = STKMS{CurBlock()->items[size_t(i)].market, CurBlock()->items[size_t(i)].index};
    host->RequestSort(m_requestSeq, s, CurBlock()->id, keys, n, PaneId(), 0);
}

// Rebuilds the rows from the block, fills and sorts them from the reply, then takes out hidden
// codes. Only after that is the row count final, so the grid is resized next and the selected
// instrument is looked up last.
void TReport::ApplySortReply(int sequence, const uint8_t* data, size_t length)
{
    if (sequence != m_requestSeq || !CurBlock())
        return;  // a reply to an older request
    // The reply does not say which column it is for; the present displayMode decides how its bytes
    // are read. A change of column must therefore raise m_requestSeq, or old bytes would be read
    // in the wrong format.
    const int s = int(m_attr.displayMode);
    if (report::IsLocalSort(s) || report::IsUnsortedColumn(s))
        return;
    // Load brings back rows that an earlier pass removed as hidden, and it clears the flash state,
    // so running flashes end here.
    m_rows.Load(*CurBlock());
    report::SortDataContext ctx;
    ctx.descending = m_descending != 0;
    ctx.exists = [](uint8_t m, uint16_t i) {
        const TMarketData* st = report::StoreOf(m);
        return st && i < st->Count();
    };
    ctx.divisor = [](uint8_t m, uint16_t i) { return report::DivisorOf(STKPTR(m, int(i))); };
    ctx.minutes = [](uint8_t m, uint16_t i, double& k, double& mm) {
        const TMarketData* st = report::StoreOf(m);
        if (!st || i >= st->Count())
            return false;
        const int cls = st->ClassOf(i);
        k = st->CurrentSlot(cls);
        mm = st->TradingMinutes(cls);
        return true;
    };
    ctx.marketChange = [](uint8_t m, double& change) {
        TMarketData* st = report::StoreOf(m);
        if (!st || !st->Real() || st->Count() <= 0)
            return false;
        // The first record stands for the whole market. With reference 2000 and last 2050 the
        // change is 2.5; a last price of 0 gives 0, where the formula alone would give -100.
        const REALREC& q = st->Real()[0];
        if (q.reference == 0)
            return false;
        change = q.last ? (double(q.last) - q.reference) * 100.0 / q.reference : 0.0;
        return true;
    };
    ctx.quickChange = [](uint8_t m, uint16_t i, double v) { report::SetQuickChange(m, i, v); };
    report::ApplySortData(s, data, length, m_rows, ctx);
    if (CurBlock()->kind < 3) {
        // The list of hidden codes is kept under the block's name, not its id.
        const std::string list = hide_code::Read(hide_code::DefaultFile(),
                                                 market::FieldText(CurBlock()->name, sizeof CurBlock()->name));
        m_rows.RemoveHidden(list, report::CodeOf);
    }
    // Grid row 0 holds no instrument, hence the + 1; the minimum of 2 keeps grid row 1 in being
    // when the table is empty.
    m_grid->SetRowCount(std::max(2, m_rows.Count() + 1));
    const bool reset = m_resetPosition != 0;
    // Used up by one reply, so that the periodic refresh keeps the reader's place.
    m_resetPosition = 0;
    PositionOnSelected(false, reset);
    TakeCurrentRowInstrument(true);
    m_grid->InvalidateGrid();
    // After sorting, other instruments may be on screen, so the push list has to be made again.
    PostPushListRebuild();
    m_grid->setFocus();
}

// Stores new quick-change values without reordering the rows. With a = 10.5 and b = 10 the stored
// value is 5. A rest shorter than 11 bytes is ignored, and a bad record is skipped without ending
// the loop.
void TReport::ApplyQuickChangeReply(const uint8_t* data, size_t length)
{
    // 11-byte records: key (market u8, index u16), a f32, b f32; value (a - b) x 100 / b.
    constexpr size_t kRecord = 11;
    if (!data)
        return;
    for (size_t at = 0; at + kRecord <= length; at += kRecord) {
        const uint8_t* p = data + at;
        const uint8_t m = p[0];
        // The low byte comes first: bytes 0x34 0x12 give index 0x1234.
        const uint16_t i = uint16_t(p[1] | p[2] << 8);
        const TMarketData* st = report::StoreOf(m);
        if (!st || i >= st->Count())
            continue;  // every key from the server is checked first
        // Offsets 3 and 7 need not be aligned for a float, so the bytes are copied. The order of
        // the tests below matters: NaN, infinity and sizes from 9e18 up are refused before the
        // cast to int64_t, which is undefined for values out of its range.
        float a = 0;
        float b = 0;
        std::memcpy(&a, p + 3, 4);
        std::memcpy(&b, p + 7, 4);
        // a = 0: no trade yet, so no change to show.
        if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(b) >= 9e18f || int64_t(b) == 0 || a == 0)
            continue;
        report::SetQuickChange(m, i, (double(a) - b) * 100.0 / b);
    }
    RepaintQuickChangeColumn();
}

LRESULT TReport::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    // lParam tells the replies apart: 0 belongs to QuickChangeRefresh, which requests with
    // sequence 0, and other values are the sequence of a sort request.
    case kMsgSortData: {
        // The records travel in the message; nothing is read from or left in a shared folder.
        const std::vector<uint8_t>* payload = CurrentMessagePayload();
        if (payload && lParam == 0)
            ApplyQuickChangeReply(payload->data(), payload->size());  // the refresh of column 21
        else if (payload)
            ApplySortReply(int(lParam), payload->data(), payload->size());
        return 0;
    }
    // A newly chosen column starts at the top, largest first. The sequence goes up before
    // RefreshRows, so the new request carries the new number and replies for the former column are
    // refused.
    case kMsgSortBy:
        m_resetPosition = 1;
        m_descending = 1;
        m_attr.displayMode = uint32_t(wParam);
        ++m_requestSeq;
        RefreshRows(true);
        return 0;
    case kMsgDropText:
        Activate();
        return DropMessage(lParam);
    default:
        return TMultiViewChild::WindowProc(msg, wParam, lParam);
    }
}

// ----- notifications ----------------------------------------------------------------------------

bool TReport::OtherPaneZoomed() const
{
    const TMultiViewMain* host = Host();
    return host && host->ZoomedPane() && host->ZoomedPane() != this;
}

// Returns 1 for every code, including those it does not handle.
int TReport::Notify(int code, STKPTR stock, int param, const void* data)
{
    switch (code) {
    case kNotifyQuote: {
        // data: the update's u32 of change bits (null: none).
        const uint32_t bits = data ? *static_cast<const uint32_t*>(data) : 0;
        // The row is stamped with the present flash clock, from which FlashTick later works out
        // the end of the flash. -1 means the instrument is not in this table, and nothing is
        // repainted.
        const int row = m_rows.MarkChanged(stock.market, stock.index, bits, m_flashClock);
        if (row >= 0)
            m_grid->InvalidateRow(row + 1);
        return 1;
    }
    case kNotifyShowBlock: {
        // Block ids are compared by their low 16 bits because tabs keep them as signed 16-bit
        // numbers: 0xFFFE matches a stored -2.
        const int id = param & 0xFFFF;
        int tab = -1;
        for (int i = 0; i < m_tabCount && tab < 0; ++i)
            if (uint16_t(m_tabBlockIds[i]) == uint16_t(id))
                tab = i;
        if (tab >= 0) {
            SelectTab(tab, false);
        } else if (m_tabCount < report::kMaxTabs) {
            TBlockGroup* blocks = BlockGroup();
            const int added = AddTab(id, blocks ? blocks->FindBlockById(id) : nullptr);
            SelectTab(added, false);
        } else {
            MessageBox(0, "最多只能同时显示 64 个板块。要添加板块，请先移除一些不使用的板块。  ", "提示",
                       MB_ICONINFORMATION);
            // With the tabs full, the shown tab, its sort column and the sequence stay as they
            // were.
            return 1;
        }
        // data: the sort column code as a u32 (null: the natural order).
        m_attr.displayMode = data ? *static_cast<const uint32_t*>(data) : 0;
        // The natural order runs up the codes; a sort column starts largest first.
        m_descending = m_attr.displayMode == 0 ? 0 : 1;
        // Raised once tab and column are settled, so a reply to an earlier request cannot be
        // applied to the new block.
        ++m_requestSeq;
        RefreshRows(true);
        return 1;
    }
    case kNotifyTimer:
        // Turns the page. With 50 grid rows and a page of 20 the cursor goes from 1 to 21, 41 and
        // 49, the last row, and then back to 1.
        if (param == 0) {
            if (m_grid->Row() < m_grid->RowCount() - 1) {
                const int page = VisibleCapacity();
                m_grid->SetTopRow(m_grid->TopRow() + page);
                m_grid->SetRow(std::min(m_grid->Row() + page, m_grid->RowCount() - 1));
            } else {
                m_grid->SetTopRow(1);
                m_grid->SetRow(1);
                PostPushListRebuild();
            }
        } else if (param == 1) {
            // Asks again for a server sort to get fresh values; local orders need no such request.
            // The position is not reset.
            const int s = int(m_attr.displayMode);
            if (!OtherPaneZoomed() && !report::IsLocalSort(s) && report::ReportHost()->HasRequestClient()) {
                ++m_requestSeq;
                RefreshRows(true);
            }
        } else if (param == 2) {
            QuickChangeRefresh();
        }
        return 1;
    case kNotifyBlockChanged: {
        // One block may be open in several tabs, so the loop does not stop at the first match. An
        // id without a block changes nothing, and only a change to the block on show reaches
        // TabsChange.
        TBlockGroup* blocks = BlockGroup();
        const TBlock* b = blocks ? blocks->FindBlockById(param) : nullptr;
        for (int i = 0; i < m_tabCount; ++i)
            if (m_tabBlockIds[i] == int16_t(param) && b)
                m_tabs->setTabText(i, report::TabTitle(b));
        if (b && CurBlock() == b)
            TabsChange(false, m_currentTab);
        return 1;
    }
    case kNotifyFontStep: {
        // The font step stays within 0 to 10; at either end nothing is rebuilt.
        const int old = m_attr.word332;
        if (param > 0)
            m_attr.word332 = std::min(old + 1, 10);
        else if (param < 0)
            m_attr.word332 = std::max(old - 1, 0);
        if (m_attr.word332 != old) {
            // Held across the rebuild of fonts and columns, so that a font step leaves the sort
            // column as it was.
            const uint32_t sort = m_attr.displayMode;
            CreateFonts();
            LayoutColumns();
            m_attr.displayMode = sort;
            UpdateScrollBars();
        }
        return 1;
    }
    default:
        return 1;
    }
}

// Asks for column 21 of the rows on screen only. It is left out when the table is sorted by column
// 21, since the sort request then covers that column.
void TReport::QuickChangeRefresh()
{
    IReportHost* host = report::ReportHost();
    if (m_tabCount == 0 || !host->HasRequestClient() || !HasColumn(21) || m_attr.displayMode == 21 ||
        OtherPaneZoomed())
        return;
    EArray<STKMS> keys(report::kMaxRequestKeys);
    // From grid row to row index: with top row 5 and a capacity of 20, rows 4 to 23 are asked for.
    const int top = m_grid->TopRow() - 1;
    report::CollectRowKeys(m_rows, top, top + VisibleCapacity() - 1, &keys, [host](const REPORT_ROW& r) {
        const TMarketData* s = report::StoreOf(r.market);
        return s && host->HasMarketRight(r.market, s->ClassOf(r.index));
    });
    if (keys.Count() > 0)
        host->RequestSort(0, 21, CurBlock() ? CurBlock()->id : 0, keys.Items(), keys.Count(), PaneId(), 1);
}

void TReport::PostPushListRebuild()
{
    // Posted, not sent: the main window handles it after the present message, when rows and
    // position are settled.
    if (Host() && Host()->MainWindow())
        PostMessage(Host()->MainWindow(), kMsgRebuildPushList, 0, 0);
}

// Moves the clock on and ends flashes that have run out. The clock's wrap is allowed for: a stamp
// of 64990 is still on at clock 5 (15 ticks) and off at clock 6 (16 ticks).
void TReport::FlashTick()
{
    m_flashClock = report::NextFlashClock(m_flashClock);
    // The range takes one row more on either side of the page. With top row 5 and capacity 20 it
    // is 3 to 24. In an empty table last is -1 and the loop does not run. Rows further off keep
    // their bits until a tick finds them in range.
    const int first = std::max(0, m_grid->TopRow() - 2);
    const int last = std::min(m_rows.Count() - 1, m_grid->TopRow() + VisibleCapacity() - 1);
    REPORT_ROW* rows = m_rows.Rows();
    for (int i = first; i <= last; ++i) {
        if (rows[i].changeBits && !report::FlashOn(m_flashClock, rows[i].flashStamp)) {
            rows[i].changeBits = 0;
            m_grid->InvalidateRow(i + 1);
        }
    }
}

// ----- instruments on screen --------------------------------------------------------------------

void TReport::CollectVisibleStocks(EArray<STKMS>* list)
{
    // Keys are added to what the list already holds. Nothing is added while another pane is
    // zoomed.
    if (!list || OtherPaneZoomed())
        return;
    IReportHost* host = report::ReportHost();
    const int top = m_grid->TopRow() - 1;
    report::CollectRowKeys(m_rows, top, top + VisibleCapacity(), list, [host](const REPORT_ROW& r) {
        const TMarketData* s = report::StoreOf(r.market);
        return s && host->HasMarketRight(r.market, s->ClassOf(r.index));
    });
}

void TReport::CollectVisibleRows(EArray<STKMS>* list)
{
    const TMultiViewMain* h = Host();
    // Stricter than CollectVisibleStocks: if the host has an active pane, it must be this one, and
    // below only rows still without a snapshot are admitted.
    if (!list || (h && h->ActivePane() && h->ActivePane() != this))
        return;
    IReportHost* host = report::ReportHost();
    const int top = m_grid->TopRow() - 1;
    report::CollectRowKeys(m_rows, top, top + VisibleCapacity(), list, [host](const REPORT_ROW& r) {
        const TMarketData* s = report::StoreOf(r.market);
        return s && !report::HasSnapshot(r.market, r.index) && host->HasMarketRight(r.market, s->ClassOf(r.index));
    });
}

