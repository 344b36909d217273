/*
 * Shows news titles under a row of type tabs and a row of branch tabs, with a search box, and
 * swaps in a text box for the opened item. Tabs and searches set m_type, m_branch and
 * m_searchText, and RefreshList rebuilds the model from the news index with all three applied.
 * ShowItem reads an item's file or requests it and notes the id in m_pendingId; ShowInfoFile later
 * fills in the text when the file is there. The tab tables must be loaded before a tab is
 * selected.
 */
#include "info/msg_form.h"

#include <cstdio>

#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>

#include "info/info_services.h"
#include "info/info_text_box.h"
#include "info/list_text_view_p.h"
#include "info/news_list_model.h"
#include "info/news_type_tree.h"
#include "info/sel_news_types.h"
#include "info/text_printer.h"
#include "market/market_env.h"
#include "market/news_index.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "views/view_colors.h"

namespace {

constexpr size_t kMaxNewsText = 4u << 20;
// The second strip starts at 24 and is 24 high, so the list begins one pixel below it.
constexpr int kTopHeight = 49;

std::string SettingFile() { return market::UserFolder() + "SETTING.INI"; }

std::string NewsFileName(uint32_t id)
{
    // Id 1234 gives 00001234.txt. The largest 32-bit id has 10 digits, which with the extension
    // and NUL takes 15 bytes.
    char name[16];
    std::snprintf(name, sizeof name, "%08u.txt", id);
    return name;
}

}  // namespace

TMsgForm::TMsgForm(QWidget*, TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
                   std::shared_ptr<TViewHistory> history, SplitNode* node)
    : TChildView(host, record, std::move(layout), std::move(history), node)
{
    // With no stored record to take attributes from, the view starts from the defaults of the news
    // kind.
    if (!record)
        InitViewAttr(kViewNews, &m_attr);
    const QString tabStyle = QStringLiteral(
        "QTabBar::tab { color: rgb(220,220,220); background: rgb(32,32,32); padding: 1px 10px; border: 1px solid rgb(90,90,90); }"
        "QTabBar::tab:selected { color: rgb(255,255,0); background: rgb(0,0,128); }");
    m_typeBar = new QTabBar(this);
    m_typeBar->setDrawBase(false);
    m_typeBar->setExpanding(false);
    m_typeBar->setStyleSheet(tabStyle);
    m_typeBar->setContextMenuPolicy(Qt::CustomContextMenu);
    m_branchBar = new QTabBar(this);
    m_branchBar->setDrawBase(false);
    m_branchBar->setExpanding(false);
    m_branchBar->setStyleSheet(tabStyle);
    m_searchBox = new QComboBox(this);
    m_searchBox->setEditable(true);
    m_searchBox->setMaxVisibleItems(5);
    auto* find = new QPushButton(QStringLiteral("查找"), this);
    m_findButton = find;
    m_model = new TNewsListModel(this);
    m_list = new QListView(this);
    SetUpList(m_list);
    m_list->setModel(m_model);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_text = new TInfoTextBox(this);
    m_text->hide();

    // tabBarClicked comes from the user alone. currentChanged would also fire while tabs are
    // rebuilt or set from code, and would run the selection again from inside itself.
    connect(m_typeBar, &QTabBar::tabBarClicked, this, [this](int tab) { SelectTypeTab(tab); });
    connect(m_typeBar, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("新闻类型(&T)"), this, [this] { ChooseTypes(); });
        menu.exec(m_typeBar->mapToGlobal(at));
    });
    connect(m_branchBar, &QTabBar::tabBarClicked, this, [this](int tab) { SelectBranchTab(tab); });
    connect(find, &QPushButton::clicked, this, [this] { Search(m_searchBox->currentText()); });
    connect(m_searchBox->lineEdit(), &QLineEdit::returnPressed, this, [this] { Search(m_searchBox->currentText()); });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) { OpenRow(index); });
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex& index) { OpenRow(index); });
    connect(m_text, &TInfoTextBox::escapePressed, this, [this] { ShowList(); });
    connect(m_text, &TInfoTextBox::enterPressed, this, [this] { ShowList(); });
    // The text box handles its own mouse presses, so it has to report them for this view to become
    // the active one.
    connect(m_text, &TInfoTextBox::clicked, this, [this] { Activate(); });

    LoadTypeTabs();
    ApplyColors();
    LoadSearchHistory();
}

TMsgForm::~TMsgForm() = default;

void TMsgForm::SetUpList(QListView* list)
{
    // One row is measured for all, and rows are laid out 200 at a time from the event loop, which
    // keeps a long list from blocking the window.
    list->setUniformItemSizes(true);
    list->setLayoutMode(QListView::Batched);
    list->setBatchSize(200);
}

void TMsgForm::AfterCreate()
{
    TChildView::AfterCreate();
    m_list->setFocus();
    // Does the first fill of the list; the constructor just prepares the tabs.
    SelectTypeTab(0);
}

void TMsgForm::LoadTypeTabs()
{
    const std::string file = info::NewsTypeFile();
    info::NewsTypeFilter filter;
    filter.Parse(ReadProfileString("NEWSTYPE", "Filter", "0,0,0,0", file));
    // Entry i is the type behind tab i, with 0 for all types, so both must grow together. If the
    // filter has types 2 and 5, the table is 0, 2, 5 and a click on tab 2 selects type 5.
    m_typeTabs.assign(1, 0);
    while (m_typeBar->count())
        m_typeBar->removeTab(0);
    m_typeBar->addTab(QStringLiteral("所有类型"));
    // The size includes the first tab for all types, so that tab counts towards the limit. Types
    // without a name get no tab.
    for (int t = 1; t <= info::kNewsTypes && int(m_typeTabs.size()) < kMaxTypeTabs; ++t) {
        if (!filter.Has(t))
            continue;
        const std::string name = info::NewsTypeName(file, t);
        if (name.empty())
            continue;
        m_typeTabs.push_back(uint8_t(t));
        m_typeBar->addTab(GbkToQString(name));
    }
}

// Tab 0 stands for all branches, so tab n belongs to branches[n - 1]. A type not found in
// NewsTypes has tab 0 alone.
void TMsgForm::LoadBranchTabs()
{
    while (m_branchBar->count())
        m_branchBar->removeTab(0);
    m_branchBar->addTab(QStringLiteral(" 全部 "));
    if (const info::cls_msg_search* type = info::NewsTypes().Find(int(m_type)))
        for (const info::cls_msg_branch& b : type->branches)
            m_branchBar->addTab(GbkToQString(b.name));
    m_branchBar->setCurrentIndex(0);
}

void TMsgForm::SelectTypeTab(int tab)
{
    if (tab < 0 || tab >= int(m_typeTabs.size()))
        return;
    m_typeBar->setCurrentIndex(tab);
    m_type = m_typeTabs[size_t(tab)];
    // Reset before the refresh, since a branch number of the previous type would pick an unrelated
    // branch of the new one.
    m_branch = 0;
    LoadBranchTabs();
    ShowList();
    RefreshList();
    // RefreshList keeps the old row number, so a new type has to be moved to its first row here.
    m_list->setCurrentIndex(m_model->index(0));
}

void TMsgForm::SelectBranchTab(int tab)
{
    if (tab < 0 || tab >= m_branchBar->count())
        return;
    m_branchBar->setCurrentIndex(tab);
    m_branch = tab;
    ShowList();
    RefreshList();
}

void TMsgForm::RefreshList()
{
    // Taken before the model is refilled, which can drop the current index. It is the row number
    // that is kept, not the item, so the selection may land on another title after new items
    // arrive.
    const int row = m_list->currentIndex().row();
    std::vector<NEWSENTRY> entries;
    TNewsIndex* index = NewsIndex();
    if (index && index->Count() > 0) {
        // The buffer is sized for the whole index, then cut to the number List returns for this
        // type.
        entries.resize(size_t(index->Count()));
        entries.resize(size_t(index->List(m_type, entries.data(), index->Count())));
    }
    // Looked up afresh on each refresh because ChooseTypes reloads NewsTypes, after which an older
    // pointer could dangle.
    const info::cls_msg_search* type = info::NewsTypes().Find(int(m_type));
    const info::cls_msg_branch* branch =
        type && m_branch > 0 && m_branch <= int(type->branches.size()) ? &type->branches[size_t(m_branch - 1)] : nullptr;
    if (branch || !m_searchText.isEmpty()) {
        std::erase_if(entries, [&](const NEWSENTRY& e) {
            // A title may fill its array without a NUL, so its length is bounded. An entry must
            // pass both the branch and the search text to stay.
            const std::string_view title(e.title, strnlen(e.title, sizeof e.title));
            if (branch && !branch->Matches(title))
                return true;
            return !m_searchText.isEmpty() && !GbkToQString(title).contains(m_searchText, Qt::CaseInsensitive);
        });
    }
    m_model->SetEntries(std::move(entries), index && index->UpdatePending());
    // A row that no longer exists falls back to the first.
    m_list->setCurrentIndex(m_model->index(row < 0 || row >= m_model->rowCount() ? 0 : row));
}

// Empty or blank text removes the search filter and leaves the history as it is.
void TMsgForm::Search(const QString& text)
{
    m_searchText = text.trimmed();
    if (!m_searchText.isEmpty()) {
        // Cut to 63 bytes first, the same limit LoadSearchHistory reads with, so a repeated long
        // search equals its stored entry. The filter itself uses the uncut text.
        const std::string gbk = GbkCut(QStringToGbk(m_searchText), 63);
        // Removing the old entry before inserting at the front moves a repeated search to the top
        // instead of listing it twice.
        std::erase(m_history, gbk);
        m_history.insert(m_history.begin(), gbk);
        if (m_history.size() > size_t(kMaxSearchHistory))
            m_history.resize(kMaxSearchHistory);
        SaveSearchHistory();
    }
    ShowList();
    RefreshList();
}

void TMsgForm::LoadSearchHistory()
{
    m_history.clear();
    m_searchBox->clear();
    for (int i = 1; i <= kMaxSearchHistory; ++i) {
        const std::string value =
            ReadProfileString("MRU", ("NewsSearch" + std::to_string(i)).c_str(), "", SettingFile(), 63);
        if (value.empty())
            continue;
        m_history.push_back(value);
        m_searchBox->addItem(GbkToQString(value));
    }
    // Adding the first item to an empty combo box makes it current, so the edit field is cleared
    // again.
    m_searchBox->setCurrentText(QString());
}

void TMsgForm::SaveSearchHistory()
{
    m_searchBox->clear();
    for (int i = 0; i < kMaxSearchHistory; ++i) {
        const std::string key = "NewsSearch" + std::to_string(i + 1);
        // Slots beyond the history pass null, which in the Win32 call of this name deletes the
        // key, so no stale entries remain after the list.
        const char* value = size_t(i) < m_history.size() ? m_history[size_t(i)].c_str() : nullptr;
        WritePrivateProfileString("MRU", key.c_str(), value, SettingFile());
        if (value)
            m_searchBox->addItem(GbkToQString(value));
    }
    // Clearing and refilling the box changed its edit field, so the active search text is put
    // back.
    m_searchBox->setCurrentText(m_searchText);
}

void TMsgForm::OpenRow(const QModelIndex& index)
{
    const int64_t id = m_model->IdAt(index.row());
    // This row stands for no item: opening it asks for items older than the oldest of the current
    // type and leaves the list on screen.
    if (id == TNewsListModel::kMoreLine) {
        if (info::IInfoRequests* requests = info::InfoRequests())
            requests->RequestNewsIndex(1, m_type);
        return;
    }
    // Rows with an id of 0 or below have no text to open.
    if (id > 0)
        ShowItem(uint32_t(id));
}

bool TMsgForm::ShowItem(uint32_t id)
{
    // Emptied first so the previous item's text is not seen while this one is being fetched.
    m_text->SetGbkText({});
    info::SwapShown(m_list, m_text);
    m_shownId = id;
    if (TNewsIndex* index = NewsIndex()) {
        NEWSENTRY e;
        if (index->FindById(id, &e))
            m_model->MarkRead(id);
    }
    std::string text;
    const std::string path = info::NewsTextPath(NewsFileName(id));
    if (!path.empty() && ReadWholeFile(path, kMaxNewsText, text)) {
        m_pendingId = 0;
        m_text->SetGbkText(text);
        return true;
    }
    // Set before the request, so a reply that arrives during the call already finds the id in
    // ShowInfoFile.
    m_pendingId = id;
    if (info::IInfoRequests* requests = info::InfoRequests())
        requests->RequestNews(id);
    return false;
}

void TMsgForm::ShowList()
{
    info::SwapShown(m_text, m_list);
}

bool TMsgForm::TextShown() const { return !m_text->isHidden(); }

// Refreshes the list in any case, then fills the text if the item on screen is still waiting for
// it. If the file is still missing, m_pendingId stays set for the next call and no new request is
// sent.
void TMsgForm::ShowInfoFile()
{
    RefreshList();
    if (TextShown() && m_pendingId && m_pendingId == m_shownId) {
        std::string text;
        const std::string path = info::NewsTextPath(NewsFileName(m_pendingId));
        if (!path.empty() && ReadWholeFile(path, kMaxNewsText, text)) {
            m_pendingId = 0;
            m_text->SetGbkText(text);
        }
    }
}

void TMsgForm::SelectCurrentItem()
{
    if (!m_shownId)
        return;
    // The item may be absent from the current type, branch or search; the selection then stays
    // where it is.
    const int row = m_model->RowOf(m_shownId);
    if (row >= 0)
        m_list->setCurrentIndex(m_model->index(row));
}

void TMsgForm::AddNoticeLine(const std::string& lineGbk) { m_model->AddNotice(lineGbk); }

void TMsgForm::ChooseTypes()
{
    TSelNewsTypes dialog(this, info::NewsTypeFile());
    if (dialog.exec() != QDialog::Accepted || !dialog.Changed())
        return;
    // Stored first because LoadTypeTabs reads the filter back from the file. Tab numbers shift
    // when the types change, so the selection starts again at tab 0.
    WritePrivateProfileString("NEWSTYPE", "Filter", dialog.ChosenFilter().Format().c_str(), info::NewsTypeFile());
    info::NewsTypes().Load(info::NewsTypeFile());
    LoadTypeTabs();
    SelectTypeTab(0);
}

int TMsgForm::Notify(int code, STKPTR stock, int param, const void* data)
{
    // Pages the open text down; with the list showing, the same code goes on to the base class.
    if (code == 8 && param == 0 && TextShown()) {
        m_text->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return 1;
    }
    if (code == 15) {
        // At either end of the range nothing is redrawn, yet the code still counts as handled.
        if (info::StepFontSize(m_fontStep, param))
            ApplyColors();
        return 1;
    }
    return TChildView::Notify(code, stock, param, data);
}

void TMsgForm::ApplyColors()
{
    m_text->ApplyTheme(m_fontStep);
    info::StyleItemList(m_list, m_fontStep);
    // Paints the gaps between the strips in the theme's background.
    setAutoFillBackground(true);
    QPalette own = palette();
    own.setColor(QPalette::Window, views::ToQColor(views::ThemeColor(views::kColorBackground)));
    setPalette(own);
}

void TMsgForm::Print()
{
    QStringList lines;
    if (TextShown()) {
        // The full text is used, so pieces not yet in the editor are printed too.
        lines = m_text->FullText().split(QLatin1Char('\n'));
    } else {
        // Printing starts at the first visible row. A point with no row under it gives -1, which
        // becomes 0.
        for (int r = std::max(0, m_list->indexAt(QPoint(2, 2)).row()); r < m_model->rowCount(); ++r)
            lines << m_model->data(m_model->index(r), Qt::DisplayRole).toString();
    }
    info::PrintLines(this, lines);
}

void TMsgForm::resizeEvent(QResizeEvent* event)
{
    TChildView::resizeEvent(event);
    const int w = width();
    for (QWidget* strip : {static_cast<QWidget*>(m_typeBar), static_cast<QWidget*>(m_branchBar),
                           static_cast<QWidget*>(m_searchBox), m_findButton})
        strip->show();
    m_typeBar->setGeometry(0, 0, w, 22);
    // At width 800 the search part takes 260: branch tabs 0 to 540, box 540 to 740, button 742 to
    // 798. At width 400 it takes half, 200.
    const int searchWidth = std::min(260, w / 2);
    m_branchBar->setGeometry(0, 24, w - searchWidth, 24);
    m_searchBox->setGeometry(w - searchWidth, 24, searchWidth - 60, 23);
    m_findButton->setGeometry(w - 58, 24, 56, 23);
    m_list->setGeometry(0, kTopHeight, w, std::max(0, height() - kTopHeight));
    // List and text replace each other, so they share one rectangle.
    m_text->setGeometry(m_list->geometry());
}
