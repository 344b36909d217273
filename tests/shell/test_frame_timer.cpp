// The main window's one-second timer and the periodic notices it hands every view.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/util_data.h"
#include "platform/message_box.h"
#include "platform/test_app.h"
#include "shell/mframe.h"
#include "shell/program_folder.h"
#include "shell/refresh_times.h"
#include "views/multi_view_child.h"
#include "views/multi_view_main.h"

namespace {

// A placed pane that keeps the periodic notices (Notify 8) it is given.
class NoticePane final : public TMultiViewChild {
public:
    NoticePane() : TMultiViewChild(nullptr, nullptr, nullptr, nullptr) { WindowProc(kMsgPanePlaced, 0, 0); }
    int Notify(int code, STKPTR, int param, const void*) override
    {
        if (code == 8)
            notices.push_back(param);
        return 0;
    }
    std::vector<int> notices;
};

}  // namespace

TEST(FrameTimer, SortTimeAndRefreshTimeGiveTheViewsTheirNotices)
{
    ProgramFolder folder("[Parameter]\r\nLastTheme=0\r\nSortTime=3\r\nRefreshTime=4\r\nPageTime=2\r\n");
    TestAppEnvironment::Get();
    auto settings = std::make_unique<TUtilData>();
    SetUtilData(settings.get());
    SetMessageBoxHandler([](HWND, const std::string&, const std::string&, UINT) { return IDOK; });
    {
        TMFrameOptions options;
        options.connect = false;
        TMFrame frame(nullptr, options);
        ASSERT_NE(frame.PageHost(), nullptr);
        EXPECT_EQ(RefreshTimes().sortTime, 3);
        NoticePane pane;
        frame.PageHost()->AddPane(&pane);
        std::vector<std::pair<int, int>> seen;  // (tick, notice)
        int deferredPasses = 0;  // notice 3 (the charts' deferred pass) comes with every tick
        for (int tick = 1; tick <= 12; ++tick) {
            pane.notices.clear();
            SendMessage(frame.Handle(), WM_TIMER, 1, 0);
            for (int n : pane.notices) {
                if (n == 3)
                    ++deferredPasses;
                else
                    seen.emplace_back(tick, n);
            }
        }
        frame.PageHost()->RemovePane(&pane);
        EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{3, 1}, {4, 2}, {6, 1}, {8, 2}, {9, 1}, {12, 1}, {12, 2}}));
        EXPECT_EQ(deferredPasses, 12);
    }
    SetMessageBoxHandler({});
    SetUtilData(nullptr);
    RefreshTimes() = TRefreshTimes{};  // the program-wide periods as without settings

    // A period of 0 (or below) never comes due, nor does the count before the first tick.
    EXPECT_FALSE(PeriodDue(30, 0));
    EXPECT_FALSE(PeriodDue(30, -30));
    EXPECT_FALSE(PeriodDue(0, 30));
    EXPECT_TRUE(PeriodDue(60, 30));
}
