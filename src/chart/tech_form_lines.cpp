// The technical chart's drawn lines: kept per instrument and period in linerec.dat, laid out on
// their panes and painted into the back buffer, created with an armed drawing tool, edited by
// click - move - click, cancelled with Esc, deleted with Delete.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include <QMouseEvent>

#include "chart/lines/line_store.h"
#include "chart/lines/tline.h"
#include "chart/tech_form.h"
#include "core/util_data.h"
#include "formula/vm_index.h"
#include "market/market_data.h"
#include "market/market_env.h"
#include "views/report_fields.h"

namespace {

bool OneOfKeepingSlope(int kind) { return kind == 1 || kind == 2 || kind == 3 || kind == 9 || kind == 12; }

}  // namespace

std::string TTechForm::LineStorePath()
{
    return UtilData() ? UtilData()->UserFile("linerec.dat") : market::UserFolder() + "linerec.dat";
}

LineOwner TTechForm::LineOwnerOf() const
{
    LineOwner owner;
    const STKPTR key = m_attr.Key();
    if (const TMarketData* store = report::StoreOf(key.market))
        owner.marketCode = store->Info().folder;
    owner.code = std::string(report::CodeOf(key));
    owner.period = int32_t(int8_t(m_attr.periodCode));
    return owner;
}

CLineContext TTechForm::LineContextOf(uint32_t pane) const
{
    CLineContext c;
    const IndexPane args = PaneArgs(pane);
    c.paneIndex = int32_t(pane);
    c.instrument = m_attr.Key();
    c.barTimes = m_barTimes.data();
    c.barTimeCount = m_barTimeCount;
    c.bars = m_bars.data();
    c.barCount = m_barCount;
    c.firstBar = args.firstBar;
    c.visibleBars = args.visibleBars;
    c.paneRect[0] = args.rect[0];
    c.paneRect[1] = args.rect[1] + kIndexTitleHeight;
    c.paneRect[2] = args.rect[2];
    c.paneRect[3] = args.rect[3];
    c.priceLow = m_paneRanges[std::min<uint32_t>(pane, chartgeo::kMaxPanes - 1)].first;
    c.priceHigh = m_paneRanges[std::min<uint32_t>(pane, chartgeo::kMaxPanes - 1)].second;
    c.barWidth = args.barWidth;
    c.barGap = args.barGap;
    c.priceDivisor = m_instrument.priceDivisor;
    c.decimals = m_instrument.decimals;
    return c;
}

void TTechForm::LoadLines()
{
    m_lines.clear();
    m_lineMode = 0;
    m_activeLine = -1;
    const TLineStore store(LineStorePath());
    for (const LKEEPER& r : store.Load(LineOwnerOf())) {
        // The line's pane: the first pane showing the indicator it was drawn over.
        uint32_t pane = m_paneCount;
        for (uint32_t i = 0; i < m_paneCount && pane == m_paneCount; ++i)
            if (m_panes[i] && ::strncasecmp(m_panes[i]->name, r.paneName, 16) == 0)
                pane = i;
        std::unique_ptr<TLine> line = pane < m_paneCount ? CreateLine(r.kind) : nullptr;
        if (!line)
            continue;
        line->context = LineContextOf(pane);
        line->color = r.colour;
        line->state = 1;
        line->fontHeight = r.fontHeight;
        line->fontStyle = r.fontStyle;
        CopyField(line->text, sizeof line->text, r.text);
        CopyField(line->fontName, sizeof line->fontName, r.fontName);
        line->anchors[0] = {-1, -1, r.time0, r.price0, 1};
        line->anchors[1] = {-1, -1, r.time1, r.price1, 1};
        m_lines.push_back(std::move(line));
        if (m_lines.size() >= TLineStore::kMaxLinesPerChart)
            break;
    }
}

bool TTechForm::SaveLines()
{
    const LineOwner owner = LineOwnerOf();
    std::vector<LKEEPER> records;
    records.reserve(m_lines.size());
    for (const auto& line : m_lines) {
        if (line->state == 0)
            continue;  // not finished: not kept
        LKEEPER r {};
        const uint32_t pane = uint32_t(std::max(line->context.paneIndex, 0));
        if (pane < m_paneCount && m_panes[pane])
            std::memcpy(r.paneName, m_panes[pane]->name, sizeof r.paneName);
        r.period = owner.period;
        CopyField(r.marketCode, sizeof r.marketCode, owner.marketCode.c_str());
        CopyField(r.code, sizeof r.code, owner.code.c_str());
        r.kind = int16_t(line->kind);
        r.time0 = line->anchors[0].time;
        r.price0 = line->anchors[0].price;
        if (line->anchorCount > 1) {
            r.time1 = line->anchors[1].time;
            r.price1 = line->anchors[1].price;
        }
        CopyField(r.text, sizeof r.text, line->text);
        r.fontHeight = line->fontHeight;
        r.colour = line->color;
        r.fontStyle = line->fontStyle;
        CopyField(r.fontName, sizeof r.fontName, line->fontName);
        records.push_back(r);
    }
    return TLineStore(LineStorePath()).Save(owner, records);
}

void TTechForm::PaintLines()
{
    if (m_lines.empty())
        return;
    QPainter& p = m_surface.Painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);  // one-pixel lines, as the indicators' may have left it on
    uint32_t clipped = m_paneCount;
    for (const auto& line : m_lines) {
        const uint32_t pane = uint32_t(std::max(line->context.paneIndex, 0));
        if (pane >= m_paneCount)
            continue;
        if (line->state == 1) {
            line->context = LineContextOf(pane);
            line->Recalc();
        }
        if (pane != clipped) {
            const int32_t* r = line->context.paneRect;
            p.setClipRect(QRect(QPoint(r[0], r[1]), QPoint(r[2], r[3])));
            clipped = pane;
        }
        line->Draw(p, m_scheme, line->hover != 0 && line->state == 1);
    }
    p.restore();
}

void TTechForm::SetDrawTool(int kind)
{
    CancelLine();
    m_drawTool = kind;
}

bool TTechForm::CancelLine()
{
    if (m_lineMode == 0 || m_activeLine < 0 || size_t(m_activeLine) >= m_lines.size())
        return false;
    if (m_lineMode == 1) {
        m_lines.erase(m_lines.begin() + m_activeLine);
    } else {
        // An edit is undone: the anchors as they were stored.
        TLine& line = *m_lines[size_t(m_activeLine)];
        line.anchors = m_editedAnchors;
        line.state = 1;
        line.dragMode = 0;
        line.current = 0;
    }
    m_lineMode = 0;
    m_activeLine = -1;
    m_drawTool = -1;
    PaintChart();
    PresentChart(false);
    return true;
}

bool TTechForm::DeleteLineAt(int x, int y)
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const int hit = m_lines[i]->HitTest(x, y);
        // The line on whose handle the mouse is, or the one being moved.
        if ((hit >= 0 && hit != TLine::kBody) || (m_lineMode == 2 && int(i) == m_activeLine)) {
            m_lines.erase(m_lines.begin() + ptrdiff_t(i));
            m_lineMode = 0;
            m_activeLine = -1;
            SaveLines();
            PaintChart();
            PresentChart(false);
            return true;
        }
    }
    return false;
}

void TTechForm::DeleteLineUnderMouse() { DeleteLineAt(m_lastMouseX, m_lastMouseY); }

uint32_t TTechForm::PaneAt(int y) const
{
    for (uint32_t i = 0; i < m_paneCount; ++i)
        if (y >= m_paneRects[i][1] && y < m_paneRects[i][3])
            return i;
    return m_paneCount;
}

bool TTechForm::LinePress(int x, int y)
{
    if (m_barTimeCount == 0)
        return false;
    // The press that ends an edit, or places the next anchor of a new line.
    if (m_lineMode != 0 && m_activeLine >= 0 && size_t(m_activeLine) < m_lines.size()) {
        TLine& line = *m_lines[size_t(m_activeLine)];
        line.OnPress(x, y);
        if (line.state == 1) {
            m_lineMode = 0;
            m_activeLine = -1;
            m_drawTool = -1;
            SaveLines();
        }
        PaintChart();
        PresentChart(false);
        return true;
    }
    if (m_drawTool > 0 && m_lines.size() < TLineStore::kMaxLinesPerChart) {
        const uint32_t pane = PaneAt(y);
        std::unique_ptr<TLine> line = pane < m_paneCount ? CreateLine(m_drawTool) : nullptr;
        if (!line)
            return false;
        line->context = LineContextOf(pane);
        line->color = m_scheme[0] ^ m_scheme[34];
        int cx = x;
        int cy = y;
        if (line->ClampToPane(cx, cy, false) && !OneOfKeepingSlope(line->kind))
            return true;  // outside the pane: ignored
        if (line->OnPress(x, y) == 0)
            return true;  // the caption was not given

        m_lines.push_back(std::move(line));
        m_activeLine = int32_t(m_lines.size() - 1);
        m_lineMode = 1;
        if (m_lines.back()->state == 1) {
            m_lineMode = 0;
            m_activeLine = -1;
            m_drawTool = -1;
            SaveLines();
        }
        PaintChart();
        PresentChart(false);
        return true;
    }
    for (size_t i = 0; i < m_lines.size(); ++i) {
        TLine& line = *m_lines[i];
        const int hit = line.HitTest(x, y);
        if (hit < 0)
            continue;
        m_editedAnchors = line.anchors;
        line.current = uint32_t(hit);
        line.OnPress(x, y);
        m_lineMode = 2;
        m_activeLine = int32_t(i);
        PaintChart();
        PresentChart(false);
        return true;
    }
    return false;
}

bool TTechForm::LineMove(int x, int y)
{
    if (m_lineMode != 0 && m_activeLine >= 0 && size_t(m_activeLine) < m_lines.size()) {
        TLine& line = *m_lines[size_t(m_activeLine)];
        int cx = x;
        int cy = y;
        line.ClampToPane(cx, cy, true);
        line.OnDrag(cx, cy);
        PaintChart();
        PresentChart(false);
        return true;
    }
    // Hover: a finished line under the mouse shows its handles.
    bool changed = false;
    bool found = false;
    for (const auto& line : m_lines) {
        const uint8_t hover = !found && line->HitTest(x, y) >= 0 ? 1 : 0;
        found = found || hover;
        changed = changed || hover != line->hover;
        line->hover = hover;
    }
    if (changed) {
        PaintChart();
        PresentChart(false);
    }
    return false;
}
