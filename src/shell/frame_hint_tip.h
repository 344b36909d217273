#pragma once

#include <QObject>
#include <QString>

class QWidget;

// The main window's hint display: a widget's hint is shown as a tip 21 pixels below the cursor, kept
// inside the main window (above the cursor near the bottom edge, moved left near the right edge),
// at most 64 bytes (GBK) of it; a hint beginning with '^' is not shown.
class TFrameHintTip final : public QObject {
    Q_DISABLE_COPY_MOVE(TFrameHintTip)

public:
    explicit TFrameHintTip(QWidget& window) : m_window(window) {}

    // The text shown for a hint; empty when the hint is not shown.
    static QString ShownText(const QString& hint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
};
