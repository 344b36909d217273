#include "shell/startup.h"

#include <QApplication>
#include <QMainWindow>

int WinMain(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorix"));
    window.show();
    app.exec();
    return 0;
}
