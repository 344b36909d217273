#pragma once

#include <memory>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QRect>

#include "platform/gdi_types.h"

// A device context: the selected objects, the attributes, the clipping and the saved states, over
// one target image. The painter on the target is opened at the first drawing call and stays open
// until the target changes or the context is closed, so that drawing allocates nothing per call.
class DeviceContext {
public:
    enum class Kind { Memory, Window, Image };

    DeviceContext(Kind kind, QImage* target);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    Kind GetKind() const { return m_kind; }
    QImage* Target() const { return m_target; }
    // A new target (or none); closes the painter on the old one.
    void SetTarget(QImage* target);
    // Closes the painter, so that the image may be read, resized or painted elsewhere.
    void EndPainting();
    // Back to the default objects and attributes (a window's context at its first GetDC).
    void Reset();
    // The clipping changed: the painter takes it before its next drawing.
    void ClipChanged() { m_clipApplied = false; }
    // The target for writing pixels directly. A target that shares its pixels with a copy is
    // about to detach from it, so the painter on the old pixels is closed first.
    QImage* Pixels();

    struct State {
        HPEN pen = nullptr;
        HBRUSH brush = nullptr;
        HFONT font = nullptr;
        COLORREF textColor = 0x000000;
        COLORREF bkColor = 0xFFFFFF;
        int bkMode = OPAQUE;
        int rop2 = R2_COPYPEN;
        UINT textAlign = TA_LEFT | TA_TOP;
        POINT position {0, 0};
        bool clipped = false;
        QRect clip;
    };
    State& Attr() { return m_state; }
    HBITMAP Bitmap() const { return m_bitmap; }

    // Selection keeps the objects' selection counts right; each returns the previous object.
    HPEN Select(HPEN pen);
    HBRUSH Select(HBRUSH brush);
    HFONT Select(HFONT font);
    HBITMAP Select(HBITMAP bitmap);  // memory contexts only; null when refused

    int Save();
    bool Restore(int level);

    // The painter for pen and brush drawing: mix mode, pen and brush of the context applied.
    // Null when there is nothing to draw on or the mix mode is R2_NOP.
    QPainter* ShapePainter(bool withPen, bool withBrush);
    // The painter in plain copy mode with no pen or brush set (fills, text, blits).
    QPainter* CopyPainter();
    // The clipping as a rectangle of the target (the whole target when not clipped).
    QRect ClipRect() const;

private:
    QPainter* Open();
    void Hold(State& s);
    void Drop(State& s);

    Kind m_kind;
    QImage* m_target;
    HBITMAP m_bitmap = nullptr;
    State m_state;
    std::vector<State> m_saved;
    QPainter m_painter;
    bool m_clipApplied = false;
};
