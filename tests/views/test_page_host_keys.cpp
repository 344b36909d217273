#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/test_app.h"
#include "views/multi_view_child.h"
#include "views/multi_view_main.h"

namespace {

// The main window's stand-in: counts the keys that reach it.
class KeySink : public QWidget {
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        ++keys;
        event->accept();
    }
};

}  // namespace

TEST(PageHostKeys, AKeyThePaneDoesNotTakeReachesTheParentOnceAndStops)
{
    TestAppEnvironment::Get();
    KeySink sink;
    auto* host = new TMultiViewMain(&sink, 1, std::string());
    sink.resize(400, 300);
    host->resize(400, 300);
    ASSERT_NE(host->ActivePane(), nullptr);

    QKeyEvent key(QEvent::KeyPress, Qt::Key_6, Qt::NoModifier, QStringLiteral("6"));
    QCoreApplication::sendEvent(host, &key);
    // Nothing may be left circulating: a few rounds of the event loop change nothing.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(sink.keys, 1);

    // A key that comes up from the pane itself goes on to the parent and is not sent back.
    host->ActivePane()->setFocus();
    QKeyEvent fromPane(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    QCoreApplication::sendEvent(host->ActivePane(), &fromPane);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(sink.keys, 2);
}
