#pragma once

#include <QCoreApplication>

// The one application of a test program that needs no display (posted messages, timers and socket
// notifiers need it), made on first use unless the program has one already.
inline QCoreApplication& CoreTestApp()
{
    static int argc = 1;
    static char name[] = "vemo_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return app ? *app : *QCoreApplication::instance();
}
