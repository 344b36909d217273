#pragma once

#include <array>
#include <cstdint>

#include <QString>
#include <QWidget>

#include "chart/chart_surface.h"
#include "formula/bar_record.h"
#include "platform/win_types.h"

// The live quote of the instrument's last trading day (the market's date moved back over a
// weekend): a day bar of that day is read against it.
struct CursorLiveDay {
    uint32_t marketTime = 0;  // packed; 0 none
    uint32_t reference = 0;   // previous close
    uint32_t last = 0;        // 0 no trade yet

    // The market's date moved back over Saturdays and Sundays (time of day cleared).
    uint32_t LastTradingDay() const;
};

// What the cursor column shows for one bar: the date, change, change %, close, open, high, low,
// volume and amount (open interest for futures), each with the scheme colour number it is written in.
struct CursorPanelValues {
    static constexpr int kCount = 9;
    static constexpr int kMaxText = 31;
    std::array<std::array<char, kMaxText + 1>, kCount> texts {};  // UTF-8, NUL-terminated
    std::array<int, kCount> colours {};  // scheme index: 18 falling, 19 unchanged, 20 rising, 32 volume

    QString Text(int i) const { return QString::fromUtf8(texts[size_t(i)].data()); }

    // The bar at index (none: every value "------") against the close of the bar before it (its
    // settlement for day bars when set).
    static CursorPanelValues Of(const BarRecord* bars, int count, int index, uint8_t periodCode, int decimals,
                                double divisor, bool futures, const CursorLiveDay& live = {});
};

// The cursor column: a 60-pixel column at the value scale, shown while the crosshair is on, with the
// bar under the cursor. It letters its captions and values into a buffer of its own (numbers as
// glyph runs, the captions laid out once) and presents that, so that a move of the crosshair
// allocates nothing.
class TCursorPanel final : public QWidget {
public:
    static constexpr int kWidth = 60;
    static constexpr int kRow = 14;

    explicit TCursorPanel(QWidget* chart);
    void SetFutures(bool futures);
    // scheme: the chart's 64 colours.
    void Show(const CursorPanelValues& values, const COLORREF* scheme);
    // The value shown in row i (0 the date).
    QString Value(int i) const { return m_shown.Text(i); }
    const QImage& Picture() const { return m_surface.Image(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Letter(const COLORREF* scheme);

    TChartSurface m_surface;
    CursorPanelValues m_shown;
    std::array<COLORREF, CursorPanelValues::kCount> m_colours {};
    COLORREF m_background = 0xFFFFFFFF;  // none yet
    COLORREF m_ink = 0xFFFFFFFF;
    bool m_futures = false;
    bool m_lettered = false;
};
