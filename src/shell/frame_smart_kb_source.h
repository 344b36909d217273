#pragma once

#include <vector>

#include "shell/smart_kb_match.h"

class CVmIndex;

// What the smart keyboard matches against, read live from the program's settings, indicator library,
// page list and market stores. IndicatorCount walks the library once and keeps the indicators it
// counted; the names and descriptions are read from that list (the library is loaded before the
// keyboard opens and does not change while its rows live).
class TFrameSmartKbSource final : public ISmartKbSource {
public:
    const HOTKEY* HotKeys() const override;
    int IndicatorCount() const override;
    std::string_view IndicatorName(int number) const override;
    std::string_view IndicatorDescription(int number) const override;
    int PageCount() const override;
    bool PageHasFile(int page) const override;
    std::string PageTitle(int page) const override;
    int MarketCount() const override;
    int MemberCount(int market) const override;
    const market::NAMETBL* Member(int market, int member, const char** secondCode) const override;
    const market::NAMETBL* FindCode(int market, std::string_view code) const override;

private:
    const CVmIndex* Indicator(int number) const;

    mutable std::vector<const CVmIndex*> m_indicators;  // as of the last IndicatorCount
};
