#pragma once

#include <cstdint>

#include <QImage>
#include <QWidget>

#include "platform/win_types.h"

class TMultiViewChild;

// The row of 16 x 14 buttons in a pane's top-right corner; each posts a page command for the
// pane to its host. Button i covers x = 17 i .. 17 i + 15.
class TMVCmdBox final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMVCmdBox)

public:
    // Button kinds: 0 close (2538), 1 zoom (2534), 2 restore (2535), 3 split horizontally (2536),
    // 4 split vertically (2537), 5 step left (2548), 6 step right (2549).
    static constexpr COLORREF kFrameColor = 0xFFBF7F;
    static constexpr COLORREF kHotColor = 0x3F96FF;

    TMVCmdBox(TMultiViewChild* pane, const int32_t* kinds, int count);
    ~TMVCmdBox() override;

    void Move(int x, int y);
    void Refresh();
    void SetBackground(COLORREF c) { m_background = c; }
    void SetKind(int button, int32_t kind);
    int32_t Kind(int button) const { return button >= 0 && button < m_count ? m_kinds[button] : -1; }
    int Count() const { return m_count; }
    int HotButton() const { return m_hot; }
    const QImage& Bitmap() const { return m_bitmap; }

    static UINT MessageOfKind(int32_t kind);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Render();
    void Press(int x);

    TMultiViewChild* m_pane;
    int32_t m_hot = -1;
    int32_t m_kinds[4] = {};
    int32_t m_count = 0;
    bool m_tracked = false;
    QImage m_bitmap;
    COLORREF m_background = 0;
    COLORREF m_frame = kFrameColor;
    COLORREF m_hotColor = kHotColor;
};
