#pragma once

#include <array>
#include <memory>
#include <vector>

#include "chart/chart_geometry.h"
#include "chart/chart_surface.h"
#include "chart/draw_view.h"
#include "chart/ex_rights.h"
#include "formula/bar_record.h"
#include "formula/formula_market.h"
#include "formula/index_scale.h"

class CVmIndex;
class QWidget;

// The K-line chart of a page (view kind 4098): the bars of one instrument in one of fourteen
// periods, optionally ex-rights adjusted, in one to six panes of formula indicators (the main
// pane "K" with "MA", then VOL, MACD ...), painted into a back buffer and following the quotes
// through its data agent.
class TTechForm final : public TDrawView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TTechForm)

public:
    static constexpr int kMaxZoomLevel = chartgeo::kMaxZoomLevel;
    static constexpr uint32_t kMaxBars = 15000;
    static constexpr int kNoExRights = 0;
    static constexpr int kForwardExRights = 1;
    static constexpr int kBackwardExRights = 2;

    TTechForm(QWidget* owner, TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
              std::shared_ptr<TViewHistory> history, SplitNode* node);
    ~TTechForm() override;

    // View operations.
    int Notify(int code, STKPTR stock, int param, const void* data) override;
    void AfterCreate() override;
    void ApplyColors() override;
    void CollectVisibleStocks(EArray<STKMS>* list) override;
    void CollectOwnData(MVCDATA_12* data) override;
    void StepKey(int virtualKey) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void RebuildData() override;
    int ReloadData() override;
    void RecalcAndRedraw() override;
    void RepaintChartArea() override;

    // Keys of the chart (virtual-key codes): Left / Right scroll one bar, Up / Down zoom.
    void FormKeyDown(int key, int shift);
    // Checks the chart's period items for its period.
    void SyncPeriodMenus();
    // Zoom level 0..28, then a redraw; other levels and the current one do nothing.
    void SetZoomLevel(int level);
    int ZoomLevel() const { return m_zoomLevel; }
    // A new period (code of the period table, N of "任意分" / "任意天"): the agents subscribe anew.
    void SetPeriod(uint8_t code, int32_t length);
    // 0 none, 1 forward (前复权), 2 backward (后复权).
    void SetExRightsMode(int mode);
    int ExRightsMode() const { return m_exRightsMode; }

    // The chart's state as it is painted.
    uint32_t BarCount() const { return m_barCount; }
    const BarRecord* Bars() const { return m_bars.data(); }
    uint32_t FirstVisibleBar() const;
    uint32_t VisibleBarCount() const;
    int32_t FirstBarField() const { return m_firstBar; }
    uint32_t PaneCount() const { return m_paneCount; }
    CVmIndex* PaneIndicator(uint32_t pane) const { return pane < m_paneCount ? m_panes[pane].get() : nullptr; }
    const std::array<int32_t, 4>& PaneRect(uint32_t pane) const { return m_paneRects[pane]; }
    const double* PaneShares() const { return m_paneShares; }
    std::pair<double, double> PaneRange(uint32_t pane) const { return m_paneRanges[pane]; }
    const QImage& BackBuffer() const { return m_surface.Image(); }
    int32_t AgentId() const { return m_agentId; }
    int32_t ScaleWidth() const { return m_scaleWidth; }
    // The plot rectangle and bar geometry of a pane as the painters take it.
    IndexPane PaneArgs(uint32_t pane) const;

    // Renders the back buffer; PresentChart(true) copies it to the window at once.
    void PaintChart();
    void PresentChart(bool immediate);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Construction.
    void LoadPaneIndicators();
    bool FillIndicator(CVmIndex& index, const char* name);
    void ApplyDefaultColours();
    void BuildChartMenus();
    // Data.
    void SubscribeAgents(int mode);
    bool LoadBars(bool reloadLines, bool resetPositions, int historyMode, bool appendOnly = false);
    void ReadExRights();
    void RebuildBarTimes(uint32_t from);
    void RecalcIndicators(const STKPTR* instrument, bool incremental);
    void DeferredPass();
    void OnAgentData(WPARAM wParam, LPARAM agent);
    void SwitchInstrument(STKPTR key, int block);
    void RefreshInstrumentRecord();
    // Layout and painting.
    void FormResize();
    int32_t LeftInset() const;
    int32_t RightInset() const;
    void PaintFrame(QPainter& p);
    void PaintTitle();
    void PaintTimeAxis(uint32_t first, uint32_t end);
    void PaintMainPane();
    void PaintSubPane(uint32_t pane);
    void PaintPaneTitle(uint32_t pane, uint32_t first, uint32_t visible);
    void ScrollBars(int delta);

    // Indicators, bars and positions.
    std::array<std::unique_ptr<CVmIndex>, chartgeo::kMaxPanes> m_panes;
    uint32_t m_paneCount = 1;
    uint32_t m_selectedPane = 0;
    int32_t m_agentId = -1;
    std::vector<BarRecord> m_bars;  // kMaxBars records, allocated on the first load
    uint32_t m_barCount = 0;
    std::vector<uint32_t> m_barTimes;
    uint32_t m_barTimeCount = 0;
    std::vector<ExRightsRecord> m_exRights;
    int m_exRightsMode = kNoExRights;
    FormulaInstrument m_instrument;
    int32_t m_firstBar = -1;
    int32_t m_cursorBar = -1;
    int m_zoomLevel = 16;
    uint32_t m_loadPercent = 100;
    bool m_deferredCalc = false;
    bool m_deferredFlagCalc = false;
    bool m_inverted = false;
    int m_coordinateMode = 0;  // 0 values, 1 percent

    // Geometry.
    std::array<int32_t, 4> m_chartRect {};
    std::array<std::array<int32_t, 4>, chartgeo::kMaxPanes> m_paneRects {};
    std::pair<double, double> m_paneRanges[chartgeo::kMaxPanes] {};
    double m_paneShares[chartgeo::kMaxPanes] {};
    int32_t m_scaleWidth = 61;

    // Painting.
    TChartSurface m_surface;
    COLORREF m_scheme[64] {};
    QFont m_paneFont;
    QFont m_axisFont;
    QFont m_titleFont;
    bool m_created = false;

    // Menus of the chart.
    QMenu* N1 = nullptr;  // 变换周期
    QMenu* NWeight = nullptr;
    QAction* N25 = nullptr;
    QAction* N27 = nullptr;
    QAction* N28 = nullptr;
    std::vector<QAction*> m_periodItems;
};
