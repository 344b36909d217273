/*
 * Drives the page from two sides: the user's button, and a script run reporting its start, lines
 * and end. A run ending without failures leaves through the same path as a click, while failures
 * keep the page open until one.
 */
#include "tradepanel/order_task_page.h"

#include "platform/message_box.h"

TOrderTaskPage::TOrderTaskPage(QPlainTextEdit* memo, QPushButton* button, std::function<void(bool)> open)
    : m_memo(memo), m_button(button), m_open(std::move(open))
{
}

void TOrderTaskPage::Run()
{
    if (!m_runner || m_runner->Tasks().IsEmpty())
        return;
    if (m_runner->Running())
        m_runner->RunOrderScriptStep();
    else
        m_runner->StartOrderScript();
}

void TOrderTaskPage::ButtonClicked()
{
    if (m_runner && !m_runner->Tasks().IsEmpty()) {
        if (MessageBox(0, "中止所有的任务吗？  ", "确认", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) != IDYES)
            return;
        m_runner->AbortByUser();
    }
    // Checked only here because the widgets are QPointers, which turn null if the message box's
    // event loop outlives them.
    if (m_memo)
        m_memo->clear();
    if (m_button)
        m_button->setText(QStringLiteral("确认"));
    // The callback must be set: calling an empty std::function throws.
    m_open(false);
}

void TOrderTaskPage::ScriptStarted()
{
    if (!m_memo || !m_button)
        return;
    m_memo->clear();
    m_button->setText(QStringLiteral("中止"));
    m_button->setEnabled(true);
    m_open(true);
}

void TOrderTaskPage::ScriptLine(const std::string& line)
{
    if (m_memo)
        m_memo->appendPlainText(QString::fromStdString(line));
}

void TOrderTaskPage::ScriptEnded(int failures)
{
    if (failures > 0) {
        if (m_button)
            m_button->setText(QStringLiteral("确定"));  // the user reads the failures and closes the page
        return;
    }
    ButtonClicked();
}
