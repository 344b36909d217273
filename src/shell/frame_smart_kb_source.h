#pragma once

#include "shell/smart_kb_match.h"

// What the smart keyboard matches against, read live from the program's settings, indicator library,
// page list and market stores.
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
};
