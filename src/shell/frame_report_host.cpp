/*
 * Connects the quote table to the main window: most questions and actions are passed straight to
 * the frame, while a server sort is first matched to the pane that will receive its reply. The
 * constructor also registers for block edits and the destructor ends that, so the frame must
 * outlive this object.
 */
#include "shell/frame_report_host.h"

#include "market/normal_clnt.h"
#include "market/ui/edit_blk.h"
#include "shell/mframe.h"
#include "views/multi_view_child.h"
#include "views/multi_view_main.h"

TFrameReportHost::TFrameReportHost(TMFrame& frame) : m_frame(frame)
{
    // The listener holds a reference to the frame, not to this object. Clearing it in the
    // destructor stops later edits from being passed on.
    block_editor::SetEditsListener([&frame](const std::vector<int>& changed, const std::vector<int>& removed) {
        frame.BlocksEdited(changed, removed);
    });
}

TFrameReportHost::~TFrameReportHost() { block_editor::SetEditsListener({}); }

bool TFrameReportHost::ChooseBlock(STKPTR, int& blockId)
{
    // The chooser's result is written to blockId even when it is negative, so callers must check
    // the return value before using it.
    blockId = m_frame.ChooseUserBlock(false);
    return blockId >= 0;
}

void TFrameReportHost::BlockSettings() { m_frame.BlockSettings(); }

bool TFrameReportHost::HasMarketRight(int market, int cls) const { return m_frame.HasMarketRight(market, cls); }

bool TFrameReportHost::HasRequestClient() const
{
    return m_frame.RequestClient() && m_frame.RequestClient()->IsAsync();
}

bool TFrameReportHost::RequestSort(int sequence, int code, int, const STKMS* keys, int count, int paneId, int)
{
    TNormalClnt* client = m_frame.RequestClient();
    if (!client || !client->IsAsync())
        return false;
    // The reply goes to the pane that asked; a pane that is gone gets nothing sent.
    HWND target = 0;
    if (const TMultiViewMain* host = m_frame.PageHost())
        for (const TMultiViewChild* pane : host->Panes())
            if (pane && pane->PaneId() == paneId)
                target = pane->Handle();
    if (!target)
        return false;
    // Null keys are accepted only with a count of 0; a positive count without keys would make the
    // client read from a null pointer.
    if (count < 0 || (count > 0 && !keys))
        return false;
    // The sequence number goes along with the request so that the pane can match the reply to the
    // sort it asked for.
    return client->RequestSort(code, keys ? reinterpret_cast<const uint8_t*>(keys) : nullptr, keys ? count : 0, target,
                               uint32_t(sequence));
}

void TFrameReportHost::SetOrderContract(STKPTR stock) { m_frame.SetOrderContract(stock); }

bool TFrameReportHost::GridLines() const { return m_frame.GridLines(); }

bool TFrameReportHost::TrendDefault() const { return m_frame.TrendFirst(); }

bool TFrameReportHost::QuoteOptions(int& scrollMode) { return m_frame.QuoteOptionsOfTable(scrollMode); }

void TFrameReportHost::NotifyAllViews(int code, STKPTR stock, int param, const void* data)
{
    m_frame.NotifyAllViews(code, stock, param, data);
}

bool TFrameReportHost::HasAlarmEditor() const { return m_frame.Alarms() != nullptr; }

void TFrameReportHost::AddAlarm(STKPTR stock, const std::string&) { m_frame.AddAlarmFor(stock); }
