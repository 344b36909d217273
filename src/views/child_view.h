#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QFont>
#include <QString>

#include "market/stkptr.h"
#include "platform/win_types.h"
#include "views/multi_view_child.h"

class QPainter;
class QRect;
class QWidget;
class TBlockGroup;
class TMarketData;
namespace market {
struct NAMETBL;
struct REALREC;
}  // namespace market

// A row of instrument lists and quote tables (12 bytes): the key, a 16-bit word (the place in
// the block), and six bytes the owner uses.
#pragma pack(push, 1)
struct TStockRow {
    uint8_t market;
    uint8_t cls;
    uint16_t index;
    uint16_t word;
    uint16_t word2;
    uint32_t extra;
};
#pragma pack(pop)
static_assert(sizeof(TStockRow) == 12);

// To the main window, wParam 0: payload the chart's VIEW_ATTR_12.
constexpr UINT kMsgOpenChart = 2026;

// The base of every data view: a pane with the operations all views share — the three view
// fonts, the field reader for sorts and rankings, row sorts, block stepping, the rise/fall
// colour rule, text in cells and the choose-a-block dialog. It has no pop-up menu of its own.
class TChildView : public TMultiViewChild {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TChildView)

public:
    // Alignment of DrawCellText / DrawPairText.
    static constexpr int kAlignCentre = 0;
    static constexpr int kAlignLeft = 1;  // vertical: top
    static constexpr int kAlignRight = 2; // vertical: bottom

    // record null: the attributes stay those of an empty pane (kind 0).
    TChildView(TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
               std::shared_ptr<TViewHistory> history, SplitNode* node);
    ~TChildView() override;

    int Notify(int code, STKPTR stock, int param, const void* data) override;
    void UpdateMenuHotkeys() override;

    bool ViewFlag() const { return m_viewFlag; }

    // The three shared view fonts (0..2); rebuilt from their table.
    static const QFont& ViewFont(int i);
    static void RebuildViewFonts();

    // A numeric field of an instrument by field code; 1 when a value was produced, 0 otherwise.
    // Prices are divided by the instrument's price unit. Code 31 puts the raw 32-bit quote time
    // into the first 4 bytes of the value.
    static int GetStockFieldValue(STKPTR key, int code, double& value);
    // The same for an instrument already looked up: record is report::RealOf(store, key.index)
    // (not null), name its name-table entry or null when the store has no name table.
    static int StockFieldValueOf(const TMarketData* store, const market::REALREC* record,
                                 const market::NAMETBL* name, STKPTR key, int code, double& value);

    // Row sorts. By the row's 16-bit word; by instrument order (market, then code text); rows
    // with a parallel array of values (shell sort with halving gaps, then a two-way bubble pass).
    static void SortRowsByWord(TStockRow* rows, int count, bool descending);
    static void SortRowsByStock(TStockRow* rows, int count);
    static void SortRowsByValue(TStockRow* rows, double* values, int count, bool descending);
    // `passes` bubble passes moving the larger (descending) or smaller value up; keys move with
    // their values.
    static void SortStocksByValue(STKPTR* keys, double* values, int count, int passes, bool descending);

    // The instrument after (before) key in the block, wrapping; key itself when the block is
    // unknown, empty or does not hold it.
    static STKPTR NextStockInBlock(int blockId, STKPTR key);
    static STKPTR PrevStockInBlock(int blockId, STKPTR key);

    // Flat colour when the reference is 0 or equal, fall colour below it, rise colour above.
    static COLORREF GetRiseFallColor(double reference, double value);

    // The text in a cell with a 3-pixel margin, aligned (h: 0 centre, 1 left, 2 right; v: 0
    // centre, 1 top, 2 bottom); "***" at (left + 2, top + 2) when text + 6 does not fit both ways.
    static void DrawCellText(QPainter& p, const QRect& r, const QString& text, int hAlign, int vAlign);
    // text1, " / " in the separator colour, text2; "***" when they do not fit with 6 pixels.
    static void DrawPairText(QPainter& p, const QRect& r, COLORREF c1, COLORREF c2, const QString& text1,
                             const QString& text2, int hAlign, int vAlign);

    // The block chooser: asks for a block ("选择板块"), then adds the instrument to it.
    static void ChooseBlockDialog(QWidget* owner, STKPTR key);
    // What the chooser does with its answer: appends the instrument to the block when the block
    // does not hold it yet and holds fewer than 7168, saves the blocks and tells the views
    // (code 10). False when nothing was added.
    static bool AddStockToBlock(TBlockGroup* blocks, int blockId, STKPTR key, TMultiViewMain* host);

protected:
    // Asks the main window for the default chart (trend or K-line) of key in this view's block.
    void PostOpenChart(STKPTR key);

private:
    bool m_viewFlag = false;
};

namespace views {
// The main window's NotifyAllViews; the block chooser reaches every view through it.
using NotifyAllViewsFn = std::function<void(int code, STKPTR stock, int param)>;
void SetNotifyAllViews(NotifyAllViewsFn fn);
}  // namespace views
