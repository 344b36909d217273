#pragma once

#include <cstdint>
#include <vector>

#include <QFont>
#include <QStaticText>

#include "chart/chart_surface.h"
#include "chart/draw_view.h"
#include "trend/multi_trend.h"
#include "trend/tick_series.h"
#include "trend/today_minutes.h"
#include "trend/trend_dialogs.h"
#include "trend/trend_pens.h"
#include "trend/trend_text_cache.h"

class QPainter;
class QTimer;
class QWidget;

// The intraday chart of a page (view kind 4097): today's minute trend or the last 2 to 10 days
// side by side, the tick chart of the day's trades, the tick-detail list and the price-volume
// distribution, following the quotes through its data agents.
//
// Display bits (view flags): none the minute chart, 2 the tick-detail list, 4 the distribution,
// 8 the tick chart (kept under 2 and 4), 16 the tick chart once the view is created.
class TRendForm final : public TDrawView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TRendForm)

public:
    static constexpr uint32_t kShowDetail = 2;
    static constexpr uint32_t kShowDistribution = 4;
    static constexpr uint32_t kShowTick = 8;
    static constexpr uint32_t kTickAfterCreate = 16;
    static constexpr uint32_t kOptionTradesBottomUp = 1;
    static constexpr uint32_t kOptionInfoLeft = 4;
    static constexpr uint32_t kOptionNotCentred = 8;
    static constexpr uint32_t kOptionEnterCrosshair = 512;
    static constexpr uint32_t kOptionNoTickAverage = 1024;
    static constexpr uint32_t kReloadGuardMs = 2000;
    static constexpr uint32_t kPastDayTimeoutMs = 5000;
    static constexpr int kTitleHeight = 18;
    static constexpr int kTimeAxisHeight = 16;

    TRendForm(QWidget* owner, TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
              std::shared_ptr<TViewHistory> history, SplitNode* node);
    ~TRendForm() override;

    // View operations.
    int Notify(int code, STKPTR stock, int param, const void* data) override;
    void AfterCreate() override;
    void ApplyColors() override;
    void CollectOwnData(MVCDATA_12* data) override;
    void ToggleTickMode() override { N16Click(nullptr); }
    void StepKey(int virtualKey) override { FormKeyDown(virtualKey, 1); }
    void AddHistoryDay(uint32_t packedDate) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void RebuildData() override;
    int ReloadData() override;
    void ShowSubView(int code) override;
    void RepaintChartArea() override;

    // Switches between the minute chart (sender Minfm, or none while the tick chart shows) and
    // the tick chart.
    void N16Click(QAction* sender);
    // One pane (price only) or two (price and volume).
    void N7Click(int panes);
    // n days side by side (1..10).
    void HistoryRecall(int days);
    // "属性(&O)": the properties dialog of the main window, then ApplyProperties.
    void NPropertyClick();
    trend::ViewProperties Properties() const;
    void ApplyProperties(const trend::ViewProperties& properties);
    // "选择日期(&D)": the date picker, then AddHistoryDay with the date picked.
    void PickHistoryDay();
    // Keys (virtual-key codes) and their release.
    void FormKeyDown(int key, int shift);
    void FormKeyUp(int key);
    // Lays out and repaints the display in force; rebuild rebinds the tick series first.
    void Refresh(bool rebuild);

    // State as painted.
    uint32_t Display() const { return m_attr.viewFlags & 0x1F; }
    bool TickMode() const { return (m_attr.viewFlags & kShowTick) != 0; }
    const CMultiTrend& Trend() const { return m_trend; }
    CMultiTrend& Trend() { return m_trend; }
    const TTickSeries& Ticks() const { return m_ticks; }
    const CDistributePrice& Distribution() const { return m_distribution; }
    const QImage& BackBuffer() const { return m_surface.Image(); }
    uint32_t LoadPercent() const { return m_loadPercent; }
    bool CrosshairOn() const { return m_crosshair; }
    bool PagingByKey() const { return m_pagingByKey; }
    int32_t CrosshairX() const { return m_labelX; }
    int32_t CrosshairY() const { return m_labelY; }
    const QString& ReadOut() const { return m_readOut; }
    int BigOrderThreshold() const { return m_bigOrder; }
    // Trades the tick-detail list showed last.
    int DetailRowCount() const { return int(m_detailRows.size()); }
    void SetBigOrderThreshold(int volume);
    // The current trading day of the instrument's class (a weekday, time bits cleared).
    uint32_t CurrentTradingDay() const;
    // Past days still waiting for the server.
    int PendingDays() const;
    // Marks every past day whose request timed out as empty (the timer calls it).
    void ExpirePendingDays(uint32_t now);

    // Paint passes (public for the benchmarks).
    void PaintTrend();
    void PaintTick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Data.
    void ReadInstrument();
    void SubscribeAgents(int mode);
    void OnAgentData(WPARAM wParam, LPARAM agent);
    void LoadToday();
    void ReadTodayTrend(bool mayAsk);
    // The market clock (packed, to the minute), 0 without a store.
    uint32_t MarketMinute() const;
    void AskTodayTrend();
    int LoadHistoryDay(TTrendDay& day, bool mayAsk);
    void ReloadPastDays(bool mayAsk);
    void PrepareDay(TTrendDay& day) const;
    void SwitchInstrument(STKPTR key, int block);
    TrendRangeFacts RangeFacts() const;
    void SetLoadProgress(uint32_t percent);
    void BindTicks();
    // Layout and painting.
    void FormResize();
    void LayoutTrend();
    void PaintQuoteLine(int32_t x);
    void PaintDetailList();
    // A list page's caption: the page's name and the instrument's.
    void PaintListCaption(const char* caption, int32_t top);
    void PaintDistribution();
    void PaintCrosshair(QPainter& p);
    void PaintProgress();
    // The title row's text for n days (rebuilt only when the instrument, days or date change).
    const QString& TitleText(int days, uint32_t pastDate);
    // A text of the cache with its baseline at y in scheme colour n.
    void DrawText(QPainter& p, int font, int x, int y, const char* text, int colour);
    // The painter's font becomes font `font` of the text cache.
    void UseFont(QPainter& p, int font);
    void Present();
    // Input.
    void TrackMinute(int32_t x, int32_t y);
    void TrackTick(int32_t x, int32_t y);
    void MoveCursorKey(bool right);
    void AddOlderDay();
    void StepPastDayForward();
    void PageInstrument(bool next);

    COLORREF Colour(int n) const { return m_scheme[std::clamp(n, 1, 64) - 1]; }

    CMultiTrend m_trend;
    TTickSeries m_ticks;
    CDistributePrice m_distribution;
    TTodayMinutes m_today;
    // Today's minutes from the trend file: the part of the day before the first trade the agent holds.
    std::vector<market::TRENDREC> m_todayTrend;
    int m_todayTrendCount = 0;
    bool m_todayTrendRead = false;
    uint32_t m_todayTrendTriedAt = 0xFFFFFFFFu;  // market minute of the last read of the file
    int m_todayTrendLastTraded = -1;  // the last of those minutes with a trade; the file pads the rest
    bool m_todayTrendAsked = false;
    TChartSurface m_surface;
    COLORREF m_scheme[64] {};
    QFont m_axisFont, m_timeFont, m_titleFont, m_captionFont;
    // Fonts of the text cache.
    static constexpr int kAxisText = 0, kTimeText = 1, kTitleText = 2, kCaptionText = 3;
    TTrendTextCache m_texts;
    TTrendPens m_pens;
    int m_painterFont = -1;  // font of the paint pass in progress, -1 none yet
    int32_t m_leftMargin = 0, m_rightMargin = 0, m_timeLabelWidth = 0;
    // The title and what it was made of.
    QString m_title;
    QStaticText m_titleText;
    int32_t m_titleWidth = 0;
    uint32_t m_titleKey = 0xFFFFFFFFu, m_titleDate = 0;
    int m_titleDays = -1;
    TrendSessions m_sessions;
    uint32_t m_divisor = 1;
    int m_decimals = 2;
    int m_marketKind = 0;
    bool m_indexClass = false;
    bool m_created = false;
    int32_t m_chart[4] {};
    uint32_t m_loadPercent = 100;
    bool m_crosshair = false;
    bool m_keyMovedCursor = false;
    bool m_pagingByKey = false;
    bool m_pagedSincePress = false;
    bool m_dividerDrag = false;
    int32_t m_labelX = 0, m_labelY = 0;
    int32_t m_dividerY = 0;
    int m_tickCursor = -1;
    QString m_readOut;
    QTimer* m_pendingTimer = nullptr;
    int m_detailFirst = -1;         // first row of the tick-detail list, -1 the newest at the bottom
    int m_bigOrder = 0;             // trades below this volume are left out of the tick-detail list
    std::vector<int> m_detailRows;  // trades of the tick-detail list
};

namespace trend {
// Makes view kind 4097 of a page the intraday chart. Once, before the first page opens.
void RegisterTrendViews();
// The last reload's instrument and time (the 2000 ms guard is shared by all views).
void ResetReloadGuard();
}  // namespace trend
