#include "shell/frame_report_host.h"

#include "market/normal_clnt.h"
#include "shell/mframe.h"

bool TFrameReportHost::HasMarketRight(int market, int cls) const { return m_frame.HasMarketRight(market, cls); }

bool TFrameReportHost::HasRequestClient() const
{
    return m_frame.RequestClient() && m_frame.RequestClient()->IsAsync();
}

void TFrameReportHost::SetOrderContract(STKPTR stock) { m_frame.SetOrderContract(stock); }

bool TFrameReportHost::GridLines() const { return m_frame.GridLines(); }

bool TFrameReportHost::TrendDefault() const { return m_frame.TrendFirst(); }

void TFrameReportHost::NotifyAllViews(int code, STKPTR stock, int param, const void* data)
{
    m_frame.NotifyAllViews(code, stock, param, data);
}
