#pragma once

#include <cstdint>
#include <string>

#include "market/stkptr.h"

// What the quote table asks of the main window, the clients and the dialogs of other
// subsystems. The shell installs its implementation at start-up; without one every answer is
// the conservative default (rights granted, no request client, no dialogs).
class IReportHost {
public:
    virtual ~IReportHost() = default;

    // The login's right to a market and instrument class.
    virtual bool HasMarketRight(int market, int cls) const;
    virtual bool HasRequestClient() const { return false; }
    // A server sort (request type 25): sequence, column code, block id (keys null) or up to 256
    // keys, the pane's id and flag 0 (re-sort) or 1 (quick-change refresh). False when not sent.
    virtual bool RequestSort(int sequence, int code, int blockId, const STKMS* keys, int count, int paneId, int flag);
    // The order panel's instrument.
    virtual void SetOrderContract(STKPTR) {}
    // The main window's "grid lines" and "trend chart by default" menu items.
    virtual bool GridLines() const { return false; }
    virtual bool TrendDefault() const { return false; }
    // Broadcast to every view of the page (codes as the views' Notify).
    virtual void NotifyAllViews(int, STKPTR, int, const void*) {}
    // The block chooser (caption "选择板块"); the chosen id, or false on Cancel.
    virtual bool ChooseBlock(STKPTR, int&) { return false; }
    // The main window's block settings command.
    virtual void BlockSettings() {}
    // The alarm editor for an instrument, named "%s(%s)" (GBK); offered only when there is one.
    virtual bool HasAlarmEditor() const { return false; }
    virtual void AddAlarm(STKPTR, const std::string&) {}
    // The quote options dialog on its quote-table page: the scroll mode (0 one row, 1 one page,
    // 2 next instrument) in and out; true after OK.
    virtual bool QuoteOptions(int&) { return false; }
};

namespace report {
IReportHost* ReportHost();  // never null
void SetReportHost(IReportHost* host);
}  // namespace report
