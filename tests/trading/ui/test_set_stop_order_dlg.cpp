/*
 * Drives the stop-order dialog through its edits and button handlers and checks the outcome in
 * four places: the message boxes, the desk's stops, the saved stop file and the dialog's own list.
 * The fixture logs in a session with two positions, puts a desk on its engine and opens dialogs on
 * that desk. A test usually sets a quote first, because adding a stop compares its prices with the
 * last price.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>

#include "platform/message_box.h"
#include "platform/test_app.h"
#include "trading/engine_session.h"
#include "trading/stop_order_desk.h"
#include "trading/stop_order_file.h"
#include "trading/ui/edit_position_stops.h"
#include "trading/ui/set_stop_order_dlg.h"

#include <QApplication>
#include <QTimer>

using trading_test::EngineSession;

namespace {

// A long 4-lot and a short 3-lot position of SR2705 (tick 1) with message boxes recorded and answered.
class StopDialog : public ::testing::Test {
protected:
    // Index 0 is SR2705, long 4 lots; index 1 is CU2702, short 3 lots. The desk is built on the
    // session's engine, so the login comes first and the desk is then told that the positions are
    // there.
    void SetUp() override
    {
        TestApp();
        m_session = std::make_unique<EngineSession>();
        m_session->LogIn({EngineSession::Position("SR2705", '2', 4, 100), EngineSession::Position("CU2702", '3', 3, 500)});
        m_desk = std::make_unique<TStopOrderDesk>(*m_session->engine);
        m_desk->PositionsLoaded();
        // Reads the answer member at the time of each box, so a test can change the reply between
        // two clicks.
        SetMessageBoxHandler([this](HWND, const std::string& text, const std::string& caption, UINT) {
            boxes.push_back(caption + ":" + text);
            return answer;
        });
    }
    // The handler refers to this fixture and goes first. The rest is torn down against the order
    // of creation, since the dialog uses the desk and the desk uses the engine.
    void TearDown() override
    {
        SetMessageBoxHandler({});
        m_dialog.reset();
        m_desk.reset();
        m_session.reset();
    }
    // Replaces the dialog of an earlier call, so a reference returned before is no longer valid.
    // The tick follows the index: 1 for SR2705, 10 for CU2702.
    TSetStopOrderDlg& Open(const char* code, char direction, int index)
    {
        m_dialog = std::make_unique<TSetStopOrderDlg>(*m_desk);
        m_dialog->SetPriceTick(index == 0 ? 1 : 10);
        m_dialog->SetPosition(StopPosition{code, direction, '1', STKPTR(3, index)});
        return *m_dialog;
    }
    void Fill(TSetStopOrderDlg& d, const char* stop, const char* trailing, const char* profit, int volume)
    {
        d.XPPriceEdit1->setText(QString::fromLatin1(stop));
        d.XPPriceEdit2->setText(QString::fromLatin1(trailing));
        d.XPPriceEdit3->setText(QString::fromLatin1(profit));
        d.XPEdit1->setValue(volume);
    }
    // Reads the file back from disk, so it shows what was really saved and not what the desk holds
    // in memory.
    std::vector<StopEntry> Saved(const char* code, char direction)
    {
        std::vector<StopEntry> out;
        trading::LoadStopFile(trading::StopOrderFileName(m_session->engine->AccountFolder(), code, direction, '1'), 0, out);
        return out;
    }

    std::unique_ptr<EngineSession> m_session;
    std::unique_ptr<TStopOrderDesk> m_desk;
    std::unique_ptr<TSetStopOrderDlg> m_dialog;
    std::vector<std::string> boxes;
    int answer = IDOK;
};

TEST_F(StopDialog, AddRefusesPricesOnTheWrongSideOfTheLastPrice)
{
    struct Case {
        const char* code;
        char direction;
        double last;  // 0: no quote yet
        const char* stop;
        const char* profit;
        const char* box;  // empty: added
    };
    // A price equal to the last one is refused too: a long stop at 100 with the last price at 100
    // fails. For the short position both sides swap. Zeros in both prices count as nothing set.
    const Case cases[] = {
        {"SR2705", '2', 100, "100", "", "警告:止损价必须低于该合约的最新价。  "},
        {"SR2705", '2', 100, "95", "100", "警告:止盈价必须高于该合约的最新价。  "},
        {"CU2702", '3', 500, "500", "", "警告:止损价必须高于该合约的最新价。  "},
        {"CU2702", '3', 500, "", "510", "警告:止盈价必须低于该合约的最新价。  "},
        {"SR2705", '2', 100, "0", "0", "警告:请正确设置止损或止盈价。  "},
        {"SR2705", '2', 0, "120", "", ""},  // no quote: only the price being set is checked
        {"CU2702", '3', 500, "", "480", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.stop + "/" + c.profit);
        const int index = c.code[0] == 'S' ? 0 : 1;
        m_session->Quote(index, c.last, c.last, c.last);
        // Removes what an earlier case added for the same position, otherwise the counts of one
        // below would be off.
        for (const auto& row : m_desk->Stops(c.code, c.direction, '1'))
            m_desk->RemoveStop(row.id);
        TSetStopOrderDlg& d = Open(c.code, c.direction, index);
        boxes.clear();
        Fill(d, c.stop, "", c.profit, 1);
        d.XPButton3Click();
        if (*c.box) {
            EXPECT_EQ(boxes, std::vector<std::string>{c.box});
            EXPECT_TRUE(m_desk->Stops(c.code, c.direction, '1').empty());
        } else {
            // The streamed text is evaluated only when the check fails, so front() is not reached
            // on an empty list.
            EXPECT_TRUE(boxes.empty()) << boxes.front();
            EXPECT_EQ(m_desk->Stops(c.code, c.direction, '1').size(), 1u);
            EXPECT_EQ(Saved(c.code, c.direction).size(), 1u);
        }
    }
}

// Stops of 3 and 2 lots on 4 lots: the user is warned; OK trims the farther stop, Cancel adds nothing.
TEST_F(StopDialog, AddSortsTrimsSavesAndArms)
{
    m_session->Quote(0, 100, 99, 101);
    TSetStopOrderDlg& d = Open("SR2705", '2', 0);
    EXPECT_EQ(d.Label1->text(), QStringLiteral("为 SR2705 （买入,投机）设置止损止盈价。如填 0 则表示不使用该功能。"));
    EXPECT_EQ(d.XPEdit1->value(), 4);
    Fill(d, "95", "2", "", 3);
    d.XPButton3Click();
    EXPECT_EQ(d.XPEdit1->value(), 1);  // 4 lots less the 3 under a stop
    EXPECT_TRUE(d.XPPriceEdit1->text().isEmpty());

    // 3 + 2 stop lots exceed the 4 held, which brings up the warning.
    Fill(d, "97", "", "110", 2);
    answer = IDCANCEL;
    d.XPButton3Click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("总的止损止盈数量将超过持仓数量"), std::string::npos);
    EXPECT_EQ(m_desk->Stops("SR2705", '2', '1').size(), 1u);

    answer = IDOK;
    // The edits are not filled again: after Cancel they still hold the refused entry, and this
    // click adds it.
    d.XPButton3Click();
    const std::vector<StopEntry> saved = Saved("SR2705", '2');
    ASSERT_EQ(saved.size(), 2u);
    // Sorted by distance from the last price of 100, 97 comes before 95. It takes its 2 lots,
    // which leaves 4 - 2 = 2 of the 3 lots at 95.
    EXPECT_EQ(saved[0].stopPrice, 97);  // the nearest first keeps its 2 lots
    EXPECT_EQ(saved[0].volume, 2);
    EXPECT_EQ(saved[0].profitPrice, 110);
    EXPECT_EQ(saved[0].reference, 100);
    EXPECT_EQ(saved[1].stopPrice, 95);
    EXPECT_EQ(saved[1].volume, 2);
    EXPECT_EQ(saved[1].trailing, 2);
    EXPECT_TRUE(m_desk->Trigger().HasStops(STKPTR(3, 0)));
    // Stop lots are 2 + 2; only the entry at 97 has a profit price, so profit lots are 2.
    EXPECT_EQ(d.Label11->text(), QStringLiteral("止损：4，止盈：2，持仓：4"));
    ASSERT_EQ(d.XPListView1->topLevelItemCount(), 2);
    const QTreeWidgetItem* row = d.XPListView1->topLevelItem(0);
    EXPECT_EQ(row->text(1), QStringLiteral("2"));
    EXPECT_EQ(row->text(2), QStringLiteral("97.00"));
    EXPECT_EQ(row->text(3), QString());
    EXPECT_EQ(row->text(4), QStringLiteral("110.00"));
    EXPECT_EQ(row->text(5), QStringLiteral("永久"));
    EXPECT_EQ(d.XPListView1->topLevelItem(1)->text(3), QStringLiteral("2.00"));
    // Writes a picture of the dialog only when the environment variable names a folder; the checks
    // do not depend on it.
    if (const QByteArray dir = qgetenv("VEMO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        d.show();
        d.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/stop-order-dialog.png"));
    }

    // "当日有效" holds for the session's trade date.
    d.XPComboBox1->setCurrentIndex(1);
    // Stop and profit lots are counted apart: the stops already cover all 4 lots, yet an entry
    // with only a profit price still fits.
    Fill(d, "", "", "120", 1);
    boxes.clear();
    d.XPButton3Click();
    EXPECT_TRUE(boxes.empty());  // 2 + 1 profit lots fit the position
    const std::vector<StopEntry> three = Saved("SR2705", '2');
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[2].validDay, 20270104u);
}

// "修改" puts an entry into the edits; it stays armed and saved until the edited one is added, so
// closing the dialog in between keeps it.
TEST_F(StopDialog, ModifyKeepsTheEntryUntilItIsAddedAgain)
{
    m_session->Quote(0, 100, 99, 101);
    {
        // The inner block ends the life of this reference together with the dialog it refers to,
        // before a second one is opened.
        TSetStopOrderDlg& d = Open("SR2705", '2', 0);
        Fill(d, "95", "", "", 2);
        d.XPButton3Click();
        d.XPButton4Click();
        EXPECT_EQ(boxes, std::vector<std::string>{"提示:请先选中需要修改的止损止盈单。  "});
        d.XPListView1->topLevelItem(0)->setSelected(true);
        d.XPButton4Click();
        EXPECT_EQ(d.XPPriceEdit1->text(), QStringLiteral("95.00"));
        EXPECT_EQ(d.XPEdit1->value(), 2);
        m_dialog.reset();  // closed without adding
    }
    ASSERT_EQ(Saved("SR2705", '2').size(), 1u);
    EXPECT_EQ(m_desk->Stops("SR2705", '2', '1').size(), 1u);

    TSetStopOrderDlg& d = Open("SR2705", '2', 0);
    d.XPListView1->topLevelItem(0)->setSelected(true);
    d.XPButton4Click();
    d.XPPriceEdit1->setText(QStringLiteral("96"));
    // Counting the old entry as well would give 2 + 4 = 6 lots on a position of 4 and raise the
    // warning.
    d.XPEdit1->setValue(4);  // its own 2 lots do not count against the position
    boxes.clear();
    d.XPButton3Click();
    EXPECT_TRUE(boxes.empty());
    const std::vector<StopEntry> saved = Saved("SR2705", '2');
    // Still one entry: the edited one took the place of the old one.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].stopPrice, 96);
    EXPECT_EQ(saved[0].volume, 4);
}

TEST_F(StopDialog, DeleteRemovesTheSelectedEntriesAndFollowsTheDesk)
{
    m_session->Quote(0, 100, 99, 101);
    TSetStopOrderDlg& d = Open("SR2705", '2', 0);
    // Three stops of 1 lot fit into the 4 held, so no warning appears and nothing is trimmed.
    for (const char* stop : {"95", "96", "97"}) {
        Fill(d, stop, "", "", 1);
        d.XPButton3Click();
    }
    ASSERT_EQ(d.XPListView1->topLevelItemCount(), 3);
    d.XPButton5Click();
    EXPECT_EQ(boxes, std::vector<std::string>{"提示:请先选中需要删除的止损止盈单。按住 Ctrl 键可进行多选。  "});
    // The list runs from the nearest stop to the farthest, 97, 96, 95, so selecting rows 0 and 2
    // leaves 96.
    d.XPListView1->topLevelItem(0)->setSelected(true);
    d.XPListView1->topLevelItem(2)->setSelected(true);
    d.XPButton5Click();
    ASSERT_EQ(d.XPListView1->topLevelItemCount(), 1);
    EXPECT_EQ(d.XPListView1->topLevelItem(0)->text(2), QStringLiteral("96.00"));
    ASSERT_EQ(Saved("SR2705", '2').size(), 1u);

    // A stop that ends outside the dialog (fired, or the fill handler's) leaves its list.
    m_desk->RemoveStop(m_desk->Stops("SR2705", '2', '1')[0].id);
    // The dialog was not reopened or clicked, so the desk's change must have reached its list and
    // totals by itself.
    EXPECT_EQ(d.XPListView1->topLevelItemCount(), 0);
    EXPECT_EQ(d.Label11->text(), QStringLiteral("止损：0，止盈：0，持仓：4"));
}

TEST_F(StopDialog, UpDownStepsOnTheTickGrid)
{
    TSetStopOrderDlg& d = Open("CU2702", '3', 1);  // tick 10
    d.XPPriceEdit1->setText(QStringLiteral("503"));
    // A price off the grid moves to the next multiple of the tick, 503 to 510, not to 513. One on
    // the grid moves a full tick, 510 to 500, and an empty edit counts as 0.
    d.StepPrice(d.XPPriceEdit1, 1);
    EXPECT_EQ(d.XPPriceEdit1->text(), QStringLiteral("510.00"));
    d.StepPrice(d.XPPriceEdit1, -1);
    EXPECT_EQ(d.XPPriceEdit1->text(), QStringLiteral("500.00"));
    d.XPPriceEdit2->clear();
    d.StepPrice(d.XPPriceEdit2, 1);
    EXPECT_EQ(d.XPPriceEdit2->text(), QStringLiteral("10.00"));
}

// The position list's action: a selection is asked for, a contract that is not tradable refused, and
// a position opens the dialog modally with its own title line.
TEST_F(StopDialog, PositionActionOpensTheDialogForTheSelectedPosition)
{
    const TTradeEngine& engine = *m_session->engine;
    trading::EditSelectedPositionStops(m_desk.get(), engine, {}, engine.Positions().Count(), nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{"提示:请先选中需要修改止损止盈价的合约。  "});
    boxes.clear();
    // Works on a copy, so clearing the stock key leaves the engine's own position as it was.
    InvestorPosition_Lite unknown = engine.Positions()[0];
    unknown.stock = TradeStockKey {};
    EXPECT_FALSE(trading::EditPositionStops(*m_desk, engine, unknown, nullptr));
    EXPECT_EQ(boxes, std::vector<std::string>{"提示:该合约不存在或不可交易。  "});

    // Looks the position up by code, so the test does not depend on the order in which the engine
    // lists positions.
    int at = -1;
    for (int i = 0; i < engine.Positions().Count(); ++i)
        if (trading::FieldText(engine.Positions()[i].code) == "CU2702")
            at = i;
    ASSERT_GE(at, 0);
    QString title;
    // Must be queued before the call below, which blocks while the dialog is open. The timer fires
    // inside the dialog's event loop, reads the label and rejects the dialog so that the call
    // returns. If no dialog opens, the title stays empty and the last check fails.
    QTimer::singleShot(0, [&] {
        if (auto* d = dynamic_cast<TSetStopOrderDlg*>(QApplication::activeModalWidget())) {
            title = d->Label1->text();
            d->reject();
        }
    });
    trading::EditSelectedPositionStops(m_desk.get(), engine, {at}, engine.Positions().Count(), nullptr);
    EXPECT_EQ(title, QStringLiteral("为 CU2702 （卖出,投机）设置止损止盈价。如填 0 则表示不使用该功能。"));
}

}  // namespace
