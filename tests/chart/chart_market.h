#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "formula/vm_index_manager.h"
#include "market/data_agent.h"
#include "market/market_env.h"
#include "store-support/installed_stores.h"

namespace chart_test {

// The user folder `root`, a market of one instrument (folder and extension `folderName`, market
// kind, code and name `code`, divisor 100, reference price) and the built system indicator library:
// what a K-line chart needs to open.
inline void InstallChartMarket(store_support::InstalledStores& stores, const std::string& root, uint8_t market,
                               const char* folderName, int kind, const char* code, uint32_t reference)
{
    market::SetUserFolder(root + "/");
    TMarketInfo info;
    info.folder = folderName;
    info.extension = folderName;
    info.kind = kind;
    info.capacity = 16;
    info.classCount = 1;
    const std::string name = code;
    stores.Install(market, info, root + "/", 1, [name, reference](int, market::NAMETBL& n, market::REALREC& r) {
        std::snprintf(n.code, sizeof n.code, "%s", name.c_str());
        std::snprintf(n.name, sizeof n.name, "%s", name.c_str());
        n.divisor = 100;
        r.reference = reference;
    });
    CVmIndexManager* library = VmIndexManager();
    library->SetFiles((QCoreApplication::applicationDirPath() + "/../CFG/VmIndexS.dat").toStdString(),
                      root + "/VmIndexU.dat");
    library->Load();
}

// The data agents' source of a test: the listed day bars (period 8) and minute bars (period 1).
class ListedBars : public IAgentSource {
public:
    bool ReadRecords(int, STKPTR, std::vector<uint8_t>& out, int& count, bool, uint32_t) override
    {
        out.clear();
        count = 0;
        return true;
    }
    bool ReadBars(STKPTR, int periodCode, int, std::vector<market::BAR32>& out, int, bool, uint32_t,
                  int& lastComplete) override
    {
        out = periodCode == 8 ? bars : periodCode == 1 ? minuteBars : std::vector<market::BAR32> {};
        lastComplete = int(out.size()) - 1;
        return !out.empty();
    }
    uint32_t ReferencePrice(STKPTR) const override { return reference; }
    int MarketKind(int) const override { return marketKind; }
    uint32_t TradingDay(STKPTR) const override { return tradingDay; }
    bool ClassDayOver(STKPTR) const override { return false; }

    std::vector<market::BAR32> bars;
    std::vector<market::BAR32> minuteBars;
    int marketKind = 1;
    uint32_t reference = 0;
    uint32_t tradingDay = 0;
};

}  // namespace chart_test
