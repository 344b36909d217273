/*
 * Answers the market registry interface from a plain vector, so a test can set up markets without
 * loading them from disk. The position in the vector is the market number, and a slot with an
 * empty folder counts as not loaded. The other lookups lean on that check for their bounds, so a
 * bad number gives an empty string, 0, false or -1. ParseInstrument joins the code lookup to
 * blocks::ResolveKey, which gets this object as its registry.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "market/block_group.h"
#include "platform/gbk.h"

// A market registry in memory: markets by slot with a folder, a name, classes and codes.
class FakeDirectory final : public blocks::IMarketDirectory {
public:
    struct Market {
        std::string folder;
        std::string name;  // GBK
        std::vector<std::string> classes;  // GBK
        std::vector<std::pair<std::string, uint8_t>> codes;  // code, class
    };

    // Two markets: 0 "SHFE" (上海期货: cu0, al0 of class 0, zn0 of class 1), 1 "DCE" (大连商品: m0, a0).
    static FakeDirectory Standard()
    {
        FakeDirectory d;
        d.markets.resize(2);
        d.markets[0] = {"SHFE", Utf8ToGbk("上海期货"), {Utf8ToGbk("有色金属类别"), Utf8ToGbk("锌")},
                        {{"cu0", 0}, {"al0", 0}, {"zn0", 1}}};
        d.markets[1] = {"DCE", Utf8ToGbk("大连商品"), {Utf8ToGbk("农产品")}, {{"m0", 0}, {"a0", 0}}};
        return d;
    }

    std::vector<Market> markets;

    // Unloaded slots count too, so a walk over the slots has to ask IsMarketLoaded for each.
    int MarketSlotCount() const override { return int(markets.size()); }
    bool IsMarketLoaded(int m) const override { return m >= 0 && m < int(markets.size()) && !markets[size_t(m)].folder.empty(); }
    std::string MarketFolder(int m) const override { return IsMarketLoaded(m) ? markets[size_t(m)].folder : ""; }
    std::string MarketName(int m) const override { return IsMarketLoaded(m) ? markets[size_t(m)].name : ""; }
    int InstrumentCount(int m) const override { return IsMarketLoaded(m) ? int(markets[size_t(m)].codes.size()) : 0; }
    int ClassCount(int m) const override { return IsMarketLoaded(m) ? int(markets[size_t(m)].classes.size()) : 0; }
    std::string ClassName(int m, int c) const override
    {
        return IsMarketLoaded(m) && c >= 0 && c < ClassCount(m) ? markets[size_t(m)].classes[size_t(c)] : "";
    }
    bool Instrument(int m, int i, uint8_t& cls, std::string& code) const override
    {
        if (!IsMarketLoaded(m) || i < 0 || i >= InstrumentCount(m))
            return false;
        // Written only once the checks have passed: on false the caller's cls and code stay as
        // they were.
        code = markets[size_t(m)].codes[size_t(i)].first;
        cls = markets[size_t(m)].codes[size_t(i)].second;
        return true;
    }
    int FindMarketByName(std::string_view text) const override
    {
        for (size_t m = 0; m < markets.size(); ++m)
            if (!markets[m].folder.empty() && (markets[m].folder == text || markets[m].name == text))
                return int(m);
        return -1;
    }
    int FindInstrumentInMarketByCode(int m, std::string_view code) const override
    {
        // InstrumentCount is 0 for an unloaded or out-of-range m, so the loop never indexes a
        // missing slot.
        for (int i = 0; i < InstrumentCount(m); ++i)
            if (markets[size_t(m)].codes[size_t(i)].first == code)
                return i;
        return -1;
    }
    // "NNcode": two digits of market number, then the code.
    bool ParseInstrument(std::string_view text, blocks::StockKey& key) const override
    {
        if (text.size() < 3 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9')
            return false;
        // With Standard(), "01a0" gives market 1 and code "a0", which is instrument 1.
        const int m = (text[0] - '0') * 10 + (text[1] - '0');
        const int i = FindInstrumentInMarketByCode(m, text.substr(2));
        return i >= 0 && blocks::ResolveKey(this, m, i, key);
    }
};
