#pragma once

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

// One application for the whole test program (a QApplication, so that the message-box test can show
// widgets offscreen); the thread that makes it is the GUI thread.
// It is destroyed after the last test, so that leak checking sees its memory released.
class TestAppEnvironment final : public ::testing::Environment {
public:
    static QCoreApplication& Get()
    {
        static int argc = 1;
        static char name[] = "vemo_platform_tests";
        static char* argv[] = {name, nullptr};
        if (!s_app) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            s_app = std::make_unique<QApplication>(argc, argv);
            ::testing::AddGlobalTestEnvironment(new TestAppEnvironment);
        }
        return *s_app;
    }
    void TearDown() override { s_app.reset(); }

private:
    static inline std::unique_ptr<QApplication> s_app;
};

inline QCoreApplication& TestApp() { return TestAppEnvironment::Get(); }

// Runs the event loop until done() or the time-out; false on time-out.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
