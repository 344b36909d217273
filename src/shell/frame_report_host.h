#pragma once

#include "views/report_host.h"

class TMFrame;

// The main window's answers to the quote table: rights, the request client and its server sorts,
// the menu items, the broadcast to every view, the block chooser, the block settings and the alarm
// editor of "加入预警". While it lives, the block
// editor's changes reach the main window (BlocksEdited).
class TFrameReportHost final : public IReportHost {
public:
    explicit TFrameReportHost(TMFrame& frame);
    ~TFrameReportHost() override;
    TFrameReportHost(const TFrameReportHost&) = delete;
    TFrameReportHost& operator=(const TFrameReportHost&) = delete;

    bool HasMarketRight(int market, int cls) const override;
    bool HasRequestClient() const override;
    // Request type 25 through the request client; the reply's records come back to the pane
    // named by paneId as the payload of 2529 (lParam the sequence). Keys null: the whole market
    // (the table and the ranking view match the records by their keys).
    bool RequestSort(int sequence, int code, int blockId, const STKMS* keys, int count, int paneId, int flag) override;
    void SetOrderContract(STKPTR stock) override;
    bool GridLines() const override;
    bool TrendDefault() const override;
    void NotifyAllViews(int code, STKPTR stock, int param, const void* data) override;
    bool QuoteOptions(int& scrollMode) override;
    // "选择板块": the user blocks, "新建" and "修改" hidden.
    bool ChooseBlock(STKPTR stock, int& blockId) override;
    void BlockSettings() override;
    bool HasAlarmEditor() const override;
    void AddAlarm(STKPTR stock, const std::string& caption) override;

private:
    TMFrame& m_frame;
};
