/*
 * Checks trade settings at two levels: the static functions of TTradeSettings on temporary ini
 * files, and a logged-in panel that is being closed. The first test needs no panel, since Read
 * takes both paths as arguments. The second refuses the close and then agrees to it, so its later
 * half starts from a session that is still open.
 */
#include <gtest/gtest.h>

#include <QRadioButton>

#include "panel_fixture.h"
#include "platform/profile.h"
#include "tradepanel/order_list_model.h"
#include "tradepanel/trade_settings.h"

using namespace panel_test;

TEST(TradeSettings, SplitRatioIsClampedAndStopSettingsFollowTheirScriptedOnes)
{
    // The two limits add up to 1000000, so they lie equally far from 500000. Text without a number
    // lands on the lower limit, as 100 does, not in the middle.
    const std::pair<const char*, int> ratios[] = {{"100", 293023}, {"900000", 706977}, {"500000", 500000},
                                                  {"abc", 293023}, {"", 293023}};
    for (const auto& [text, value] : ratios)
        EXPECT_EQ(TTradeSettings::ClampPercent(text), value) << text;

    QTemporaryDir dir;
    const std::string account = dir.path().toStdString() + "/Consign.ini";
    const std::string cfg = dir.path().toStdString() + "/cfg.ini";
    ASSERT_TRUE(WriteFileAtomic(account, "[Script]\r\nTimeOut=9\r\nPriceOffset=2\r\n[UI]\r\nPPercent=900000\r\n"));
    // The account file has neither of these keys, so their values can come only from the second
    // path.
    ASSERT_TRUE(WriteFileAtomic(cfg, "[Script]\r\nSimpleUI=0\r\nQuickDeal=0\r\n"));
    const TTradeSettings s = TTradeSettings::Read(account, cfg);
    EXPECT_EQ(s.timeOutS, 9);  // missing: the value read for TimeOut, not 5
    EXPECT_EQ(s.priceOffsetS, 2);
    EXPECT_EQ(s.pPercent, 706977);
    EXPECT_FALSE(s.simpleUI);  // the program folder's default
    EXPECT_FALSE(s.quickDeal);
    EXPECT_TRUE(s.directCancelOrder);
    EXPECT_EQ(s.orderTag, 10);

    const TTradeSettings none = TTradeSettings::Read(dir.path().toStdString() + "/missing.ini", cfg + ".none");
    EXPECT_EQ(none.timeOut, 5);
    EXPECT_EQ(none.timeOutS, 5);
    EXPECT_TRUE(none.simpleUI);
}

TEST(TradeSettings, ClosingWhileLoggedInAsksOnce)
{
    PanelTest t;
    t.LogIn();
    t.panel->XPRadioButton1->click();
    t.Record(21, Order("5", "SR2702", '3', 1, 0));
    ASSERT_EQ(t.panel->Orders->rowCount(), 1);
    int closed = 0;
    t.panel->SetClosedHandler([&] { ++closed; });
    {
        // The block ends the life of "no" before "yes" is created, so each close meets one
        // prepared answer.
        Boxes no(IDNO);
        t.panel->OnTradeCloseClick();
        ASSERT_EQ(no.shown.size(), 1u);
        EXPECT_EQ(no.shown[0].first, "关闭交易系统？  ");
        EXPECT_TRUE(t.engine->LoggedIn());
        EXPECT_EQ(closed, 0);
    }
    t.panel->XPRadioButton1->click();  // "全部" on the order page: the tens digit of OrderTag becomes 0
    const std::string ini = t.engine->AccountFolder() + "Consign.ini";
    Boxes yes(IDYES);
    t.panel->OnTradeCloseClick();
    EXPECT_EQ(ReadProfileString("UI", "OrderTag", "", ini), "0");
    EXPECT_EQ(yes.shown.size(), 1u);
    EXPECT_FALSE(t.engine->LoggedIn());
    EXPECT_EQ(t.panel->PageState(), TTradePanel::kLogin);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(t.panel->Orders->rowCount(), 0);  // no row points into the emptied arrays
}
