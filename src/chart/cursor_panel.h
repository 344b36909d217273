#pragma once

#include <array>
#include <cstdint>

#include <QFrame>
#include <QString>

#include "formula/bar_record.h"
#include "platform/win_types.h"

class QLabel;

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
    std::array<QString, kCount> texts;
    std::array<int, kCount> colours {};  // scheme index: 18 falling, 19 unchanged, 20 rising, 32 volume

    // The bar at index (none: every value "------") against the close of the bar before it (its
    // settlement for day bars when set).
    static CursorPanelValues Of(const BarRecord* bars, int count, int index, uint8_t periodCode, int decimals,
                                double divisor, bool futures, const CursorLiveDay& live = {});
};

// The cursor column: a 60-pixel column at the value scale, shown while the crosshair is on, with the
// bar under the cursor.
class TCursorPanel final : public QFrame {
public:
    static constexpr int kWidth = 60;

    explicit TCursorPanel(QWidget* chart);
    void SetFutures(bool futures);
    // scheme: the chart's 64 colours.
    void Show(const CursorPanelValues& values, const COLORREF* scheme);
    const QLabel* Value(int i) const { return m_values[size_t(i)]; }

private:
    std::array<QLabel*, CursorPanelValues::kCount - 1> m_captions {};
    std::array<QLabel*, CursorPanelValues::kCount> m_values {};
    std::array<COLORREF, CursorPanelValues::kCount> m_colours {};
    COLORREF m_background = 0xFFFFFFFF;  // none yet
    COLORREF m_ink = 0xFFFFFFFF;
};
