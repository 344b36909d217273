#pragma once

#include <QDialog>

#include "core/hot_keys.h"

class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTableWidget;
class TUtilData;

// The hot-key editor ("设置快捷键"): one row per command in the order of the order keys, the key
// text in column 1. OK checks every text against the hot-key format on a copy of the table and
// commits it (memory and HotKey.ini) only when all of them are accepted.
class TSetHotkeyDlg : public QDialog {
    Q_OBJECT

public:
    explicit TSetHotkeyDlg(TUtilData& settings, QWidget* owner = nullptr);

    QTabBar* XPTabControl1;
    QTableWidget* XPStringGrid1;
    QPlainTextEdit* XPMemo1;
    QPushButton* XPButton1;
    QPushButton* XPButton2;

    void XPTabControl1Change();
    // False (the dialog stays open) when the user chose to correct a text by hand.
    bool XPButton1Click();

private:
    int RowOf(int number) const;

    TUtilData& m_settings;
};

// The hot-key help ("快捷键说明"): the default keys; "自定义快捷键" opens the editor.
class Thotkeydlg : public QDialog {
    Q_OBJECT

public:
    explicit Thotkeydlg(QWidget* owner = nullptr);

    QPlainTextEdit* XPMemo1;
    QPushButton* Button1;
    QPushButton* XPButton1;

signals:
    // The main window runs its hot-key definition command.
    void defineHotKeys();
};
