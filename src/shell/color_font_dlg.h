#pragma once

#include <QDialog>

#include "core/util_data.h"
#include "platform/win_types.h"

class QComboBox;
class QListWidget;
class QPushButton;

// The colours and fonts of a theme ("颜色和字体"), edited in the program: the 64 colours and 16
// fonts of [Color<n>] / [Font<n>] of the user's SETTING.INI. OK writes the theme's two sections
// and LastTheme, reloads the settings and posts 2128 (mode 0) to the main window.
class TColorFontDlg : public QDialog {
    Q_OBJECT

public:
    TColorFontDlg(TUtilData& settings, HWND mainWindow, QWidget* owner = nullptr);

    QComboBox* ThemeBox;
    QListWidget* ColorList;
    QListWidget* FontList;
    QPushButton* OkButton;
    QPushButton* CancelButton;

    // The edits of the list items (tests set them directly).
    void SetColor(int index, COLORREF color);
    void SetFont(int index, const TFontInfo& font);
    COLORREF Color(int index) const { return m_colors[index]; }
    const TFontInfo& Font(int index) const { return m_fonts[index]; }

    void ThemeChange();
    bool Apply();

private:
    void ShowTheme();
    void ChooseColor(int index);
    void ChooseFont(int index);

    TUtilData& m_settings;
    HWND m_mainWindow;
    int m_theme = 0;
    COLORREF m_colors[TUtilData::kColorCount] = {};
    TFontInfo m_fonts[TUtilData::kFontCount] = {};
};
