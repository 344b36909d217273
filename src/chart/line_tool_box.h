#pragma once

#include <array>

#include <QPointer>
#include <QWidget>

class QToolButton;
class TTechForm;

// The drawing-tool palette ("画线"): a floating tool window that never takes the keyboard focus
// from the chart. A button down arms its tool for the next presses on a chart; 18 ("删除画线")
// deletes the line pressed next, 19 ("全部删除") deletes every line of the active chart. Kinds the
// line factory does not make are shown disabled.
class TLineToolBox final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kButtons = 29;
    static constexpr int kDeleteOne = 18;
    static constexpr int kDeleteAll = 19;
    static constexpr int kSpiral = 28;

    explicit TLineToolBox(QWidget* mainWindow);
    ~TLineToolBox() override;

    // The palette while it is open (null when closed or hidden).
    static TLineToolBox* Shown();
    // Opens the process's palette (made on first use with the window as owner) or closes it.
    static TLineToolBox* Toggle(QWidget* mainWindow);

    // The selected tool number, -1 none.
    int Tool() const { return m_tool; }
    // A line kind to draw with: the tool unless it is none, 18, 19 or 28.
    int DrawingKind() const;
    QToolButton* Button(int tool) const;
    // The chart the palette's commands act on (the active technical chart).
    void SetActiveChart(TTechForm* chart) { m_chart = chart; }
    TTechForm* ActiveChart() const { return m_chart; }
    // The tool's button is released and the tool becomes -1.
    void ResetButtons();
    // A click of a button (all but B28): its tool when it is down after the click, else -1.
    void BClick(int tool);

signals:
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::array<QToolButton*, kButtons> m_buttons {};
    int m_tool = -1;
    QPointer<TTechForm> m_chart;
};
