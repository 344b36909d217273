#include "shell/mframe.h"

#include <algorithm>
#include <cstring>

#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>

#include "core/util_data.h"
#include "formula/vm_index.h"
#include "formula/vm_index_manager.h"
#include "market/block_group.h"
#include "market/market_env.h"
#include "market/normal_clnt.h"
#include "market/ui/change_diag.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "shell/about_box.h"
#include "shell/cycle_order_dlg.h"
#include "shell/frame_hotkey_host.h"
#include "shell/quote_option_dlg.h"
#include "shell/righrbox.h"
#include "shell/set_hotkey_dlg.h"
#include "shell/version_notice.h"
#include "views/inte_sort.h"
#include "views/multi_view_main.h"
#include "views/page_index.h"
#include "views/page_mngr.h"
#include "views/table_def.h"

namespace {

constexpr const char* kUserInfoFile = "..\\CFG\\USERSETTING.INI";
constexpr const char* kServerFile = ".\\server.ini";

std::string UserFolderPath()
{
    std::string folder = UtilData() ? UtilData()->UserFile("") : market::UserFolder();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// The page file of the index entry named as the page in use (empty for the default page).
std::string PathOfPage(const std::string& nameGbk)
{
    if (nameGbk.empty())
        return std::string();
    for (int i = 0; i < PageCount(); ++i) {
        const CPageData& entry = PageList()[i];
        if (std::string_view(entry.name, strnlen(entry.name, sizeof entry.name)) == nameGbk)
            return std::string(entry.path, strnlen(entry.path, sizeof entry.path));
    }
    return std::string();
}

// The indicator kind of a library name (0-3), -1 when the library has no such indicator.
int IndicatorKindOf(const std::string& nameGbk)
{
    const CVmIndexManager* library = VmIndexManager();
    const CVmIndex* index = library ? library->FindIndex(nameGbk.c_str()) : nullptr;
    return index ? int(index->flags & 3) : -1;
}

}  // namespace

void TMFrame::OpenQuoteOptions()
{
    TQuoteOptionDlg dlg(UserFolderPath(), IndicatorKindOf, m_hwnd, this);
    dlg.SetFuturesItems(false);
    dlg.LoadFromSettings();
    if (dlg.exec() == QDialog::Accepted)
        report::SaveTableDefs();  // the settings are saved: the quote tables' moved columns with them
}

bool TMFrame::QuoteOptionsOfTable(int& scrollMode)
{
    TQuoteOptionDlg dlg(UserFolderPath(), IndicatorKindOf, m_hwnd, this);
    dlg.LoadFromSettings();
    dlg.XPListBox1->hide();
    dlg.Panel1->hide();
    // The chart groups are hidden themselves, not only with their page: OK checks and writes only
    // what is not hidden.
    for (QGroupBox* group : {dlg.GroupBox1, dlg.GroupBox2, dlg.GroupBox3})
        group->hide();
    dlg.Panel2->show();
    dlg.Panel2->move(8, dlg.Panel2->y());
    if (scrollMode >= 0 && scrollMode < dlg.XPComboBox2->count())
        dlg.XPComboBox2->setCurrentIndex(scrollMode);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    scrollMode = dlg.XPComboBox2->currentIndex();
    return true;
}

void TMFrame::OpenCycleOrder()
{
    if (TUtilData* settings = UtilData()) {
        TCycleOrder dlg(*settings, this);
        dlg.exec();
    }
}

void TMFrame::N35Click()
{
    TUtilData* settings = UtilData();
    if (!settings)
        return;
    TSetHotkeyDlg dlg(*settings, this);
    if (dlg.exec() == QDialog::Accepted)
        TFrameHotkeyHost::UpdateHotkeyCaptions(*this);
}

void TMFrame::OpenHotkeyHelp()
{
    Thotkeydlg dlg(this);
    connect(&dlg, &Thotkeydlg::defineHotKeys, this, [this] { N35Click(); });
    dlg.exec();
}

void TMFrame::OpenPageManager()
{
    TPageMngr dlg(this);
    dlg.SetManageMode(PathOfPage(m_pageHost ? m_pageHost->PageName() : std::string()));
    dlg.exec();
}

void TMFrame::ShowUserInfo()
{
    TAboutBox box(this);
    box.loggedIn = m_loggedIn && m_requestClient;
    box.userName = m_loginUserGbk;
    // The account's end date travels in the date field of the server record (YYMMDD from it).
    box.endDate = m_requestClient ? int(m_requestClient->ServerRecord().DateNumber() % 1000000) : 0;
    box.Fill(kUserInfoFile, kServerFile);
    box.exec();
}

void TMFrame::ShowAboutBox()
{
    Trighrbox box(version::kProgramVersion, Trighrbox::WebSiteSetting(kProgramSetting), this);
    box.exec();
}

void TMFrame::ChangePassword()
{
    if (!m_loggedIn || !m_requestClient || !m_requestClient->IsAsync()) {
        MessageBox(m_hwnd, "未联机，无法修改密码。  ", "提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        return;
    }
    TChangeDiag dlg(m_loginUserGbk, m_loginPasswordGbk, false, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The server checks the log-in's password again and answers with a text (2533) either way; a
    // confirmation (reply 30) makes the new password this session's log-in (AdoptChangedPassword).
    std::string fresh = dlg.NewPassword();
    if (!m_requestClient->RequestChangePassword(fresh.c_str())) {
        std::fill(fresh.begin(), fresh.end(), '\0');
        MessageBox(m_hwnd, "网络故障，密码未修改。  ", "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
        return;
    }
    std::fill(m_pendingPasswordGbk.begin(), m_pendingPasswordGbk.end(), '\0');
    m_pendingPasswordGbk = std::move(fresh);
    m_passwordChangesSent = m_requestClient->Replies().PasswordChanges();
}

void TMFrame::AdoptChangedPassword()
{
    if (m_pendingPasswordGbk.empty() || !m_requestClient ||
        m_requestClient->Replies().PasswordChanges() == m_passwordChangesSent)
        return;
    // Kept in memory only: the reconnects and a later change (which sends the current password)
    // use it; the saved log-in of the connect dialog is the user's to update.
    std::fill(m_loginPasswordGbk.begin(), m_loginPasswordGbk.end(), '\0');
    m_loginPasswordGbk = std::move(m_pendingPasswordGbk);
    m_pendingPasswordGbk.clear();
    m_requestClient->SetLogin(m_loginUserGbk.c_str(), m_loginPasswordGbk.c_str());
}

std::vector<int> TMFrame::RankableBlocks() const
{
    std::vector<int> ids;
    if (!m_blocks)
        return ids;
    for (int id = 0; id < TBlockGroup::kMaxBlocks; ++id)
        if (m_blocks->FindBlockById(id) && TInteSort::CanRank(id))
            ids.push_back(id);
    return ids;
}

void TMFrame::BuildRankingMenu(QMenu* menu)
{
    menu->clear();
    for (const int id : RankableBlocks()) {
        const TBlock* block = m_blocks->FindBlockById(id);
        QAction* a = menu->addAction(GbkToQString(std::string_view(block->name, strnlen(block->name, sizeof block->name))));
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] { ShowRanking(id); });
    }
    if (menu->isEmpty())
        menu->addAction(QStringLiteral("（没有可排名的板块）"))->setEnabled(false);
}

void TMFrame::ShowRanking(int blockId)
{
    if (m_hotkeyHost)
        m_hotkeyHost->ShowRanking(blockId);
}
