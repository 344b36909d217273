#pragma once

#include <vector>

#include <QWidget>

#include "core/earray.h"
#include "market/stkptr.h"
#include "platform/win_types.h"

struct TBlock;

// The quote strip above the pages (DrawGrid1): one block's instruments in a grid of cells of "QuoteCol"
// columns, each cell the instrument's name, last price and change. A quote update marks its cell; the
// repaint is Qt's, merged per frame.
class TQuoteStrip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQuoteStrip)

public:
    static constexpr int kRowHeight = 20;
    static constexpr int kRows = 2;

    explicit TQuoteStrip(QWidget* parent = nullptr);
    ~TQuoteStrip() override;

    void SetColumns(int columns);  // at least 1
    int Columns() const { return m_columns; }
    void SetBackground(COLORREF colour);
    // The block's instruments (null: none).
    void Fill(const TBlock* block);
    // Columns x rows.
    int CellCount() const { return m_columns * kRows; }
    // The instruments of the visible cells (the subscription list's source).
    std::vector<STKMS> VisibleItems() const;
    // A quote of the instrument arrived: repaint its cell when it shows one.
    void UpdateCell(STKPTR stock);
    // The request id the strip waits for (-1 none).
    void SetWaitId(int id) { m_waitId = id; }
    int WaitId() const { return m_waitId; }
    void Layout();
    // "last  change" in the instrument's own decimals (prices in units of 1 / divisor).
    static QString PriceText(uint32_t last, uint32_t reference, uint32_t divisor);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect CellRect(int cell) const;

    int m_columns = 2;
    int m_waitId = -1;
    COLORREF m_background = 16777215;
    std::vector<STKPTR> m_items;
};
