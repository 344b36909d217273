#pragma once

#include <functional>

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "trading/order_script_runner.h"

// The order-task page of the trading panel: a run's lines in the memo, "中止" on the button while
// tasks remain and "确定" after a run with failures. The panel shows and leaves the page.
class TOrderTaskPage final : public IOrderScriptView {
public:
    // open(true) switches the panel to the task page, open(false) returns to the page before it.
    TOrderTaskPage(QPlainTextEdit* memo, QPushButton* button, std::function<void(bool)> open);

    void SetRunner(TOrderScriptRunner* runner) { m_runner = runner; }
    TOrderScriptRunner* Runner() const { return m_runner; }
    // Queued tasks start a run, or the running one places them.
    void Run();
    // The page's button: with tasks left asks "中止所有的任务吗？" and drops them; then leaves the page.
    void ButtonClicked();

    void ScriptStarted() override;
    void ScriptLine(const std::string& line) override;
    void ScriptEnded(int failures) override;

private:
    QPointer<QPlainTextEdit> m_memo;
    QPointer<QPushButton> m_button;
    std::function<void(bool)> m_open;
    TOrderScriptRunner* m_runner = nullptr;
};
