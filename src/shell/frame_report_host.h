#pragma once

#include "views/report_host.h"

class TMFrame;

// The main window's answers to the quote table: rights, the request client, the menu items, the
// broadcast to every view, the block chooser. The server sort, the block settings, the alarm editor and
// the quote options come with their subsystems' dialogs and keep the table's defaults here.
class TFrameReportHost final : public IReportHost {
public:
    explicit TFrameReportHost(TMFrame& frame) : m_frame(frame) {}

    bool HasMarketRight(int market, int cls) const override;
    bool HasRequestClient() const override;
    void SetOrderContract(STKPTR stock) override;
    bool GridLines() const override;
    bool TrendDefault() const override;
    void NotifyAllViews(int code, STKPTR stock, int param, const void* data) override;

private:
    TMFrame& m_frame;
};
