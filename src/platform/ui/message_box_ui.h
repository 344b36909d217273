#pragma once

// Installs the QMessageBox handler of the core MessageBox: icon from MB_ICON*, buttons from
// MB_TYPEMASK, MB_DEFBUTTONn as default, MB_TOPMOST as a stay-on-top window. Needs a QApplication.
void InstallMessageBoxUi();
