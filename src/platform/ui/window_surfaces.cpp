#include <memory>
#include <unordered_map>

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include "platform/messages.h"
#include "platform/window_drawing.h"
#include "platform/ui/device_context.h"
#include "platform/ui/gdi.h"

namespace {

class SurfaceFilter;

// A window's back buffer and its one device context.
struct Surface {
    QImage image;
    DeviceContext dc {DeviceContext::Kind::Window, &image};
    int uses = 0;
    bool invalid = false;
    bool updateQueued = false;
    bool showing = false;  // inside the widget's paint, which shows the buffer anyway
    QPointer<QWidget> widget;
    std::unique_ptr<SurfaceFilter> filter;
};

std::unordered_map<HWND, std::unique_ptr<Surface>>& Surfaces()
{
    static auto* surfaces = new std::unordered_map<HWND, std::unique_ptr<Surface>>;
    return *surfaces;
}

// GetDC(0): a screen context to measure text and make compatible objects with.
Surface& Screen()
{
    static Surface* screen = [] {
        auto* s = new Surface;
        s->image = QImage(1, 1, QImage::Format_RGB32);
        s->image.fill(Qt::black);
        return s;
    }();
    return *screen;
}

Surface* Find(HWND hwnd)
{
    auto it = Surfaces().find(hwnd);
    return it == Surfaces().end() ? nullptr : it->second.get();
}

// The surface of a live window, made on first use.
Surface* SurfaceOf(HWND hwnd)
{
    if (Surface* s = Find(hwnd))
        return s;
    if (!IsWindow(hwnd))
        return nullptr;
    return Surfaces().emplace(hwnd, std::make_unique<Surface>()).first->second.get();
}

void Resize(Surface& s, int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (s.image.width() == width && s.image.height() == height)
        return;
    s.dc.EndPainting();
    QImage grown(width, height, QImage::Format_RGB32);
    if (!grown.isNull()) {
        grown.fill(Qt::black);
        if (!s.image.isNull()) {
            QPainter p(&grown);
            p.drawImage(0, 0, s.image);
        }
    }
    s.image = std::move(grown);
    s.invalid = true;
}

void PaintNow(HWND hwnd, Surface& s)
{
    if (s.invalid) {
        s.invalid = false;
        SendMessage(hwnd, WM_PAINT, 0, 0);
    }
}

// Shows the back buffer in the widget and keeps it the widget's size.
class SurfaceFilter final : public QObject {
public:
    explicit SurfaceFilter(HWND hwnd) : m_hwnd(hwnd) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        Surface* s = Find(m_hwnd);
        if (!s || watched != s->widget)
            return false;
        if (event->type() == QEvent::Resize) {
            Resize(*s, s->widget->width(), s->widget->height());
        } else if (event->type() == QEvent::Paint) {
            Resize(*s, s->widget->width(), s->widget->height());
            s->showing = true;
            PaintNow(m_hwnd, *s);
            if ((s = Find(m_hwnd)) == nullptr || !s->widget)
                return true;
            s->showing = false;
            QPainter p(s->widget);
            p.drawImage(0, 0, s->image);
            return true;
        }
        return false;
    }

private:
    HWND m_hwnd;
};

class UiWindowDrawing final : public IWindowDrawing {
public:
    void WindowSized(HWND hwnd, int width, int height) override
    {
        if (Surface* s = (width > 0 && height > 0) ? SurfaceOf(hwnd) : Find(hwnd))
            if (!s->widget)
                Resize(*s, width, height);
    }
    void WindowDestroyed(HWND hwnd) override { DetachWindowSurface(hwnd); }
    HDC GetDC(HWND hwnd) override { return ::GetDC(hwnd); }
    int ReleaseDC(HWND hwnd, HDC dc) override { return ::ReleaseDC(hwnd, dc); }
    BOOL RedrawWindow(HWND hwnd, const RECT* update, UINT flags) override
    {
        return ::RedrawWindow(hwnd, update, flags);
    }
    HFONT SelectObject(HDC dc, HFONT font) override { return ::SelectObject(dc, font); }
    BOOL GetTextExtentPoint32(HDC dc, const char* text, int length, SIZE* size) override
    {
        return ::GetTextExtentPoint32(dc, text, length, size);
    }
};

}  // namespace

HDC GetDC(HWND hwnd)
{
    Surface* s = hwnd ? SurfaceOf(hwnd) : &Screen();
    if (!s)
        return nullptr;
    if (s->uses++ == 0)
        s->dc.Reset();
    return &s->dc;
}

int ReleaseDC(HWND hwnd, HDC dc)
{
    Surface* s = hwnd ? Find(hwnd) : &Screen();
    if (!s || dc != &s->dc || s->uses == 0)
        return 0;
    if (--s->uses == 0) {
        s->dc.Reset();  // gives back what the caller left selected
        s->dc.EndPainting();
        if (s->widget && !s->showing)
            s->widget->update();
    }
    return 1;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint)
{
    if (!paint)
        return nullptr;
    HDC dc = hwnd ? GetDC(hwnd) : nullptr;
    paint->hdc = dc;
    paint->fErase = TRUE;
    paint->rcPaint = RECT {0, 0, 0, 0};
    if (Surface* s = dc ? Find(hwnd) : nullptr) {
        s->invalid = false;
        paint->rcPaint = RECT {0, 0, s->image.width(), s->image.height()};
    }
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint)
{
    if (paint && paint->hdc)
        ReleaseDC(hwnd, paint->hdc);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT*, UINT flags)
{
    Surface* s = SurfaceOf(hwnd);
    if (!s)
        return FALSE;
    if (flags & RDW_INVALIDATE)
        s->invalid = true;
    if (flags & RDW_VALIDATE)
        s->invalid = false;
    if (flags & RDW_UPDATENOW) {
        PaintNow(hwnd, *s);
        if ((s = Find(hwnd)) != nullptr && s->widget)
            s->widget->repaint();
        return TRUE;
    }
    if (s->invalid && !s->updateQueued && QCoreApplication::instance()) {
        s->updateQueued = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [hwnd] {
                if (Surface* later = Find(hwnd)) {
                    later->updateQueued = false;
                    if (later->widget)
                        later->widget->update();  // its paint sends WM_PAINT
                    else
                        PaintNow(hwnd, *later);
                }
            },
            Qt::QueuedConnection);
    }
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    return RedrawWindow(hwnd, rect, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL UpdateWindow(HWND hwnd) { return RedrawWindow(hwnd, nullptr, RDW_UPDATENOW); }

void AttachWindowSurface(HWND hwnd, QWidget* widget)
{
    Surface* s = SurfaceOf(hwnd);
    if (!s || !widget)
        return;
    if (s->widget && s->filter)
        s->widget->removeEventFilter(s->filter.get());
    s->widget = widget;
    s->filter = std::make_unique<SurfaceFilter>(hwnd);
    widget->installEventFilter(s->filter.get());
    Resize(*s, widget->width(), widget->height());
}

void DetachWindowSurface(HWND hwnd)
{
    auto it = Surfaces().find(hwnd);
    if (it == Surfaces().end())
        return;
    Surface& s = *it->second;
    if (s.widget && s.filter)
        s.widget->removeEventFilter(s.filter.get());
    Surfaces().erase(it);
}

QImage* WindowSurfaceImage(HWND hwnd)
{
    Surface* s = Find(hwnd);
    return s ? &s->image : nullptr;
}

void InstallWindowDrawing()
{
    static UiWindowDrawing drawing;
    SetWindowDrawing(&drawing);
}
