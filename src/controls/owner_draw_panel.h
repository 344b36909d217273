#pragma once

#include <functional>

#include <QColor>
#include <QSize>
#include <QWidget>

#include "platform/win_types.h"

class QPainter;

// Size limits a panel's owner may set (the MINMAXINFO of a size query).
struct TPanelMinMaxInfo {
    QSize minTrackSize;
    QSize maxTrackSize;
};

// TOwnerDrawPanel: a panel that never paints its caption or bevels. Its owner draws it (OnDraw)
// or it is filled with its colour; its button, cursor, hit-test and size queries go to the owner
// first. Coordinates are signed client coordinates.
class TOwnerDrawPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TOwnerDrawPanel)

public:
    using DrawEvent = std::function<void(TOwnerDrawPanel* sender, QPainter& painter, const RECT* rect)>;
    using MouseEvent = std::function<void(TOwnerDrawPanel* sender, int x, int y)>;
    using SetCursorEvent = std::function<void(TOwnerDrawPanel* sender, int hitTest, bool* handled)>;
    using HitTestEvent = std::function<void(TOwnerDrawPanel* sender, int x, int y, int* result)>;
    using MinMaxEvent = std::function<void(TOwnerDrawPanel* sender, TPanelMinMaxInfo* info)>;

    // Hit-test codes of OnNcHittest / OnSetCursor.
    static constexpr int HTCLIENT = 1;

    explicit TOwnerDrawPanel(QWidget* owner = nullptr);
    ~TOwnerDrawPanel() override;

    DrawEvent OnDraw;
    MouseEvent OnLButtonDown, OnLButtonUp;
    SetCursorEvent OnSetCursor;
    HitTestEvent OnNcHittest;
    MinMaxEvent OnGetMinMaxInfo;
    // The ordinary click, fired on a left release over the panel when no raw handler took the press.
    std::function<void(TOwnerDrawPanel* sender)> OnClick;

    QColor Color() const { return m_color; }
    void SetColor(const QColor& color);
    // The owner's hit-test answer for a point (HTCLIENT without OnNcHittest).
    int HitTest(int x, int y);
    // Asks OnGetMinMaxInfo and applies the limits it gives.
    void ApplyMinMaxInfo();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QColor m_color;
    bool m_pressed = false;
};
