/*
 * Shows a TTechForm over a one-instrument market and drives it with synthetic mouse events. The
 * TechFormTest constructor installs the market and registers its DayBars member as the data
 * agents' source; a test then calls Open, which builds the chart for the day period. The source is
 * registered by raw pointer, so the destructor takes the chart down first and withdraws the source
 * before the members are destroyed.
 */
#pragma once
// The K-line chart over an installed market (code 5, one instrument "600010", divisor 100) and a
// data agent of 200 hand-made day bars from 2025-01-01; mouse helpers.
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include "chart/chart_keys.h"
#include "chart/chart_market.h"
#include "chart/chart_style.h"
#include "chart/ex_rights.h"
#include "chart/tech_form.h"
#include "core/hot_keys.h"
#include "core/packed_time.h"
#include "core/util_data.h"
#include "formula/vm_index.h"
#include "info/info_link_dlg.h"
#include "formula/vm_index_manager.h"
#include "market/data_agent.h"
#include "market/market_env.h"
#include "market/market_time.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/temp_folder.h"
#include "platform/test_app.h"
#include "shell/program_folder.h"
#include "store-support/installed_stores.h"
#include "views/mvc_data.h"
#include "views/view_attr.h"
#include "views/view_colors.h"

namespace chart_test {

constexpr uint8_t kMarket = 5;

// 200 day bars from 2025-01-01: rising on even days, falling on odd ones.
class DayBars final : public chart_test::ListedBars {
public:
    DayBars()
    {
        uint32_t t = PackDateTime(2025, 1, 1);
        for (uint32_t i = 0; i < 200; ++i) {
            market::BAR32 b {};
            b.time = t;
            // A sawtooth that climbs 500 a bar and starts again every 20 bars: bar 19 has base
            // 109500, bar 20 is back at 100000. Bar 1 has base 100500, so it opens at 100800,
            // closes at 100500 and spans 100200 to 101100.
            const uint32_t base = 100000 + (i % 20) * 500;
            b.open = i % 2 ? base + 300 : base;
            b.close = i % 2 ? base : base + 300;
            b.high = base + 600;
            b.low = base - 300;
            b.volume = float(1000 + i);
            bars.push_back(b);
            StepPackedDateTime(t);
        }
        // Ten-minute bars from 2025-01-01 20:00, across two midnights.
        for (uint32_t i = 0; i < 200; ++i) {
            market::BAR32 b = bars[i];
            const uint32_t minutes = 20 * 60 + i * 10;
            // Whole days carry into the day number: bar 24 has 1440 minutes and lands on 2 January
            // 00:00, bar 199 has 3190 and lands on 3 January 05:10. Prices and volume stay those
            // of day bar i.
            b.time = PackDateTime(2025, 1, 1 + minutes / 1440, minutes % 1440 / 60, minutes % 60);
            minuteBars.push_back(b);
        }
    }
};

class TechFormTest : public ::testing::Test {
protected:
    TechFormTest()
    {
        TestAppEnvironment::Get();
        chart_test::InstallChartMarket(stores, folder.Path(), kMarket, "stk", 1, "600010", 100000);
        CDataAgent::SetSource(&source);
    }
    ~TechFormTest() override
    {
        chart.reset();
        CDataAgent::Clear();
        CDataAgent::SetSource(nullptr);
        stores.Clear();
    }

    // Replaces the chart of an earlier call, so a reference returned before is no longer valid.
    // Names past the sixth are ignored, and slots without a name stay zeroed.
    TTechForm& Open(uint32_t paneCount, const std::vector<const char*>& names, int width = 800, int height = 600,
                    uint8_t market = kMarket)
    {
        VIEW_ATTR_12 attr;
        InitViewAttr(kViewKLine, &attr);
        attr.SetKeyBytes(market, 0, 0);
        attr.periodCode = 8;
        auto layout = std::make_shared<MVCDATA_12>();
        layout->chartWindows = paneCount;
        std::memset(layout->indicatorNames, 0, sizeof layout->indicatorNames);
        for (size_t i = 0; i < names.size() && i < 6; ++i)
            std::strcpy(layout->indicatorNames[i], names[i]);
        chart = std::make_unique<TTechForm>(nullptr, nullptr, &attr, layout, nullptr, nullptr);
        chart->resize(width, height);
        chart->show();
        // Pending show and resize events are handled before the placement message, and events that
        // message posts are handled before the caller gets the chart.
        QCoreApplication::processEvents();
        chart->WindowProc(kMsgPanePlaced, 0, 0);
        QCoreApplication::processEvents();
        return *chart;
    }

    TempFolder folder;
    store_support::InstalledStores stores;
    DayBars source;
    std::unique_ptr<TTechForm> chart;
};

inline void SendMouse(QWidget& w, QEvent::Type type, int x, int y, Qt::MouseButton button)
{
    const QPointF at(x, y);
    // A move reports no held button, so it reads as hovering and not as a drag.
    QMouseEvent e(type, at, w.mapToGlobal(at), button, type == QEvent::MouseMove ? Qt::NoButton : button,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

inline void Click(QWidget& w, int x, int y)
{
    SendMouse(w, QEvent::MouseButtonPress, x, y, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, x, y, Qt::LeftButton);
}

inline void DoubleClick(QWidget& w, int x, int y)
{
    // Qt's order for a double click: press, release, then the double-click event in place of the
    // second press, and a last release.
    Click(w, x, y);
    SendMouse(w, QEvent::MouseButtonDblClick, x, y, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, x, y, Qt::LeftButton);
}

}  // namespace chart_test
