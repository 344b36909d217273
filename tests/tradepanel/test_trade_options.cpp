#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "panel_fixture.h"
#include "platform/profile.h"
#include "tradepanel/classic_order_buttons.h"
#include "tradepanel/order_entry.h"
#include "tradepanel/panel_floater.h"
#include "tradepanel/quick_order_strip.h"
#include "tradepanel/trade_option_dlg.h"

using namespace panel_test;

namespace {

std::string Script(const PanelTest& t, const char* key)
{
    return ReadProfileString("Script", key, "absent", t.engine->AccountFolder() + "Consign.ini");
}

}  // namespace

// OK writes the changed [Script] keys only and applies them: the classic layout with its keys, and
// the warning when keyboard orders meet one-click orders. Cancel changes nothing.
TEST(TradeOptions, OkWritesTheChangedKeysAndSwitchesTheLayout)
{
    PanelTest t;
    t.LogIn();
    t.panel->Entry->CheckBox1001->setChecked(true);
    t.panel->OpenOptions();
    ASSERT_TRUE(t.panel->OptionDlg);
    t.panel->OptionDlg->BoolBox("SimpleUI")->setChecked(false);
    t.panel->OptionDlg->reject();
    EXPECT_EQ(Script(t, "SimpleUI"), "absent");
    EXPECT_TRUE(t.panel->Entry->SimpleLayout());

    t.panel->OpenOptions();
    ASSERT_TRUE(t.panel->OptionDlg);
    t.panel->OptionDlg->BoolBox("SimpleUI")->setChecked(false);
    t.panel->OptionDlg->BoolBox("KeyboardOp")->setChecked(true);
    t.panel->OptionDlg->IntBox("TimeOut")->setValue(9);
    Boxes boxes;
    t.panel->OptionDlg->accept();
    EXPECT_EQ(Script(t, "SimpleUI"), "0");
    EXPECT_EQ(Script(t, "KeyboardOp"), "1");
    EXPECT_EQ(Script(t, "TimeOut"), "9");
    EXPECT_EQ(Script(t, "ResetUI"), "absent");
    EXPECT_EQ(Script(t, "TimeOutS"), "absent");
    EXPECT_EQ(t.panel->Settings().timeOut, 9);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first.rfind("您已同时启用“键盘下单”和“一键下单”。", 0), 0u);
    TOrderEntry& e = *t.panel->Entry;
    EXPECT_FALSE(e.SimpleLayout());
    EXPECT_TRUE(e.OwnerDrawPanel1->isVisibleTo(&e));
    EXPECT_FALSE(e.XPButton1032->isVisibleTo(&e));
    EXPECT_TRUE(e.OwnerDrawPanel1->Buttons[3]->KeyShown());

    // A new log-in reads the classic layout back.
    t.panel->OnTradeCloseClick(false);
    t.LogIn();
    EXPECT_FALSE(t.panel->Entry->SimpleLayout());
}

// The six classic buttons send side and open/close by their key; with keyboard orders the digit keys
// in the button panel do the same, without them they do nothing.
TEST(ClassicLayout, SixButtonsAndTheirKeysSendTheirOrders)
{
    PanelTest t;
    t.LogIn();
    TOrderEntry& e = *t.panel->Entry;
    e.SetSimpleLayout(false);
    e.ComboBox1001->setEditText("SR2702");  // an exchange with close-today: 平今 goes out as offset 2
    e.ComboBox1001Exit();
    e.XPEdit1002->setText("5703");
    e.CheckBox1001->setChecked(true);
    struct Case {
        int tag, buy, offset;
    };
    const Case cases[] = {{1, 1, 0}, {2, 0, 2}, {3, 0, 1}, {4, 0, 0}, {5, 1, 2}, {6, 1, 1}};
    for (const Case& c : cases) {
        g_inserts.clear();
        e.OwnerDrawPanel1->Buttons[c.tag - 1]->click();
        ASSERT_EQ(g_inserts.size(), 1u) << c.tag;
        EXPECT_EQ(g_inserts[0].buy, c.buy) << c.tag;
        EXPECT_EQ(g_inserts[0].offset, c.offset) << c.tag;
        EXPECT_EQ(g_inserts[0].price, 5703);
    }
    g_inserts.clear();
    e.OwnerDrawPanel1->Buttons[0]->setFocus();
    QTest::keyClick(e.OwnerDrawPanel1->Buttons[0], Qt::Key_4);
    EXPECT_TRUE(g_inserts.empty());
    e.SetKeyboardOrders(true);
    QTest::keyClick(e.OwnerDrawPanel1->Buttons[0], Qt::Key_4);
    ASSERT_EQ(g_inserts.size(), 1u);
    EXPECT_EQ(g_inserts[0].buy, 0);
    EXPECT_EQ(g_inserts[0].offset, 0);

    // Moving between the buttons keeps the highlight; leaving the button panel turns it white.
    t.host->show();
    t.host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(t.host.get()));
    e.OwnerDrawPanel1->Buttons[0]->setFocus();
    EXPECT_TRUE(e.OwnerDrawPanel1->Highlighted());
    e.OwnerDrawPanel1->Buttons[3]->setFocus();
    EXPECT_TRUE(e.OwnerDrawPanel1->Highlighted());
    EXPECT_EQ(e.OwnerDrawPanel1->palette().color(QPalette::Window), QColor(252, 222, 139));
    e.XPEdit1001->setFocus();
    EXPECT_FALSE(e.OwnerDrawPanel1->Highlighted());
    EXPECT_EQ(e.OwnerDrawPanel1->palette().color(QPalette::Window), QColor(Qt::white));

    // A bid of 0 does not change the price; a real one does.
    e.Label20->setText("0.00");
    e.Label20Click(e.Label20);
    EXPECT_EQ(e.XPEdit1002->text(), "5703");
    e.Label36->setText("5710.00");
    e.Label20Click(e.Label36);
    EXPECT_EQ(e.XPEdit1002->text(), "5710.00");
}

TEST(FloatingPanel, PlaceOfAStoredPositionAndHitCodes)
{
    const QRect main(0, 0, 1200, 900);
    struct Case {
        const char* stored;
        QRect place;
    };
    const QRect centred((1200 - 800) / 2, (900 - 201) / 2, 800, 201);
    const Case cases[] = {
        {"0,0,0,0", centred},          {"", centred},
        {"100,120,500,300", QRect(100, 120, 500, 300)},
        {"100,120,160,300", centred},  // too narrow
        {"1180,120,500,300", centred},  // at the right edge
        {"100,860,500,300", centred},   // at the bottom
        {"-480,120,500,300", centred},  // fewer than 30 pixels on the window
    };
    for (const Case& c : cases)
        EXPECT_EQ(tradepanel::FloatPlace(c.stored, main, 150), c.place) << c.stored;

    const QRect panel(0, 0, 400, 300);
    EXPECT_EQ(tradepanel::FloatHit(panel, {1, 1}), int(Qt::LeftEdge | Qt::TopEdge));
    EXPECT_EQ(tradepanel::FloatHit(panel, {200, 299}), int(Qt::BottomEdge));
    EXPECT_EQ(tradepanel::FloatHit(panel, {399, 150}), int(Qt::RightEdge));
    EXPECT_EQ(tradepanel::FloatHit(panel, {200, 10}), 0);
    EXPECT_EQ(tradepanel::FloatHit(panel, {200, 100}), -1);
}

// "浮动" undocks the panel and saves FloatUI and the docked height; docking saves the place and
// puts the panel back where it stood in the main window.
TEST(FloatingPanel, FloatAndDockSaveTheirSettings)
{
    PanelTest t;
    QWidget main;
    main.resize(1200, 900);
    auto* layout = new QVBoxLayout(&main);
    auto* above = new QWidget(&main);
    layout->addWidget(above, 1);
    auto* panel7 = new QWidget(&main);
    panel7->setFixedHeight(180);
    layout->addWidget(panel7);
    TTradePanel panel(panel7);
    panel.SetUserFolder(t.dir.path().toStdString() + "/");
    panel.SetCfgFolder(t.dir.path().toStdString() + "/cfg/");
    panel.SetEngine(t.engine.get());
    panel.LoadTradeSettings(0);
    t.LogIn(&panel);
    ASSERT_EQ(panel.PageState(), TTradePanel::kOrderPage);
    main.show();

    panel.SpeedButton3->click();
    ASSERT_TRUE(panel.Floating());
    EXPECT_TRUE(panel7->isWindow());
    EXPECT_EQ(Script(t, "FloatUI"), "1");
    const std::string account = t.engine->AccountFolder() + "Consign.ini";
    EXPECT_EQ(ReadProfileString("UI", "WndHeight", "", account), "180");
    EXPECT_EQ(ReadProfileString("UI", "WndHeight", "", t.dir.path().toStdString() + "/Consign.ini"), "180");
    EXPECT_EQ(panel7->size(), QSize(800, 265));  // 201 high by default, raised to the least floating height
    EXPECT_EQ(panel7->minimumSize(), QSize(320, 265));

    panel.SpeedButton3->click();
    EXPECT_FALSE(panel.Floating());
    EXPECT_FALSE(panel7->isWindow());
    EXPECT_EQ(layout->indexOf(panel7), 1);
    EXPECT_EQ(panel7->height(), 180);
    EXPECT_EQ(Script(t, "FloatUI"), "0");
    EXPECT_NE(ReadProfileString("UI", "FloatPos", "", account).find(",800,265"), std::string::npos);

    // A log-in with FloatUI on floats at once; leaving trading docks it.
    panel.SpeedButton3->click();
    panel.OnTradeCloseClick(false);
    EXPECT_FALSE(panel.Floating());
    t.LogIn(&panel);
    EXPECT_TRUE(panel.Floating());
    t.engine->LeaveTrading("x");  // a session ended by the broker docks it too
    EXPECT_FALSE(panel.Floating());
    EXPECT_EQ(layout->indexOf(panel7), 1);
}

// The quick-order strip copies its edits into the order entry, orders from there by its buttons'
// tags and opens a hidden panel after an order; a refused order changes nothing.
TEST(QuickOrderStrip, EditsGoToTheEntryAndButtonsOrderByTheirTag)
{
    PanelTest t;
    QWidget* stripHost = new QWidget(t.host.get());
    auto* strip = static_cast<TQuickOrderStrip*>(t.panel->CreateQuickDealStrip(stripHost));
    int opened = 0;
    t.panel->SetOpenHandler([&] { ++opened; });
    t.LogIn();
    EXPECT_FALSE(strip->isVisibleTo(t.host.get()));  // docked: no strip
    TOrderEntry& e = *t.panel->Entry;
    // Typed text that is no code leaves no contract and the volume at 1, in the strip and the entry.
    e.XPEdit1001->setText("7");
    QTest::keyClicks(strip->XPComboBox8->lineEdit(), "SR27");
    EXPECT_TRUE(e.Instrument().IsNone());
    EXPECT_EQ(e.ComboBox1001->currentText(), "SR27");
    EXPECT_EQ(strip->XPEdit12->text(), "1");
    EXPECT_EQ(e.XPEdit1001->text(), "1");
    QTest::keyClicks(strip->XPComboBox8->lineEdit(), "02");
    EXPECT_FALSE(e.Instrument().IsNone());
    emit strip->XPComboBox8->lineEdit()->editingFinished();
    EXPECT_EQ(e.ComboBox1001->currentText(), "SR2702");
    EXPECT_FALSE(e.Instrument().IsNone());
    EXPECT_EQ(strip->XPEdit12->text(), e.XPEdit1001->text());
    strip->XPPriceEdit2->clear();
    QTest::keyClicks(strip->XPPriceEdit2, "5703");
    EXPECT_EQ(e.XPEdit1002->text(), "5703");
    strip->XPEdit12->clear();
    QTest::keyClicks(strip->XPEdit12, "3");
    EXPECT_EQ(e.XPEdit1001->text(), "3");
    e.CheckBox1001->setChecked(true);
    EXPECT_TRUE(strip->XPCheckBox2->isChecked());

    struct Case {
        int tag, buy, offset;
    };
    for (const Case& c : {Case{0, 1, 0}, Case{3, 0, 2}, Case{4, 1, 1}, Case{5, 0, 1}}) {
        g_inserts.clear();
        strip->Buttons[c.tag]->click();
        ASSERT_EQ(g_inserts.size(), 1u) << c.tag;
        EXPECT_EQ(g_inserts[0].buy, c.buy) << c.tag;
        EXPECT_EQ(g_inserts[0].offset, c.offset) << c.tag;
        EXPECT_EQ(g_inserts[0].volume, 3) << c.tag;
    }
    EXPECT_EQ(opened, 4);
    EXPECT_EQ(strip->Buttons[2]->accessibleName(), "买平今");

    Boxes boxes;
    g_inserts.clear();
    strip->XPPriceEdit2->clear();
    QTest::keyClicks(strip->XPPriceEdit2, "57.03.1");
    EXPECT_FALSE(strip->XPButton42Click(0));
    EXPECT_TRUE(g_inserts.empty());
    EXPECT_EQ(opened, 4);
    EXPECT_EQ(strip->XPPriceEdit2->text(), e.XPEdit1002->text());
}
