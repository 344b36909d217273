/*
 * Drives one whole trading session through the panel's widgets, with a broker process answering at
 * the other end. The steps form a chain: the refused and the accepted log-in, the message pages, a
 * market buy, its close, the layout changes and the password scan, where a later step starts from
 * the page or the lots an earlier one left. Broker replies arrive through the event loop, so the
 * test pumps events until a state is reached or a time limit in milliseconds runs out. Pictures
 * are saved along the way only when the environment asks for them.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QTableView>
#include <QVBoxLayout>

#include "broker/broker_session.h"
#include "panel_fixture.h"
#include "tradepanel/login_page.h"
#include "tradepanel/classic_order_buttons.h"
#include "tradepanel/order_entry.h"
#include "tradepanel/quick_order_strip.h"
#include "tradepanel/position_list_model.h"
#include "tradepanel/trade_list_model.h"



namespace {

// VEMO_SCREENSHOT_DIR names a folder for pictures of the panel at each step.
void Picture(QWidget* w, const char* name)
{
    // An unset variable gives null and a variable set to nothing gives an empty string; both mean
    // no picture, so an ordinary run writes none.
    const char* dir = std::getenv("VEMO_SCREENSHOT_DIR");
    if (dir && *dir)
        w->grab().save(QString::fromUtf8(dir) + "/" + name);
}

// The screen around the main window (a floating panel is a window of its own).
void ScreenPicture(QWidget* main, const char* name)
{
    const char* dir = std::getenv("VEMO_SCREENSHOT_DIR");
    if (!dir || !*dir || !main->screen())
        return;
    // Pending moves, shows and paints are handled first, otherwise the grab could catch the
    // windows in their earlier state.
    QCoreApplication::processEvents();
    const QRect r = main->frameGeometry();
    // Window id 0 takes the screen itself, so another window lying over this rectangle is in the
    // picture too; QWidget::grab would render only the one widget.
    main->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(QString::fromUtf8(dir) + "/" + name);
}

// Sums over the rows instead of reading one, so the result does not depend on how the engine
// splits long lots between positions.
int LongLots(const TTradeEngine& e)
{
    int lots = 0;
    for (const InvestorPosition_Lite& p : e.Positions())
        if (p.direction == '2')
            lots += p.volume;
    return lots;
}

}  // namespace

// The panel against the simulated broker: log in, confirm the statement, buy one contract at the
// market, see it fill, close it from the position list.
TEST(PanelBroker, LogInBuyOneSeeItFillAndCloseIt)
{
    panel_test::EnsureWidgetsApp();
    broker_test::BrokerProcess broker;
    ASSERT_EQ(broker.Start(), "");
    broker_test::TerminalSide side;
    // The port comes from the running broker, so the broker has to be started before this side
    // binds to it.
    ASSERT_TRUE(side.Bind(broker.BrokerPort()));
    // Locals are destroyed in reverse order: the panel goes first, then the main window with its
    // host widget, then this folder, which is deleted with its contents.
    QTemporaryDir user;
    QWidget main;
    main.setWindowTitle("Vemo");
    main.resize(1100, 560);
    auto* column = new QVBoxLayout(&main);
    column->setContentsMargins(0, 0, 0, 0);
    auto* chart = new QLabel(QStringLiteral("行情"), &main);
    chart->setAlignment(Qt::AlignCenter);
    column->addWidget(chart, 1);
    auto* hostWidget = new QWidget(&main);
    hostWidget->setFixedHeight(260);
    column->addWidget(hostWidget);
    QWidget& host = *hostWidget;
    TTradePanel panel(&host);
    panel.SetUserFolder(user.path().toStdString() + "/");
    panel.SetCfgFolder(user.path().toStdString() + "/cfg/");
    panel.SetEngine(side.engine.get());
    panel.LoadTradeSettings(0);
    // Index 0 puts the strip above the chart, which keeps the stretch and so takes the height the
    // strip and the 260-pixel host leave.
    column->insertWidget(0, panel.CreateQuickDealStrip(&main));
    main.show();

    TLoginPage& login = *panel.Login;
    ASSERT_EQ(login.XPComboBox1->count(), 1);
    login.XPEdit4->setText(broker_test::BrokerProcess::kAccount);
    login.XPEdit5->setText("wrong");
    login.XPButton5->click();
    // The button being enabled again marks the end of the refused attempt; only then do the label
    // and the engine state say anything about its outcome.
    ASSERT_TRUE(trading_test::PumpUntil([&] { return login.XPButton5->isEnabled(); }, 15000));
    EXPECT_NE(login.Label10->text().toStdString(), "正在连接服务器...");
    EXPECT_FALSE(side.engine->LoggedIn());

    login.XPEdit4->setText(broker_test::BrokerProcess::kAccount);
    login.XPEdit5->setText(broker_test::BrokerProcess::kPassword);
    Picture(&host, "trade-panel-login.png");
    login.XPButton5->click();
    ASSERT_TRUE(trading_test::PumpUntil([&] { return panel.PageState() == TTradePanel::kLoginMessage; }, 15000))
        << login.Label10->text().toStdString();
    // The same button leads through three pages: message, notice, settlement. The test waits for
    // the next page before clicking again, because a click acts on whichever page is up.
    panel.XPButton19->click();  // the log-in message; then the broker's notice
    ASSERT_TRUE(trading_test::PumpUntil([&] { return panel.PageState() == TTradePanel::kNotice; }, 15000))
        << login.Label10->text().toStdString();
    EXPECT_TRUE(panel.XPMemo1->toPlainText().contains(QStringLiteral("模拟经纪商")));
    Picture(&host, "trade-panel-notice.png");
    panel.XPButton19->click();
    ASSERT_TRUE(trading_test::PumpUntil([&] { return panel.PageState() == TTradePanel::kSettlement; }, 15000))
        << login.Label10->text().toStdString();
    EXPECT_FALSE(panel.XPMemo1->toPlainText().isEmpty());
    Picture(&host, "trade-panel-settlement.png");
    panel.XPButton19->click();
    ASSERT_TRUE(trading_test::PumpUntil([&] { return panel.PageState() == TTradePanel::kOrderPage; }, 15000));
    // Must hold before front() is called below, which is undefined on an empty list.
    ASSERT_FALSE(side.engine->Contracts().empty());

    TOrderEntry& entry = *panel.Entry;
    const std::string code(trading::FieldText(side.engine->Contracts().front().code));
    entry.ComboBox1001->setEditText(QString::fromStdString(code));
    // Setting the text moves no focus, so the handler for leaving the box is called by hand to
    // have the typed code taken up.
    entry.ComboBox1001Exit();
    entry.XPEdit1001->setText("1");
    entry.ComboBox1005->setCurrentIndex(1);  // "3.市价"
    entry.CheckBox1001->setChecked(true);    // one-click: no question
    ASSERT_TRUE(entry.XPButton1032Click(true));
    ASSERT_TRUE(trading_test::PumpUntil([&] { return panel.Trades->rowCount() == 1; }, 15000));
    EXPECT_EQ(panel.Trades->index(0, 5).data().toString(), "1");
    // The trade row and the position are awaited separately, since the trade can be listed before
    // the position has changed.
    ASSERT_TRUE(trading_test::PumpUntil([&] { return LongLots(*side.engine) == 1; }, 15000));
    ASSERT_EQ(panel.Positions->rowCount(), 1);
    EXPECT_EQ(panel.Positions->index(0, 3).data().toString(), "1");
    Picture(&host, "trade-panel-filled.png");

    // A double-click on the position loads its close into the order entry; sent at the market.
    panel.XPListView3DblClick(0);
    entry.ComboBox1005->setCurrentIndex(1);  // "3.市价"
    // The argument picks the side: true bought above, false sells here, which is what closes a
    // long lot.
    ASSERT_TRUE(entry.XPButton1032Click(false));
    ASSERT_TRUE(trading_test::PumpUntil([&] { return panel.Trades->rowCount() == 2; }, 15000));
    ASSERT_TRUE(trading_test::PumpUntil([&] { return panel.Positions->rowCount() == 0; }, 15000));
    EXPECT_EQ(LongLots(*side.engine), 0);
    Picture(&host, "trade-panel-closed.png");

    // The classic six-button layout with keyboard orders, then the floating panel with the strip.
    entry.SetSimpleLayout(false);
    entry.SetKeyboardOrders(true);
    // The code is entered again after the layout change, so the check below does not rest on what
    // the switch left in the box.
    entry.ComboBox1001->setEditText(QString::fromStdString(code));
    entry.ComboBox1001Exit();
    EXPECT_TRUE(entry.OwnerDrawPanel1->isVisible());
    Picture(&host, "trade-panel-classic.png");
    // This button toggles: the first click floats the panel and shows the strip, the second docks
    // it and hides the strip again.
    panel.SpeedButton3->click();
    ASSERT_TRUE(panel.Floating());
    EXPECT_TRUE(panel.PanelQuickDeal->isVisible());
    ASSERT_TRUE(trading_test::PumpUntil([&] { return host.isVisible(); }, 2000));
    ScreenPicture(&main, "trade-panel-floating.png");
    panel.SpeedButton3->click();
    EXPECT_FALSE(panel.Floating());
    EXPECT_FALSE(panel.PanelQuickDeal->isVisible());

    // The password is in no file the terminal wrote (settings, trade logs) and in no text on screen.
    for (const QString& folder : {user.path(), QString::fromStdString(side.engine->AccountFolder())}) {
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            // A file that cannot be opened fails the test; skipping it would let the scan pass
            // without having looked inside.
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_FALSE(f.readAll().contains(broker_test::BrokerProcess::kPassword)) << f.fileName().toStdString();
        }
    }
    EXPECT_TRUE(login.XPEdit5->text().isEmpty());
    // findChildren searches the whole tree below the main window, so labels nested inside the
    // docked panel are covered as well.
    for (const QLabel* label : main.findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(broker_test::BrokerProcess::kPassword));
    // The engine belongs to side, so the panel is detached from it while both objects still exist.
    panel.SetEngine(nullptr);
}
