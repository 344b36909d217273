/*
 * Routes each message box to the installed handler, or prints it to stderr and answers with the
 * default button. The handler is shared between threads under a mutex, and the answer is an ID
 * such as IDOK.
 */
#include "platform/message_box.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex g_boxMutex;
MessageBoxHandler g_boxHandler;

}  // namespace

int DefaultMessageBoxButton(UINT flags)
{
    int buttons[3] = {IDOK, 0, 0};
    int count = 1;
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        buttons[0] = IDOK;
        buttons[1] = IDCANCEL;
        count = 2;
        break;
    case MB_YESNO:
        buttons[0] = IDYES;
        buttons[1] = IDNO;
        count = 2;
        break;
    case MB_YESNOCANCEL:
        buttons[0] = IDYES;
        buttons[1] = IDNO;
        buttons[2] = IDCANCEL;
        count = 3;
        break;
    default:
        break;
    }
    int index = 0;
    if ((flags & MB_DEFMASK) == MB_DEFBUTTON2)
        index = 1;
    else if ((flags & MB_DEFMASK) == MB_DEFBUTTON3)
        index = 2;
    // MB_YESNO | MB_DEFBUTTON2 gives index 1, IDNO; MB_OK | MB_DEFBUTTON3 gives index 2 of one
    // button and falls back to IDOK.
    return index < count ? buttons[index] : buttons[0];
}

int MessageBox(HWND owner, std::string_view textUtf8, std::string_view captionUtf8, UINT flags)
{
    MessageBoxHandler handler;
    {
        std::lock_guard lock(g_boxMutex);
        // Copied so that it runs unlocked: a handler may open another box or replace itself
        // without deadlock.
        handler = g_boxHandler;
    }
    const std::string text(textUtf8);
    const std::string caption(captionUtf8);
    if (handler)
        return handler(owner, text, caption, flags);
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return DefaultMessageBoxButton(flags);
}

void SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard lock(g_boxMutex);
    g_boxHandler = std::move(handler);
}
