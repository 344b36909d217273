#include "shell/mframe.h"

#include <QLabel>
#include <QStatusBar>

TMFrame *MFrame = nullptr;

TMFrame::TMFrame(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Quorix"));
    setObjectName(QStringLiteral("MFrame"));
    auto *networkState = new QLabel(QStringLiteral("未联机"), this);
    networkState->setObjectName(QStringLiteral("NetworkState"));
    statusBar()->addPermanentWidget(networkState);
    resize(1280, 800);
}

TMFrame::~TMFrame()
{
    if (MFrame == this)
        MFrame = nullptr;
}
