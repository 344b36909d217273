// The quote strip: its column count and the cells it offers to the subscription.
#include "shell/quote_strip.h"

#include <vector>

#include <gtest/gtest.h>

#include "market/block_group.h"
#include "platform/test_app.h"

TEST(QuoteStrip, ColumnsAndVisibleCells)
{
    TestAppEnvironment::Get();
    const std::vector<std::pair<int, int>> columns = {{0, 1}, {-3, 1}, {1, 1}, {2, 2}, {5, 5}, {99, 16}};
    for (const auto& [asked, got] : columns) {
        TQuoteStrip strip;
        strip.SetColumns(asked);
        EXPECT_EQ(strip.Columns(), got) << asked;
        EXPECT_EQ(strip.CellCount(), got * TQuoteStrip::kRows) << asked;
    }

    TBlock block {};
    for (uint16_t i = 0; i < 10; ++i)
        block.items.push_back(TBlockItem {1, 0, uint16_t(100 + i), i});
    TQuoteStrip strip;
    strip.SetColumns(2);
    strip.Fill(&block);
    EXPECT_TRUE(strip.VisibleItems().empty());  // hidden: nothing to subscribe
    strip.resize(400, 40);
    strip.show();
    const std::vector<STKMS> items = strip.VisibleItems();
    ASSERT_EQ(items.size(), 4u);  // 2 columns x 2 rows
    EXPECT_EQ(int(items[0].market), 1);
    EXPECT_EQ(int(items[0].index), 100);
    EXPECT_EQ(int(items[3].index), 103);
    strip.Fill(nullptr);
    EXPECT_TRUE(strip.VisibleItems().empty());
    strip.UpdateCell(STKPTR(1, 100));  // no cell: nothing to repaint, nothing breaks
}

TEST(QuoteStrip, PricesTakeTheInstrumentsDecimals)
{
    struct Case {
        uint32_t last, reference, divisor;
        const char* text;
    };
    const Case cases[] = {
        {3650, 3638, 1, "3650  +12"},          // a futures price in whole points
        {123456, 123500, 100, "1234.56  -0.44"},
        {10250, 10250, 1000, "10.250  +0.000"},
        {3650, 0, 1, "3650  +0"},              // no reference: no change
        {3650, 3600, 0, "3650  +50"},          // a zero divisor reads as 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(TQuoteStrip::PriceText(c.last, c.reference, c.divisor).toStdString(), c.text) << c.text;
}
