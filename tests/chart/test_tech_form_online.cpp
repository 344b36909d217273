// The K-line chart of the shipped start page against the project's quote server: it loads its day
// bars through its data agent, follows the pushed quotes (the last bar and, after the deferred
// pass, MACD move), and a period switch reloads through the agents.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include "chart/tech_form.h"
#include "core/packed_time.h"
#include "formula/vm_index.h"
#include "market/data_agent.h"
#include "platform/files.h"
#include "platform/test_app.h"
#include "quote-server/server_process.h"
#include "shell/frame_fixture.h"
#include "shell/mframe.h"
#include "views/multi_view_main.h"

namespace {

constexpr const char* kUser = "chartuser";
constexpr const char* kPassword = "pw2468";

class ChartOnline : public FrameFixture {
protected:
    ChartOnline() : FrameFixture("[Parameter]\r\nLastTheme=0\r\n", false) {}
    void SetUp() override
    {
        const QString program = qstest::QuoteServerProcess::Program();
        ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
        const QString accounts = server.Accounts();
        const std::string error =
            server.Start(accounts, kUser, kPassword,
                         {"--port", "0", "--seed", "5", "--accounts", accounts, "--data", server.Folder(),
                          "--always-open", "--date", "2026-06-15", "--time", "10:00", "--rate", "400"});
        ASSERT_TRUE(error.empty()) << error;
        const std::string port = std::to_string(server.Port());
        const std::string ini = "[Server]\r\nAddress=127.0.0.1\r\nPort=" + port + "\r\nPort1=" + port +
                                "\r\nPort2=" + std::to_string(server.PushPort()) + "\r\nNOJH=1\r\n";
        ASSERT_TRUE(WriteFileAtomic(folder.Path("bin/SERVER.INI"), ini));
        ASSERT_TRUE(WriteFileAtomic(folder.Path("bin/version.txt"), "1"));
        // The shipped start page (a K-line pane), settings and system indicator library.
        for (const char* name : {"Default.ppg", "SETTING.INI", "VmIndexS.dat"}) {
            const QString target = QString::fromStdString(folder.Path("CFG/")) + QLatin1String(name);
            QFile::remove(target);
            ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/../CFG/" + QLatin1String(name), target))
                << name;
        }
        StartSettings();
        setenv("VEMO_QUOTE_USER", kUser, 1);
        setenv("VEMO_QUOTE_PASSWORD", kPassword, 1);
    }
    void TearDown() override
    {
        unsetenv("VEMO_QUOTE_USER");
        unsetenv("VEMO_QUOTE_PASSWORD");
    }

    static TTechForm* Chart(const TMFrame& frame)
    {
        if (!frame.PageHost())
            return nullptr;
        for (TMultiViewChild* pane : frame.PageHost()->Panes())
            if (auto* chart = dynamic_cast<TTechForm*>(pane))
                return chart;
        return nullptr;
    }
    static double LastValue(const TTechForm& chart, uint32_t pane, const char* line)
    {
        const CVmIndex* index = chart.PaneIndicator(pane);
        if (!index || index->computedCount == 0)
            return NAN;
        for (const CVmIndexVariable* v = index->variables; v; v = v->next)
            if (std::strcmp(v->name, line) == 0)
                return v->ValueAt(index->computedCount - 1);
        return NAN;
    }

    qstest::QuoteServerProcess server;
};

}  // namespace

TEST_F(ChartOnline, FollowsQuotesAndSwitchesPeriods)
{
    TMFrame frame;
    ASSERT_NE(frame.RequestClient(), nullptr);
    TTechForm* chart = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (chart = Chart(frame)) && chart->BarCount() > 30; }, 20000));
    frame.resize(1400, 900);
    frame.show();
    ASSERT_TRUE(PumpUntil([&] { return chart->width() > 200 && !chart->BackBuffer().isNull(); }, 5000));
    EXPECT_EQ(chart->PaneCount(), 3u);
    EXPECT_STREQ(chart->PaneIndicator(0)->name, "K");
    ASSERT_NE(chart->PaneIndicator(0)->next, nullptr);
    EXPECT_STREQ(chart->PaneIndicator(0)->next->name, "MA");
    EXPECT_STREQ(chart->PaneIndicator(2)->name, "MACD");
    // Day bars, oldest first, one a day; the newest at the right edge while following.
    const uint32_t count = chart->BarCount();
    for (uint32_t i = 1; i < count; ++i)
        ASSERT_LT(chart->Bars()[i - 1].time, chart->Bars()[i].time);
    EXPECT_EQ(chart->FirstBarField(), -1);
    EXPECT_EQ(chart->FirstVisibleBar() + chart->VisibleBarCount(), count);

    // Quotes of the chart's instrument move its last bar; the deferred pass (the main window's
    // one-second timer) moves MACD.
    const BarRecord last = chart->Bars()[count - 1];
    const double macd = LastValue(*chart, 2, "DIF");
    ASSERT_TRUE(std::isfinite(macd));
    ASSERT_TRUE(PumpUntil([&] {
        const BarRecord& now = chart->Bars()[chart->BarCount() - 1];
        return chart->BarCount() != count || now.close != last.close || now.volume != last.volume;
    }, 30000)) << "no quote reached the chart's bars";
    ASSERT_TRUE(PumpUntil([&] { return LastValue(*chart, 2, "DIF") != macd; }, 10000));

    // A step left scrolls one bar off the newest; a step right follows again; zoom levels step
    // and stop at 28.
    const uint32_t first = chart->FirstVisibleBar();
    chart->StepKey(37);
    EXPECT_EQ(chart->FirstBarField(), int32_t(first) - 1);
    chart->StepKey(39);
    EXPECT_EQ(chart->FirstBarField(), -1);
    chart->SetZoomLevel(28);
    chart->FormKeyDown(38, 0);
    EXPECT_EQ(chart->ZoomLevel(), 28);
    chart->SetZoomLevel(16);

    // 1-minute bars come through a new agent; week bars through another, a week apart.
    chart->SetPeriod(1, 1);
    ASSERT_TRUE(PumpUntil([&] { return chart->BarCount() > 10; }, 20000));
    const CDataAgent* minute = CDataAgent::At(chart->AgentId());
    ASSERT_NE(minute, nullptr);
    EXPECT_EQ(minute->AgentType(), CDataAgent::kMinuteBars);
    const BarRecord* bars = chart->Bars();
    EXPECT_TRUE(PackedHour(bars[chart->BarCount() - 1].time) != 0 || PackedMinute(bars[chart->BarCount() - 1].time) != 0);
    chart->SetPeriod(9, 1);
    ASSERT_TRUE(PumpUntil([&] { return chart->BarCount() > 3; }, 20000));
    EXPECT_EQ(CDataAgent::At(chart->AgentId())->AgentType(), CDataAgent::kWeekBars);
    for (uint32_t i = 1; i + 1 < chart->BarCount(); ++i)  // the last is this week's, still open
        EXPECT_GE(DayNumber(PackedDate(chart->Bars()[i].time)) - DayNumber(PackedDate(chart->Bars()[i - 1].time)), 5);
    // The title names the period.
    EXPECT_EQ(chart->Attr().periodCode, 9);
}
