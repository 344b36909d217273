/*
 * Feeds key events to the keyboard search form over a fake source with one indicator, one page and
 * two instruments. Text in Edit1 decides the matches listed in DrawGrid1, arrows move the row, and
 * Enter stores the choice in the form's result fields, which the tests read.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "controls/msg_draw_grid.h"
#include "platform/test_app.h"
#include "shell/smart_kb.h"
#include "shell/smart_kb_fixture.h"

namespace {

// sendEvent delivers the event before it returns and does not take ownership, so the event can
// live on the stack and the effects can be checked at once.
void Key(QWidget* target, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
}

class SmartKbForm : public ::testing::Test {
protected:
    SmartKbForm()
    {
        TestAppEnvironment::Get();
        source.indicators = {"MACD"};
        source.pages = {"p1"};
        source.markets.resize(1);
        source.markets[0].records = {Record(0, 0, "600600", "\xc7\xe0\xb5\xba"), Record(0, 1, "600601", "x")};
        form = std::make_unique<TSmartKB>(source, "/nonexistent/SETTING.INI");
        // A fixed year keeps the tests independent of the clock.
        form->SetCurrentYear(2026);
    }

    FakeSource source;
    std::unique_ptr<TSmartKB> form;
};

}  // namespace

TEST_F(SmartKbForm, EmptyTextShowsOneBlankDisabledRow)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("智能键盘"));
    // The name column takes the rest of the 151-pixel form, whatever the grid's size before it shows.
    EXPECT_EQ(form->DrawGrid1->ColWidth(0), 50);
    EXPECT_EQ(form->DrawGrid1->ColWidth(1), 101);
    EXPECT_EQ(form->DrawGrid1->RowCount(), 1);
    EXPECT_FALSE(form->DrawGrid1->isEnabled());
    // Enter on the empty list chooses nothing.
    Key(form->Edit1, Qt::Key_Return);
    EXPECT_FALSE(form->accepted);
}

TEST_F(SmartKbForm, TypedInitialsThenEnterChoosesTheInstrument)
{
    form->Prepare(QRect(0, 0, 800, 600), QStringLiteral("q"));
    // "q" came in through Prepare, so the text is now "qd". It matches the first record by its
    // name, as neither code has letters.
    form->Edit1->insert(QStringLiteral("d"));
    ASSERT_TRUE(form->DrawGrid1->isEnabled());
    ASSERT_EQ(form->Matcher().RowCount(), 1);
    Key(form->Edit1, Qt::Key_Return);
    EXPECT_TRUE(form->accepted);
    EXPECT_EQ(form->resultKind, TSmartKB::InstrumentOrIndicator);
    EXPECT_EQ(form->chosenRowKind, SmartKbRow::Instrument);
    EXPECT_EQ(form->viewAttr.keyMarket, 0);
    EXPECT_EQ(form->viewAttr.keyIndex, 0);
    EXPECT_TRUE(form->Edit1->text().isEmpty());
}

TEST_F(SmartKbForm, ArrowsMoveTheSelectionAndPagesAreChosenByNumber)
{
    // The common start of 600600 and 600601, so both are listed. The second Down below stays on
    // row 1, the last one.
    form->Edit1->setText(QStringLiteral("60060"));
    ASSERT_EQ(form->Matcher().RowCount(), 2);
    Key(form->Edit1, Qt::Key_Down);
    EXPECT_EQ(form->DrawGrid1->Row(), 1);
    Key(form->Edit1, Qt::Key_Down);
    EXPECT_EQ(form->DrawGrid1->Row(), 1);
    Key(form->Edit1, Qt::Key_Return);
    EXPECT_EQ(form->viewAttr.keyIndex, 1);

    form->Edit1->setText(QStringLiteral(".1"));
    Key(form->Edit1, Qt::Key_Return);
    EXPECT_EQ(form->resultKind, TSmartKB::PageResult);
    // The number typed after the dot is kept as it is: the only page is 1, not 0.
    EXPECT_EQ(form->chosenIndex, 1);
}

TEST_F(SmartKbForm, TextTypedOnTheListGoesToTheEditAndEscCancels)
{
    form->Edit1->setText(QStringLiteral("M"));
    ASSERT_TRUE(form->DrawGrid1->isEnabled());
    // The key code and the text differ on purpose: "MA" shows that the event's text is appended,
    // not the character of the key.
    Key(form->DrawGrid1, Qt::Key_Period, QStringLiteral("A"));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("MA"));
    Key(form->Edit1, Qt::Key_Escape);
    EXPECT_FALSE(form->accepted);
}
