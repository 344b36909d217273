#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "shell/smart_kb_match.h"

// A smart-keyboard source over plain vectors: markets of instrument records, indicators, pages.
inline market::NAMETBL Record(uint8_t marketNo, int16_t index, const char* code, const char* name)
{
    market::NAMETBL r{};
    r.market = marketNo;
    r.index = index;
    std::strncpy(r.code, code, sizeof(r.code) - 1);
    std::strncpy(r.name, name, sizeof(r.name) - 1);
    return r;
}

struct FakeMarket {
    std::vector<market::NAMETBL> records;
    std::vector<std::string> secondCodes;  // empty: the market has none
};

class FakeSource : public ISmartKbSource {
public:
    FakeSource() { core::FillDefaultHotKeys(hotKeys); }

    const HOTKEY* HotKeys() const override { return hotKeys; }
    int IndicatorCount() const override { return int(indicators.size()); }
    std::string_view IndicatorName(int n) const override { return indicators[size_t(n)]; }
    std::string_view IndicatorDescription(int) const override { return ""; }
    int PageCount() const override { return int(pages.size()); }
    bool PageHasFile(int page) const override { return !pages[size_t(page - 1)].empty(); }
    std::string PageTitle(int page) const override { return pages[size_t(page - 1)]; }
    int MarketCount() const override { return int(markets.size()); }
    int MemberCount(int m) const override { return int(markets[size_t(m)].records.size()); }
    const market::NAMETBL* Member(int m, int i, const char** second) const override
    {
        const FakeMarket& fm = markets[size_t(m)];
        *second = fm.secondCodes.empty() ? nullptr : fm.secondCodes[size_t(i)].c_str();
        return &fm.records[size_t(i)];
    }
    const market::NAMETBL* FindCode(int m, std::string_view code) const override
    {
        if (m >= int(markets.size()))
            return nullptr;
        for (const market::NAMETBL& r : markets[size_t(m)].records) {
            if (EqualCode(r.code, code))
                return &r;
        }
        return nullptr;
    }

    HOTKEY hotKeys[kHotKeyCount];
    std::vector<std::string> indicators;
    std::vector<std::string> pages;  // title per page, empty = no file
    std::vector<FakeMarket> markets;

private:
    static bool EqualCode(const char* code, std::string_view text)
    {
        return std::strlen(code) == text.size() && StartsWithNoCase(text, code);
    }
};

