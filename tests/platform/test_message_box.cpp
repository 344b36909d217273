/*
 * Checks MessageBox with a custom handler, with none, and with the Qt handler that shows a real
 * dialog. The handler is shared state, so the fixture clears it after each test. Dialog tests must
 * schedule their clicks before calling MessageBox, because the call returns only once the box is
 * answered.
 */
#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/message_box.h"
#include "platform/ui/message_box_ui.h"
#include "test_app.h"

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    // A handler left installed would answer calls in later tests, and the lambda in the first test
    // refers to locals that are gone by then.
    void TearDown() override { SetMessageBoxHandler({}); }
};

TEST_F(MessageBoxTest, HandlerAnswersAndFallbackGivesDefaultButton)
{
    std::string seenText, seenCaption;
    UINT seenFlags = 0;
    SetMessageBoxHandler([&](HWND, const std::string& text, const std::string& caption, UINT flags) {
        seenText = text;
        seenCaption = caption;
        seenFlags = flags;
        return IDNO;
    });
    EXPECT_EQ(MessageBox(0, "盘剩余空间小于20M", "警告", MB_YESNO | MB_ICONWARNING), IDNO);
    EXPECT_EQ(seenText, "盘剩余空间小于20M");
    EXPECT_EQ(seenCaption, "警告");
    EXPECT_EQ(seenFlags, MB_YESNO | MB_ICONWARNING);

    SetMessageBoxHandler({});
    struct Case {
        UINT flags;
        int answer;
    };
    // With no handler the default button answers: MB_YESNO with MB_DEFBUTTON2 gives IDNO. A
    // default number beyond the existing buttons falls back to the first, so MB_OK with
    // MB_DEFBUTTON3 gives IDOK.
    const Case cases[] = {
        {MB_OK | MB_ICONERROR | MB_TOPMOST, IDOK}, {MB_OKCANCEL, IDOK},          {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO, IDYES},                         {MB_YESNO | MB_DEFBUTTON2, IDNO}, {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_OK | MB_DEFBUTTON3, IDOK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageBox(0, "text", "caption", c.flags), c.answer) << c.flags;
}

TEST_F(MessageBoxTest, UiHandlerShowsIconButtonsAndTopmost)
{
    TestApp();
    InstallMessageBoxUi();
    bool checked = false;
    // The zero timer fires inside the modal loop of the box, when it is already the active modal
    // widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QString::fromUtf8("错误"));
        EXPECT_EQ(box->text(), QString::fromUtf8("安装路径太深"));
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::No));
        EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
        // Shows that the checks really ran; without it, an answer of IDCANCEL alone would prove
        // little.
        checked = true;
        box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_EQ(MessageBox(0, "安装路径太深", "错误", MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONERROR | MB_TOPMOST),
              IDCANCEL);
    EXPECT_TRUE(checked);

    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->windowFlags() & Qt::WindowStaysOnTopHint);
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(MessageBox(0, "t", "c", MB_OK | MB_ICONINFORMATION), IDOK);

    // From another thread the box still opens on the GUI thread, and the caller gets the answer.
    std::atomic<int> answer {0};
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer clicker;  // runs inside the box's own event loop
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            icon = box->icon();
            box->button(QMessageBox::No)->click();
        }
    });
    // The timer repeats because the moment at which the worker's box appears is unknown; ticks
    // before that find no box and do nothing.
    clicker.start(5);
    std::thread worker([&] { answer = MessageBox(0, "q", "c", MB_YESNO | MB_ICONQUESTION); });
    // This thread has to run events before joining: the worker waits for a box that only this
    // thread can show.
    ASSERT_TRUE(PumpUntil([&] { return answer.load() != 0; }));
    EXPECT_EQ(icon, QMessageBox::Question);
    worker.join();
    EXPECT_EQ(answer.load(), IDNO);
}

}  // namespace
