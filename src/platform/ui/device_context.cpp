#include "platform/ui/device_context.h"

#include "platform/ui/gdi.h"
#include "platform/ui/gdi_objects.h"

namespace {

QPainter::CompositionMode ModeOf(int rop2)
{
    switch (rop2) {
    case R2_BLACK:
        return QPainter::RasterOp_ClearDestination;
    case R2_WHITE:
        return QPainter::RasterOp_SetDestination;
    case R2_NOT:
        return QPainter::RasterOp_NotDestination;
    case R2_XORPEN:
        return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTXORPEN:
        return QPainter::RasterOp_NotSourceXorDestination;
    case R2_MASKPEN:
        return QPainter::RasterOp_SourceAndDestination;
    case R2_MERGEPEN:
        return QPainter::RasterOp_SourceOrDestination;
    case R2_NOTCOPYPEN:
        return QPainter::RasterOp_NotSource;
    case R2_NOTMASKPEN:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_NOTMERGEPEN:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN:
        return QPainter::RasterOp_NotSourceAndDestination;
    case R2_MASKPENNOT:
        return QPainter::RasterOp_SourceAndNotDestination;
    case R2_MERGENOTPEN:
        return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT:
        return QPainter::RasterOp_SourceOrNotDestination;
    default:
        return QPainter::CompositionMode_Source;
    }
}

}  // namespace

DeviceContext::DeviceContext(Kind kind, QImage* target) : m_kind(kind), m_target(target)
{
    Reset();
    if (kind == Kind::Memory) {
        m_bitmap = StockBitmap();
        m_bitmap->AddSelection();
        m_target = &m_bitmap->Image();
    }
}

DeviceContext::~DeviceContext()
{
    EndPainting();
    Drop(m_state);
    for (State& s : m_saved)
        Drop(s);
    if (m_bitmap)
        m_bitmap->DropSelection();
}

void DeviceContext::SetTarget(QImage* target)
{
    EndPainting();
    m_target = target;
}

void DeviceContext::EndPainting()
{
    if (m_painter.isActive())
        m_painter.end();
    m_clipApplied = false;
}

QImage* DeviceContext::Pixels()
{
    if (m_target && !m_target->isDetached())
        EndPainting();
    return m_target && !m_target->isNull() ? m_target : nullptr;
}

void DeviceContext::Reset()
{
    Drop(m_state);
    for (State& s : m_saved)
        Drop(s);
    m_saved.clear();
    m_state = State();
    m_state.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    m_state.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    m_state.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    Hold(m_state);
    m_clipApplied = false;
}

void DeviceContext::Hold(State& s)
{
    for (GdiObject* o : {static_cast<GdiObject*>(s.pen), static_cast<GdiObject*>(s.brush),
                         static_cast<GdiObject*>(s.font)})
        if (o)
            o->AddSelection();
}

void DeviceContext::Drop(State& s)
{
    for (GdiObject* o : {static_cast<GdiObject*>(s.pen), static_cast<GdiObject*>(s.brush),
                         static_cast<GdiObject*>(s.font)})
        if (o)
            o->DropSelection();
}

template <typename T>
static T* Swap(T*& slot, T* object)
{
    T* previous = slot;
    object->AddSelection();
    previous->DropSelection();
    slot = object;
    return previous;
}

HPEN DeviceContext::Select(HPEN pen) { return Swap(m_state.pen, pen); }
HBRUSH DeviceContext::Select(HBRUSH brush) { return Swap(m_state.brush, brush); }
HFONT DeviceContext::Select(HFONT font) { return Swap(m_state.font, font); }

HBITMAP DeviceContext::Select(HBITMAP bitmap)
{
    // A bitmap is selected into one memory context at a time.
    if (m_kind != Kind::Memory || (bitmap != m_bitmap && bitmap->Selections() > 0 && !bitmap->IsStock()))
        return nullptr;
    EndPainting();
    HBITMAP previous = Swap(m_bitmap, bitmap);
    m_target = &m_bitmap->Image();
    return previous;
}

int DeviceContext::Save()
{
    m_saved.push_back(m_state);
    Hold(m_saved.back());
    return int(m_saved.size());
}

bool DeviceContext::Restore(int level)
{
    const int count = int(m_saved.size());
    const int index = level < 0 ? count + level : level - 1;
    if (index < 0 || index >= count)
        return false;
    Drop(m_state);
    m_state = m_saved[size_t(index)];  // its hold moves with it
    for (int i = index + 1; i < count; ++i)
        Drop(m_saved[size_t(i)]);
    m_saved.resize(size_t(index));
    m_clipApplied = false;
    return true;
}

QRect DeviceContext::ClipRect() const
{
    if (!m_target)
        return {};
    const QRect all = m_target->rect();
    return m_state.clipped ? m_state.clip & all : all;
}

QPainter* DeviceContext::Open()
{
    if (!m_target || m_target->isNull())
        return nullptr;
    // A copy taken since the painter opened shares the pixels: reopen, so that the target detaches
    // and the copy keeps the picture it was taken with.
    if (m_painter.isActive() && !m_target->isDetached())
        EndPainting();
    if (!m_painter.isActive()) {
        if (!m_painter.begin(m_target))
            return nullptr;
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_clipApplied = false;
    }
    if (!m_clipApplied) {
        if (m_state.clipped)
            m_painter.setClipRect(m_state.clip);
        else
            m_painter.setClipping(false);
        m_clipApplied = true;
    }
    return &m_painter;
}

QPainter* DeviceContext::ShapePainter(bool withPen, bool withBrush)
{
    if (m_state.rop2 == R2_NOP)
        return nullptr;
    QPainter* p = Open();
    if (!p)
        return nullptr;
    p->setCompositionMode(ModeOf(m_state.rop2));
    if (withPen && !m_state.pen->IsNull())
        p->setPen(m_state.pen->Pen());
    else
        p->setPen(Qt::NoPen);
    if (withBrush && !m_state.brush->IsNull())
        p->setBrush(m_state.brush->Brush());
    else
        p->setBrush(Qt::NoBrush);
    return p;
}

QPainter* DeviceContext::CopyPainter()
{
    QPainter* p = Open();
    if (!p)
        return nullptr;
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->setPen(Qt::NoPen);
    p->setBrush(Qt::NoBrush);
    p->setOpacity(1.0);
    return p;
}
