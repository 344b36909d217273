/*
 * Checks the rules applied when the main window closes, and the small helpers behind its status
 * display. The close decision takes its message box as a callback, so a lambda can answer for the
 * user and record each question without showing a window. The other helpers are called with
 * literal values and compared with exact results. The two tests share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/message_box.h"
#include "shell/frame_close.h"

using namespace frame_close;

TEST(FrameClose, CloseQuestionTable)
{
    struct Asked {
        std::string text;
        UINT flags;
    };
    // The default page is recognised by its name or by the file name at the end of its path,
    // whatever the letter case or slash: "Mine" with a path ending in default.PPG still gets the
    // save question. An empty name and path get it as well.
    const struct {
        const char* name;
        const char* path;
        bool emptyPane;
        int answer;
        CloseDecision decision;
        size_t questions;
    } cases[] = {
        {"Trading", "/u/vmpage1.ppg", false, IDYES, CloseDecision::Close, 1},
        {"Trading", "/u/vmpage1.ppg", false, IDNO, CloseDecision::Refuse, 1},
        {"Trading", "/u/vmpage1.ppg", true, IDCANCEL, CloseDecision::Refuse, 1},
        {"default", "/u/vmpage1.ppg", false, IDNO, CloseDecision::Close, 1},
        {"Mine", "..\\CFG\\default.PPG", false, IDYES, CloseDecision::SaveAsThenClose, 1},
        // The page host names the default page by its full path.
        {"/opt/vemo/CFG/Default.ppg", "/opt/vemo/CFG/Default.ppg", false, IDYES, CloseDecision::SaveAsThenClose, 1},
        {"", "", false, IDCANCEL, CloseDecision::Refuse, 1},
        {"", "", false, IDNO, CloseDecision::Close, 1},
        {"", "", false, IDYES, CloseDecision::SaveAsThenClose, 1},
        {"", "", true, IDYES, CloseDecision::Refuse, 2},  // an empty pane cannot be saved
    };
    for (const auto& c : cases) {
        std::vector<Asked> asked;
        // One answer serves every question of a row, so the two-question row also answers IDYES to
        // the message about the empty pane, and the result is still Refuse.
        const CloseDecision d = DecideClose(c.name, c.path, c.emptyPane, [&](const std::string& t, const std::string&, UINT f) {
            asked.push_back({t, f});
            return c.answer;
        });
        EXPECT_EQ(int(d), int(c.decision)) << c.name << " " << c.answer;
        // Fatal on a mismatch, because asked[0] and asked[1] are read below.
        ASSERT_EQ(asked.size(), c.questions);
        const bool named = std::string(c.name) == "Trading";
        EXPECT_EQ(asked[0].flags & MB_TYPEMASK, named ? MB_YESNO : MB_YESNOCANCEL);
        // No is the default of the quit question, Cancel of the save question.
        EXPECT_EQ(DefaultMessageBoxButton(asked[0].flags), named ? IDNO : IDCANCEL);
        if (c.questions == 2) {
            EXPECT_EQ(asked[1].text, "请先指定空白窗口的内容。  ");
        }
    }
}

TEST(FrameClose, WindowPositionHintAndConnectionState)
{
    // The leading digit is 1 when the first flag is set, even if the second is too, 2 for the
    // second alone and 0 for neither. Left, top, width and height follow.
    EXPECT_EQ(FormatWindowPosition(true, true, QRect(0, 0, 1920, 1080)), "1,0,0,1920,1080");
    EXPECT_EQ(FormatWindowPosition(false, true, QRect(10, 20, 800, 600)), "2,10,20,800,600");
    EXPECT_EQ(FormatWindowPosition(false, false, QRect(-5, 20, 800, 600)), "0,-5,20,800,600");

    const QRect window(0, 0, 800, 600);
    // The hint normally sits 21 below the cursor. From y 570 it would end at 570 + 21 + 20 = 611,
    // past the window's 600, so it moves up to 518. From x 780 it would end at 860, so its left
    // edge becomes 800 - 80 = 720.
    EXPECT_EQ(HintPosition(QPoint(100, 100), QSize(80, 20), window), QPoint(100, 121));
    EXPECT_EQ(HintPosition(QPoint(100, 570), QSize(80, 20), window), QPoint(100, 518));  // above the cursor
    EXPECT_EQ(HintPosition(QPoint(10, 10), QSize(80, 700), window), QPoint(10, 0));      // never above 0
    EXPECT_EQ(HintPosition(QPoint(780, 100), QSize(80, 20), window), QPoint(720, 121));  // moved left
    EXPECT_FALSE(ShowsHint("^hidden"));
    EXPECT_TRUE(ShowsHint("shown"));

    EXPECT_STREQ(NetStateText(ConnectionState(false, false, 0, false)), "未联机");
    EXPECT_STREQ(NetStateText(ConnectionState(true, true, 1000, true)), "已联机，网络正常");
    EXPECT_STREQ(NetStateText(ConnectionState(true, true, 90000, true)), "已联机，行情堵塞");
    EXPECT_STREQ(NetStateText(ConnectionState(true, false, 0, true)), "已联机，行情堵塞");
    EXPECT_STREQ(NetStateText(ConnectionState(true, true, 90000, false)), "已联机，网络正常");  // nothing subscribed
    // Outside every market's sessions the quiet stream is the market's break, not a blockage.
    EXPECT_STREQ(NetStateText(WithMarketHours(ConnectionState(true, true, 90000, true), false)), "已联机，休市");
    EXPECT_STREQ(NetStateText(WithMarketHours(ConnectionState(true, true, 1000, true), true)), "已联机，网络正常");
    // Being offline takes precedence over closed markets.
    EXPECT_STREQ(NetStateText(WithMarketHours(ConnectionState(false, false, 0, false), false)), "未联机");

    const TimerDuties d = DutiesOfTick(285);  // 5 * 57
    EXPECT_TRUE(d.heartbeat && d.reconnect && !d.refresh && d.status);
}
