#include <gtest/gtest.h>

#include "trading/trader_dll.h"
#include "trading_fixture.h"

namespace {

std::string Fake(const char* variant) { return std::string(FAKE_TRADER_DIR) + "/libfaketrader_" + variant + ".so"; }

struct Case {
    const char* variant;
    int result;
    const char* box;  // empty: none
};

TEST(TraderDll, LoadsOrRefusesWithItsText)
{
    // Versions 7 and 9 are both refused, so the version must match 8 exactly. The texts name a
    // fixed library file, not the path that was passed in.
    const Case cases[] = {
        {"v8", 1, ""},
        {"notobank", 1, ""},  // a bank function is optional
        {"v7", 0, "文件 libbrokertrader.so 不匹配，交易初始化失败。  "},
        {"v9", 0, "文件 libbrokertrader.so 不匹配，交易初始化失败。  "},
        {"nonotice", 0, "交易初始化失败，请重新安装本软件。  "},
        {"missing", 0, "交易初始化失败，文件 libbrokertrader.so 丢失。  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        trading_test::BoxRecorder boxes;
        trading::UnbindTraderDll();
        EXPECT_EQ(trading::LoadTraderDll(Fake(c.variant)), c.result);
        const TTraderDll& dll = trading::TraderDll();
        if (c.result == 1) {
            EXPECT_TRUE(boxes.boxes.empty());
            EXPECT_TRUE(dll.Loaded());
            EXPECT_EQ(dll.GetTraderDllVersion(), 8);
            EXPECT_NE(dll.QueryBrokerNotice, nullptr);
            EXPECT_EQ(dll.TransferFutureToBank == nullptr, std::string(c.variant) == "notobank");
        } else {
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].first, c.box);
            EXPECT_EQ(boxes.boxes[0].second, "错误");
            // No partial binding survives a refusal.
            const void* const* entries = reinterpret_cast<const void* const*>(&dll);
            // Reads the struct as an array of pointers, so its kEntryCount function pointers must
            // come first, without gaps and in the order of kEntryNames.
            for (int i = 0; i < TTraderDll::kEntryCount; ++i)
                EXPECT_EQ(entries[i], nullptr) << TTraderDll::kEntryNames[i];
        }
    }
    trading::UnbindTraderDll();
}

}  // namespace
