#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/win_types.h"

// The one way the terminal shows a message box. The UI installs a handler at start-up
// (InstallMessageBoxUi); tests install their own. With none, the text goes to stderr and the
// default button (the first of the set) is the answer.

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_TOPMOST = 0x00040000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

using MessageBoxHandler = std::function<int(HWND, const std::string&, const std::string&, UINT)>;

int MessageBox(HWND owner, std::string_view textUtf8, std::string_view captionUtf8, UINT flags);
// An empty handler restores the stderr fallback.
void SetMessageBoxHandler(MessageBoxHandler handler);
// The button the flags make default (MB_DEFBUTTONn within the MB_TYPEMASK set).
int DefaultMessageBoxButton(UINT flags);
