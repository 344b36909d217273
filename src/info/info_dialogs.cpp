/*
 * Bare bodies for three information dialogs: the constructors and SetState just store what they
 * are given, every other member does nothing, and InfoLinkDialog reports that no dialog exists.
 */
#include "info/info_link_dlg.h"
#include "info/qq_msg_dlg.h"
#include "info/sys_msg_dlg.h"

void TInfoLinkDlg::FillList() {}
void TInfoLinkDlg::ApplyColours() {}
void TInfoLinkDlg::OnStockData() {}
TInfoLinkDlg* InfoLinkDialog() { return nullptr; }

TSysMsgDlg::TSysMsgDlg(QWidget*, std::string textFile, std::string titleUtf8)
    : m_file(std::move(textFile)), m_title(std::move(titleUtf8))
{
}
void TSysMsgDlg::Show() {}

TQQMsgDlg::TQQMsgDlg(QWidget*, std::string textGbk) : m_text(std::move(textGbk)) {}
void TQQMsgDlg::SetState(int state) { m_state = state; }
void TQQMsgDlg::Show() {}
