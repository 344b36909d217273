#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "core/util_data.h"
#include "platform/win_types.h"

class QColor;
class QComboBox;
class QListWidget;
class QPushButton;

// The themes' [Color<n>] Name (GBK) in the settings file, up to the first theme without one.
std::vector<std::string> ReadThemeNames(const std::string& settingFile);
// Makes theme the one in use and writes it as LastTheme; its colours and fonts are not read.
void SaveLastTheme(TUtilData& settings, int theme);

// The colours and fonts of a theme ("颜色和字体"), edited in the program: the 64 colours and 16
// fonts of [Color<n>] / [Font<n>] of the user's SETTING.INI, the themes listed by their Name and
// the colours by what they paint. OK writes the theme's two sections (keeping its name) and
// LastTheme, reloads the settings and posts 2128 (mode 0) to the main window.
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
    int ThemeCount() const { return int(m_themeNames.size()); }
    QColor SwatchFrame() const;

    TUtilData& m_settings;
    HWND m_mainWindow;
    std::vector<std::string> m_themeNames;  // GBK, by theme number; empty for an unnamed theme
    int m_theme = 0;
    COLORREF m_colors[TUtilData::kColorCount] = {};
    TFontInfo m_fonts[TUtilData::kFontCount] = {};
};
