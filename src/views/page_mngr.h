#pragma once

#include <QDialog>

#include "views/page_index.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The page manager ("页面管理") over the page list: the name and target of a page being saved
// (save use), or deleting and reordering the saved pages (manage use).
class TPageMngr : public QDialog {
    Q_OBJECT

public:
    explicit TPageMngr(QWidget* owner = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QListWidget* ListBox1;
    QPushButton* Button1;
    QPushButton* Button2;
    QLineEdit* Edit1;
    QPushButton* XPButton1;
    QPushButton* XPButton2;

    CPageData result{};  // zero path: a new page
    int chosenIndex = -1;
    bool changed = false;

    // Manage use: "删除" and "关闭"; the page in use cannot be deleted.
    void SetManageMode(const std::string& inUsePath);
    // Save use: runs the dialog modally; true on OK with the result and the chosen index.
    static bool ChooseForSave(QWidget* owner, CPageData& result, int& index);

    void ListBox1Click();
    // Save use: true when the dialog closes with OK. Manage use: deletes the selected page.
    bool Button1Click();
    void XPButton1Click();
    void XPButton2Click();

private:
    bool ManageMode() const { return m_manage; }
    void MoveSelected(int delta);
    void DeleteSelected();

    bool m_manage = false;
    std::string m_inUsePath;
};
