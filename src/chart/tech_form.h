#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QRegion>

#include "chart/chart_cursor.h"
#include "chart/chart_geometry.h"
#include "chart/chart_keys.h"
#include "chart/chart_surface.h"
#include "chart/draw_view.h"
#include "chart/ex_rights.h"
#include "chart/lines/line_store.h"
#include "chart/lines/tline.h"
#include "formula/bar_record.h"
#include "formula/formula_market.h"
#include "formula/index_scale.h"

class CVmIndex;
struct RefLines;
class QDialog;
class QWidget;
class TCursorPanel;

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
    void CollectOwnData(MVCDATA_12* data) override;
    void StepKey(int virtualKey) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void RebuildData() override;
    int ReloadData() override;
    void RecalcAndRedraw() override;
    void RepaintChartArea() override;
    // The captions of the period, ex-rights and inversion items with their configured hot keys.
    void UpdateMenuHotkeys() override;

    // Keys of the chart (virtual-key codes, shift = chartkeys::kShift | kCtrl): the commands of
    // chartkeys::CommandFor. Page Up / Page Down choose the instrument; its release loads it.
    void FormKeyDown(int key, int shift);
    void FormKeyUp(int key);
    static int QtKeyToVirtualKey(int qtKey);

    // The crosshair: a move of the mouse moves it (and the cursor bar), a double click or Enter
    // (property 0x200) switches it on and off.
    void MoveCrosshair(int x, int y);
    void ToggleCrosshairAt(int x, int y);
    const TChartCursor& Cursor() const { return m_cursor; }
    int32_t CursorBar() const { return m_cursorBar; }
    // The bar position under a column (0 left of the plot), -1 past the last position.
    int32_t BarAtX(int x) const;
    QRect PlotRect() const;
    // Copies the back buffer's part under region to p and draws the crosshair layer over it.
    void PresentTo(QPainter& p, const QRegion& region);

    // Drawn lines (at most 128), kept per instrument and period in the user's linerec.dat.
    // An armed tool (a line kind) makes the next presses draw a line of that kind; a press on a
    // line starts moving it (on an anchor: that anchor), the next press ends the move.
    void SetDrawTool(int kind);
    int DrawTool() const { return m_drawTool; }
    size_t LineCount() const { return m_lines.size(); }
    const TLine* LineAt(size_t i) const { return i < m_lines.size() ? m_lines[i].get() : nullptr; }
    int LineMode() const { return m_lineMode; }  // 0 idle, 1 drawing a line, 2 moving one
    bool ZoomBandActive() const { return m_zoomSelect; }
    void LoadLines();
    bool SaveLines();
    // Drops the line being drawn, or undoes the move in progress; false when there is none.
    bool CancelLine();
    // Deletes the line whose handle is at the point, or the one being moved.
    bool DeleteLineAt(int x, int y);
    static std::string LineStorePath();
    // The main pane indicator's reference lines, kept per instrument in the user's RefLine.dat:
    // LoadRefLines replaces them by the stored ones (none without a record); ApplyRefLines is the
    // reference-line dialog's OK (the lines replaced, the chart redrawn, the lines stored).
    void LoadRefLines();
    bool SaveRefLines();
    bool ApplyRefLines(const RefLines& lines);
    static std::string RefLineStorePath();
    // Deletes every line and stores the empty set.
    void ClearLines();
    // The line menu's commands for the line at index: delete it; its properties dialog (OK applies
    // the colour and the anchors, snapped to the first bar at or after each edited time, and stores).
    bool DeleteLine(size_t index);
    bool OpenLineProperties(size_t index);
    // "画线工具": opens or closes the drawing-tool palette.
    void NLineClick();

    // Panes: a press selects a sub-pane (its scale column framed), dragging a border resizes the two
    // panes beside it (each keeps 32 pixels), dragging the time axis scrolls; Delete removes the
    // sub-pane whose indicator is selected (after a question) and gives its height to the main pane.
    uint32_t SelectedPane() const { return m_selectedPane; }
    uint32_t PaneResizing() const { return m_paneResize; }
    // The mouse cursor's state: 0 arrow, 1 a tool armed, 2 over a line, 3 moving a line, 4 on a pane
    // border, 5 the delete tool over a line, 6 on (or moving) an anchor, 7 on the time axis.
    int CursorKind() const { return m_cursorKind; }
    bool AxisDragging() const { return m_axisDrag; }
    bool DeleteSelectedPane();
    const TCursorPanel* CursorPanel() const { return m_cursorPanel; }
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
    // Main-pane coordinates: 0 values (数值坐标), 1 percent (百分比坐标), 2 logarithmic (hidden item,
    // painted as values).
    void SetCoordinateMode(int mode);
    int CoordinateMode() const { return m_coordinateMode; }
    // "坐标反转 > 启用": the main pane (and with ReverseSub the indicator panes) upside down.
    void ToggleInversion();
    bool Inverted() const { return m_inverted; }
    // "坐标反转 > 反转副图": ReverseSub inverted and written to SETTING.INI; with the inversion off,
    // turning it on asks whether to enable the inversion.
    void ToggleReverseSub();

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

    // The hover tip at a point of the chart ("" none): the ex-rights events of the bars within 3
    // pixels over the lowest six pixels of the main pane, else the drawn line under the point with
    // the price at its height.
    QString HoverTipAt(int x, int y) const;
    // The tip text of the ex-rights events dated from..to (at most 3, below 1024 bytes).
    bool ExRightsTip(std::string& text, uint32_t from, uint32_t to) const;

    // Renders the back buffer; PresentChart(true) copies it to the window at once.
    void PaintChart();
    void PresentChart(bool immediate);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Construction.
    void LoadPaneIndicators();
    bool FillIndicator(CVmIndex& index, const char* name);
    void ApplyDefaultColours();
    void BuildChartMenus();
    void BuildLineControls();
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
    // A bar time shifted into the display zone (the market's time-zone offset).
    uint32_t DisplayTime(uint32_t packed) const;
    void PaintMainPane();
    void PaintSubPane(uint32_t pane);
    void PaintPaneTitle(uint32_t pane, uint32_t first, uint32_t visible);
    void ScrollBars(int delta);
    void PaintQuoteLine();
    // Read-outs and key commands.
    double BarStep() const;
    uint32_t FullBarCount() const;
    int64_t AlignedBarCount() const;
    void StyleCursor();
    void LayCursorBoxes();
    void RewritePaneTitles();
    void CrosshairOff();
    void PlaceCursorOnBar(uint32_t bar);
    void StepCursor(int direction);
    void PageScroll(bool left, int modifiers);
    void ZoomOut();
    void DeleteKey();
    void UpdateCursorPanel();
    // Asks for the pixels the crosshair layer covered before and covers now.
    void UpdateCursorLayer(const QRect (&before)[TChartCursor::kMaxRects], int count);
    STKPTR SteppedInstrument(STKPTR from, bool next) const;
    chartkeys::KeyState KeyStateOf(int modifiers) const;
    // Drawn lines.
    LineOwner LineOwnerOf() const;
    CLineContext LineContextOf(uint32_t pane) const;
    void PaintLines();
    uint32_t PaneAt(int y) const;
    bool LinePress(int x, int y);
    bool LineMove(int x, int y);
    int ArmedTool() const;
    void ReleaseTool();
    void EndLineChange();
    // The pixels of the line being drawn or moved (a layer over the presented picture).
    QRect ActiveLineRect() const;
    TLine* ActiveLine() const;
    static void KeepAnchorsInPane(const TLine& line, int& x, int& y);
    void PaintLineLayer(QPainter& p) const;
    void ShowLineMenu(size_t index, const QPoint& at);
    int CursorKindAt(int x, int y) const;
    void ApplyCursorKind(int kind);
    // Panes and the time axis.
    uint32_t BorderAt(int x, int y) const;
    bool InPlotColumns(int x) const;
    bool StartPaneDrag(int x, int y);
    void MovePaneDrag(int x, int y);
    bool EndPaneDrag(int y);
    void UpdatePaneShares();
    bool StartAxisDrag(int x, int y);
    void MoveAxisDrag(int x);
    void PaintPaneLayer(QPainter& p) const;
    bool SelectAt(int x, int y);
    QRect SelectionFrame(uint32_t pane) const;
    QRect BorderLineRect() const;
    // Band zoom: a press in a pane's plot starts the band, the release zooms to the bars under it.
    void StartZoomBand(int x, int y);
    void MoveZoomBand(int x, int y);
    void EndZoomBand(int x);
    QRect ZoomBandRect() const;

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
    QFont m_boxFont;
    QString m_titleText;
    QString m_periodText;
    uint64_t m_titleSignature = ~uint64_t(0);
    bool m_created = false;
    TChartCursor m_cursor;
    int32_t m_lastMouseX = -1;
    int32_t m_lastMouseY = -1;
    STKPTR m_pendingKey {};
    bool m_pendingSwitch = false;
    std::vector<std::unique_ptr<TLine>> m_lines;
    std::array<LinePoint, 2> m_editedAnchors {};
    int m_lineMode = 0;
    int32_t m_activeLine = -1;
    int m_drawTool = -1;
    bool m_zoomSelect = false;
    int32_t m_zoomRect[4] = {};  // start x, y, current x, y
    uint32_t m_zoomPane = 0;
    uint32_t m_paneResize = 0;  // the pane whose upper border is dragged, 0 none
    int32_t m_borderY = -1;
    bool m_axisDrag = false;
    bool m_resumeCrosshair = false;
    bool m_paneFramed = false;
    int m_cursorKind = 0;
    int m_hoverHit = -1;  // the hit of the first line under the mouse, -1 none  // a click has selected a pane: its scale column is framed
    int32_t m_dragStartX = -1;
    TCursorPanel* m_cursorPanel = nullptr;
    QMenu* DelPopMenu = nullptr;
    QAction* DelLine = nullptr;
    QAction* NLine = nullptr;

    // Menus of the chart.
    QMenu* N1 = nullptr;  // 变换周期
    QMenu* NWeight = nullptr;
    QAction* N25 = nullptr;
    QAction* N27 = nullptr;
    QAction* N28 = nullptr;
    QMenu* Nanaly = nullptr;  // 技术分析
    QMenu* C1 = nullptr;      // 主图坐标
    QAction* V1 = nullptr;
    QAction* P1 = nullptr;
    QAction* L1 = nullptr;
    QMenu* N36 = nullptr;  // 坐标反转
    QAction* N37 = nullptr;
    QAction* N39 = nullptr;
    std::vector<QAction*> m_periodItems;
};

namespace chart {
// A Yes/No question of the chart (caption, text) -> Yes; by default a topmost message box. Tests
// install their own answer.
using ChartQuestion = std::function<bool(const QString& caption, const QString& text)>;
void SetChartQuestion(ChartQuestion question);
bool AskQuestion(const QString& caption, const QString& text);
// Runs a dialog of the chart modally -> its result; tests install their own runner.
using DialogRunner = std::function<int(QDialog& dialog)>;
void SetDialogRunner(DialogRunner runner);
int RunDialog(QDialog& dialog);
}  // namespace chart
