#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "views/table_def.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabBar;

// The column editor ("编辑栏目") over the seven table definitions: each one's name, columns,
// widths and fixed columns. It edits a copy; OK writes the names to "TableDef%d" Name of the
// settings file and copies the definitions into the program-wide ones.
class TAdjTitle : public QDialog {
    Q_OBJECT

public:
    static constexpr int kNameBytes = 8;
    static constexpr int kColumnCodes = 39;

    TAdjTitle(TTableDefs& defs, std::string settingFile, QWidget* owner = nullptr);

    QTabBar* PageControl1;
    QLineEdit* Edit4;        // name
    QListWidget* ListBox1;   // chosen columns
    QListWidget* ListBox2;   // available columns
    QPushButton *Button3, *Button4, *Button7, *Button8, *Button5, *Button2;
    QLineEdit* Edit1;        // width of the current column
    QSpinBox* UpDown1;
    QLineEdit* Edit2;        // fixed columns
    QSpinBox* UpDown2;
    QLabel* Label36;

    void SelectTab(int index);
    void TabSheet1Show();
    void Button3Click();
    void Button4Click();
    void Button7Click();
    void Button8Click();
    void ListBox1Click();
    void Edit1Change();
    void Edit2Change();
    void Edit4Change();
    void Button5Click();

    // The working copy (tests).
    const TTableDef& Working(int k) const { return m_work[k]; }
    const std::string& Name(int k) const { return m_names[k]; }

private:
    void RefreshCaptions();
    void SwapColumns(int a, int b);

    TTableDefs& m_defs;
    std::string m_settingFile;
    TTableDef m_work[TTableDefs::kDefinitionCount];
    std::string m_names[TTableDefs::kDefinitionCount];  // GBK
    int m_shown = 0;
    std::vector<int> m_available;
    bool m_filling = false;
};
