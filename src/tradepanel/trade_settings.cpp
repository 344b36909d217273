/*
 * Reads an account's trading settings from its ini file, with a second ini file supplying defaults
 * for some keys, and writes changed script keys back. Two tables pair each [Script] key with a
 * pointer to its member, and both Read and WriteScriptChanges loop over them, so a key added to a
 * table is read and saved without further code. The [UI] and [Config] keys are read one by one and
 * are not written here.
 */
#include "tradepanel/trade_settings.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "platform/profile.h"

namespace {

int ReadInt(const char* section, const char* key, int def, const std::string& file)
{
    return int(GetPrivateProfileInt(section, key, def, file));
}

}  // namespace

// The number is the last fallback. With the final flag set, the account's file is asked first,
// then the program folder's file, then this number; without it, the program folder's file is
// skipped.
const TTradeSettings::BoolKey TTradeSettings::kBoolKeys[] = {
    {"FloatUI", &TTradeSettings::floatUI, 0, true},
    {"FloatUIAutoHide", &TTradeSettings::floatUIAutoHide, 1, true},
    {"QuickDeal", &TTradeSettings::quickDeal, 1, true},
    {"SimpleUI", &TTradeSettings::simpleUI, 1, true},
    {"KeyboardOp", &TTradeSettings::keyboardOp, 0, true},
    {"DirectCancelOrder", &TTradeSettings::directCancelOrder, 1, false},
    {"ClickOrderToClose", &TTradeSettings::clickOrderToClose, 1, false},
    {"FastClosePosition", &TTradeSettings::fastClosePosition, 0, false},
    {"ResetUI", &TTradeSettings::resetUI, 1, false},
    {"ResetToNow", &TTradeSettings::resetToNow, 0, false},
    {"ResetToOpen", &TTradeSettings::resetToOpen, 1, false},
    {"SyncContract", &TTradeSettings::syncContract, 1, false},
};
const int TTradeSettings::kBoolKeyCount = int(std::size(kBoolKeys));

// TimeOutS and PriceOffsetS default to the values read for TimeOut and PriceOffset (below).
const TTradeSettings::IntKey TTradeSettings::kIntKeys[] = {
    {"Alpha", &TTradeSettings::alpha, 0},
    {"ManualOffset", &TTradeSettings::manualOffset, 0},
    {"TimeOut", &TTradeSettings::timeOut, 5},
    {"TimeOutS", &TTradeSettings::timeOutS, -1},
    {"PriceOffset", &TTradeSettings::priceOffset, 0},
    {"PriceOffsetS", &TTradeSettings::priceOffsetS, -1},
};
const int TTradeSettings::kIntKeyCount = int(std::size(kIntKeys));

int TTradeSettings::ClampPercent(const std::string& text)
{
    // strtol stops at the first character that is not a digit, so "600000x" gives 600000. "900000"
    // is clamped to 706977, and an empty text reads as 0 and becomes 293023.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return int(std::clamp<long>(value, kPercentMin, kPercentMax));
}

TTradeSettings TTradeSettings::Read(const std::string& accountIni, const std::string& cfgIni)
{
    TTradeSettings s;
    const std::string& a = accountIni;
    // The inner call reads the program folder's value, which then serves as the default for the
    // account's own key.
    s.hideTradePanel = ReadInt("UI", "HideTradePanel", ReadInt("UI", "HideTradePanel", 0, cfgIni), a) != 0;
    s.pPercent = ClampPercent(ReadProfileString("UI", "PPercent", "500000", a, 31));
    s.orderTag = ReadInt("UI", "OrderTag", 10, a);
    for (const BoolKey& k : kBoolKeys)
        s.*k.field = ReadInt("Script", k.key, k.cfg ? ReadInt("Script", k.key, k.def, cfgIni) : k.def, a) != 0;
    // Table order matters: TimeOut and PriceOffset must stand before their S keys, whose defaults
    // come from members filled earlier in this loop. With TimeOut=8 and no TimeOutS, both become
    // 8; the -1 in the table is not used.
    for (const IntKey& k : kIntKeys) {
        const int def = k.field == &TTradeSettings::timeOutS       ? s.timeOut
                        : k.field == &TTradeSettings::priceOffsetS ? s.priceOffset
                                                                   : k.def;
        s.*k.field = ReadInt("Script", k.key, def, a);
    }
    s.expressOrder = ReadInt("Config", "ExpressOrder", 0, a) != 0;
    s.venture = ReadInt("Config", "Venture", 1, a);
    return s;
}

bool TTradeSettings::WriteScriptChanges(const TTradeSettings& before, const std::string& accountIni) const
{
    // Each write stands left of "&& ok", so it still runs after an earlier one has failed, and one
    // failure is enough to make the result false.
    bool ok = true;
    for (const BoolKey& k : kBoolKeys)
        if (this->*k.field != before.*k.field)
            ok = WritePrivateProfileString("Script", k.key, this->*k.field ? "1" : "0", accountIni) && ok;
    for (const IntKey& k : kIntKeys)
        if (this->*k.field != before.*k.field)
            ok = WritePrivateProfileString("Script", k.key, std::to_string(this->*k.field).c_str(), accountIni) && ok;
    return ok;
}
