#pragma once

#include <QWidget>

// The drag line of a splitter drag: a transparent layer over the page that draws one 3-pixel
// line and lets every mouse event through to the page beneath.
class TDragOverlay final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDragOverlay)

public:
    explicit TDragOverlay(QWidget* page);

    // A vertical line at x from top to top + length, or a horizontal one at y.
    void ShowLine(bool vertical, int at, int from, int length);
    void HideLine();
    bool LineVisible() const { return m_visible; }
    int LinePosition() const { return m_at; }
    bool LineVertical() const { return m_vertical; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_visible = false;
    bool m_vertical = true;
    int m_at = 0;
    int m_from = 0;
    int m_length = 0;
};
