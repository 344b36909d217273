#pragma once

#include <memory>

#include "alarms/alarm.h"
#include "market/stkptr.h"

class QWidget;
class TAlarmHost;
class TAlarmWin;
class TAlartfm;

// The alarm windows of the main window: the triggered-alarm window and the alarm list, each created on
// first use and kept; the engine refreshes them through TAlarmWindows.
class TAlarmUi final : public TAlarmWindows {
public:
    TAlarmUi(TAlarm* engine, TAlarmHost* host);
    ~TAlarmUi() override;
    TAlarmUi(const TAlarmUi&) = delete;
    TAlarmUi& operator=(const TAlarmUi&) = delete;

    bool RefreshTriggeredIfVisible() override;
    void RefreshListIfVisible() override;

    // Message 2530 and "预警列表(&L)": the triggered-alarm window refreshed (or created) and shown; the
    // alarm list refreshed when it exists.
    void ShowTriggered();
    // "预警设置(&S)": the alarm list, created once.
    void ShowList();
    // "加入预警(&A)" of the views: a new alarm of the instrument through the condition dialog.
    bool AddAlarmFor(QWidget* owner, STKPTR stock);

    TAlarmWin* TriggeredWindow() const { return m_triggered.get(); }
    TAlartfm* ListWindow() const { return m_list.get(); }

private:
    TAlarm* m_engine;
    TAlarmHost* m_host;
    std::unique_ptr<TAlarmWin> m_triggered;
    std::unique_ptr<TAlartfm> m_list;
};
