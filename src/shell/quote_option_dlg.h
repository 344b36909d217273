#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QDialog>

#include "platform/win_types.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

// The options dialog ("参数设置") for new chart and quote windows: indicators, default period, K-line
// width and style, the information window and its data items, axis and wheel options. OK checks
// both indicator lists, then writes defui.ini [UI] and SETTING.INI [Parameter] of the user folder
// and posts 2128 to the main window for what the charts redraw.
class TQuoteOptionDlg : public QDialog {
    Q_OBJECT

public:
    // The library's answer for an indicator name: its kind (the two low type bits: 0 sub-chart,
    // 1 main-chart overlay, 2 main-chart indicator), -1 when the library has none.
    using IndicatorKind = std::function<int(const std::string& nameGbk)>;

    // userFolder ends with '/'; mainWindow receives 2128.
    TQuoteOptionDlg(std::string userFolder, IndicatorKind indicatorKind, HWND mainWindow, QWidget* owner = nullptr);

    // Items 11 and 12 read "持仓"/"仓差" for futures, else "金额"/"量比".
    void SetFuturesItems(bool futures);
    // Fills every control from the settings files (the caller shows the dialog after).
    void LoadFromSettings();

    QListWidget* XPListBox1;
    QWidget* Panel1;
    QWidget* Panel2;
    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QGroupBox* GroupBox3;
    QCheckBox *XPCheckBox1, *XPCheckBox2, *XPCheckBox3, *XPCheckBox4, *XPCheckBox5, *XPCheckBox6;
    QCheckBox *XPCheckBox7, *XPCheckBox8, *XPCheckBox9, *XPCheckBox10, *XPCheckBox11, *XPCheckBox100;
    QListWidget* XPCheckListBox1;  // item data: the item code
    QPushButton *XPButton1, *XPButton2, *XPButton3, *XPButton4, *XPButton5, *XPButton6;
    QLineEdit* XPEdit1;
    QLineEdit* XPEdit2;
    QComboBox* XPComboBox1;  // default period
    QComboBox* XPComboBox2;  // wheel mode
    QComboBox* XPComboBox3;  // K-line width

    void XPListBox1Click();
    void XPButton3Click();
    void XPButton4Click();
    void XPButton5Click();
    void XPButton6Click();
    // Validates and writes; false (the dialog stays open) on a validation error.
    bool XPButton1Click();

    // The data items: the codes of the comma list first, checked, then every other code unchecked.
    void FillDataItems(const std::string& detailItems);

    static int PeriodCodeOfIndex(int comboIndex);
    static int IndexOfPeriodCode(int periodCode);

private:
    std::string DefUi() const { return m_userFolder + "defui.ini"; }
    std::string Setting() const { return m_userFolder + "SETTING.INI"; }
    bool CheckMainChart(std::string& error) const;
    bool CheckSubChart(std::string& error) const;
    QString DataItemText(int code) const;
    void WriteProperty(uint32_t property) const;
    uint32_t ReadProperty() const;

    std::string m_userFolder;
    IndicatorKind m_indicatorKind;
    HWND m_mainWindow;
    bool m_futures = false;
};
