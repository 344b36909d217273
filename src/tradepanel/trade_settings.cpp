#include "tradepanel/trade_settings.h"

#include <algorithm>
#include <cstdlib>

#include "platform/profile.h"

namespace {

int ReadInt(const char* section, const char* key, int def, const std::string& file)
{
    return int(GetPrivateProfileInt(section, key, def, file));
}

bool ReadCfgBool(const char* key, int def, const std::string& accountIni, const std::string& cfgIni)
{
    return ReadInt("Script", key, ReadInt("Script", key, def, cfgIni), accountIni) != 0;
}

}  // namespace

int TTradeSettings::ClampPercent(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return int(std::clamp<long>(value, kPercentMin, kPercentMax));
}

TTradeSettings TTradeSettings::Read(const std::string& accountIni, const std::string& cfgIni)
{
    TTradeSettings s;
    const std::string& a = accountIni;
    s.hideTradePanel = ReadInt("UI", "HideTradePanel", ReadInt("UI", "HideTradePanel", 0, cfgIni), a) != 0;
    s.pPercent = ClampPercent(ReadProfileString("UI", "PPercent", "500000", a, 31));
    s.orderTag = ReadInt("UI", "OrderTag", 10, a);
    s.floatUI = ReadCfgBool("FloatUI", 0, a, cfgIni);
    s.quickDeal = ReadCfgBool("QuickDeal", 1, a, cfgIni);
    s.simpleUI = ReadCfgBool("SimpleUI", 1, a, cfgIni);
    s.keyboardOp = ReadCfgBool("KeyboardOp", 0, a, cfgIni);
    s.directCancelOrder = ReadInt("Script", "DirectCancelOrder", 1, a) != 0;
    s.clickOrderToClose = ReadInt("Script", "ClickOrderToClose", 1, a) != 0;
    s.fastClosePosition = ReadInt("Script", "FastClosePosition", 0, a) != 0;
    s.resetUI = ReadInt("Script", "ResetUI", 1, a) != 0;
    s.resetToNow = ReadInt("Script", "ResetToNow", 0, a) != 0;
    s.resetToOpen = ReadInt("Script", "ResetToOpen", 1, a) != 0;
    s.syncContract = ReadInt("Script", "SyncContract", 1, a) != 0;
    s.manualOffset = ReadInt("Script", "ManualOffset", 0, a);
    s.timeOut = ReadInt("Script", "TimeOut", 5, a);
    s.timeOutS = ReadInt("Script", "TimeOutS", s.timeOut, a);
    s.priceOffset = ReadInt("Script", "PriceOffset", 0, a);
    s.priceOffsetS = ReadInt("Script", "PriceOffsetS", s.priceOffset, a);
    s.expressOrder = ReadInt("Config", "ExpressOrder", 0, a) != 0;
    s.venture = ReadInt("Config", "Venture", 1, a);
    return s;
}
