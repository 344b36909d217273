#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "views/child_view.h"

class QComboBox;
class QListView;
class QModelIndex;
class QTabBar;
class QWidget;
class TInfoTextBox;
class TNewsListModel;

// The news view (view kind 8195): type tabs ("所有类型" and the chosen types), branch tabs of the type,
// a title search, the list of news newest first and the text of one item. Items whose text is not on
// disk are requested and shown when they arrive (reply 15).
class TMsgForm final : public TChildView {
    Q_OBJECT

public:
    static constexpr int kMaxTypeTabs = 128;  // "所有类型" and at most 127 types
    static constexpr int kMaxSearchHistory = 5;

    TMsgForm(QWidget* owner, TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
             std::shared_ptr<TViewHistory> history, SplitNode* node);
    ~TMsgForm() override;

    int Notify(int code, STKPTR stock, int param, const void* data) override;
    void AfterCreate() override;
    void ApplyColors() override;
    void Print() override;

    // Reload the news list and text, and select the current item again (reply 15).
    void ShowInfoFile();
    void SelectCurrentItem();
    // The news column the view shows (0 all).
    uint32_t NewsFilter() const { return m_type; }
    // Shows a notice line (message 2547) at the top of the list, GBK.
    void AddNoticeLine(const std::string& lineGbk);

    // Tabs from the type filter of the news-type file; the type strip and its table.
    void LoadTypeTabs();
    void SelectTypeTab(int tab);
    void SelectBranchTab(int tab);
    // Rebuilds the list of the chosen type, branch and search text.
    void RefreshList();
    // Shows the item's text, or requests it; false when it was requested.
    bool ShowItem(uint32_t id);
    // Finds titles that contain the text (decoded, so never across a character); empty shows all.
    void Search(const QString& text);
    void ShowList();
    // Opens the type selector and stores the confirmed choice.
    void ChooseTypes();

    // The list's settings: fixed row heights, rows laid out in batches (a long list shows its first
    // screen before the rest is placed).
    static void SetUpList(QListView* list);

    const std::vector<uint8_t>& TypeTabs() const { return m_typeTabs; }
    TNewsListModel* Model() const { return m_model; }
    TInfoTextBox* TextBox() const { return m_text; }
    QListView* List() const { return m_list; }
    bool TextShown() const;
    uint32_t ShownId() const { return m_shownId; }
    uint32_t PendingId() const { return m_pendingId; }
    const std::vector<std::string>& SearchHistory() const { return m_history; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LoadBranchTabs();
    void LoadSearchHistory();
    void SaveSearchHistory();
    void OpenRow(const QModelIndex& index);

    QTabBar* m_typeBar = nullptr;
    QTabBar* m_branchBar = nullptr;
    QComboBox* m_searchBox = nullptr;
    QWidget* m_findButton = nullptr;
    QListView* m_list = nullptr;
    TInfoTextBox* m_text = nullptr;
    TNewsListModel* m_model = nullptr;
    std::vector<uint8_t> m_typeTabs;
    std::vector<std::string> m_history;
    QString m_searchText;
    uint32_t m_type = 0;
    int m_branch = 0;  // 0 all, else branch index + 1 of the type's record
    uint32_t m_shownId = 0;
    uint32_t m_pendingId = 0;
    int m_fontStep = 0;
};
