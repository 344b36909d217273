// The main window's timed commands: the quote cycle ("循环报价"), the page cycle ("页面循环") and the
// data refresh ("数据刷新"); the cycles step every [Parameter] PageTime seconds.
#include "shell/mframe.h"

#include <algorithm>
#include <cstring>

#include <QAction>
#include <QScrollBar>
#include <QTimer>

#include "market/normal_clnt.h"
#include "shell/refresh_times.h"
#include "views/multi_view_child.h"
#include "views/multi_view_main.h"
#include "views/page_index.h"
#include "views/report.h"

namespace {

int CycleMilliseconds() { return std::max(1, RefreshTimes().pageTime) * 1000; }

QTimer* MakeCycleTimer(QObject* parent)
{
    auto* timer = new QTimer(parent);
    timer->setTimerType(Qt::CoarseTimer);
    return timer;
}

}  // namespace

void TMFrame::N55Click()
{
    if (!m_quoteCycle) {
        m_quoteCycle = MakeCycleTimer(this);
        connect(m_quoteCycle, &QTimer::timeout, this, [this] { QuoteCycleStep(); });
    }
    const bool on = !m_quoteCycle->isActive();
    if (on)
        m_quoteCycle->start(CycleMilliseconds());
    else
        m_quoteCycle->stop();
    if (N55)
        N55->setChecked(on);
}

bool TMFrame::QuoteCycleStep()
{
    auto* table = m_pageHost ? dynamic_cast<TReport*>(m_pageHost->ActivePane()) : nullptr;
    QScrollBar* bar = table ? table->VerticalBar() : nullptr;
    if (!bar)
        return false;
    // One page on; after the last page the table starts again at the top.
    const int next = bar->value() >= bar->maximum() ? bar->minimum() : std::min(bar->maximum(), bar->value() + bar->pageStep());
    bar->setValue(next);
    RebuildPushList();
    return true;
}

void TMFrame::ToolButton23Click()
{
    if (!m_pageCycle) {
        m_pageCycle = MakeCycleTimer(this);
        connect(m_pageCycle, &QTimer::timeout, this, [this] { PageCycleStep(); });
    }
    const bool on = !m_pageCycle->isActive();
    if (on)
        m_pageCycle->start(CycleMilliseconds());
    else
        m_pageCycle->stop();
    if (ToolButton23)
        ToolButton23->setChecked(on);
}

bool TMFrame::PageCycleStep()
{
    const int count = PageCount();
    if (!m_pageHost || count < 1)
        return false;
    // The saved page after the one shown (the first when the page shown is not a saved one).
    int current = -1;
    const std::string& shown = m_pageHost->PageName();  // the path of the page file shown
    for (int i = 0; i < count && current < 0; ++i)
        if (shown == std::string(PageList()[i].path, strnlen(PageList()[i].path, sizeof PageList()[i].path)))
            current = i;
    const CPageData& next = PageList()[(current + 1) % count];
    if (current >= 0 && (current + 1) % count == current)
        return false;  // one saved page, already shown
    m_pageHost->OpenPage(std::string(next.path, strnlen(next.path, sizeof next.path)), TMultiViewMain::kPageKindFile);
    return true;
}

void TMFrame::ToolButton9Click()
{
    // The whole subscription and the snapshots again; the quote tables re-read their rows.
    UpdatePushList(false);
    for (TMultiViewChild* pane : PanesLastFirst())
        if (auto* table = dynamic_cast<TReport*>(pane))
            table->RefreshRows(false);
}

bool TMFrame::QuoteCycleOn() const { return m_quoteCycle && m_quoteCycle->isActive(); }

bool TMFrame::PageCycleOn() const { return m_pageCycle && m_pageCycle->isActive(); }
