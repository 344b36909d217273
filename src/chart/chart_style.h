#pragma once

#include <cstdint>
#include <string>

#include <QFont>
#include <QString>

#include "platform/win_types.h"

// What all technical charts share: the process-wide settings of [PARAMETER] in the user's
// SETTING.INI, the names of the periods, the scheme fonts.
namespace chartstyle {

struct ChartSettings {
    bool reverseSub = true;  // "ReverseSub": the indicator panes invert with the main pane
    int32_t kLineMode = -1;  // "KLineMode": 1 rising bodies outlined; -1 not read yet
    bool maOnK = true;       // "MaOnK": "MA" over the main pane when its indicator is "K"
    bool antiAlias = true;   // "AntiAlias": thin lines anti-aliased
};
// The one copy of the settings; the first chart reads it (ReadOnce), ApplyColors re-reads it.
ChartSettings& Settings();
void ReadOnce();
void Reread();
// SETTING.INI of the user folder.
std::string SettingFile();
// [PARAMETER] "ZoomLevel", default 16, limited to 0..28.
int ReadZoomLevel();

// The chart's name of a period ("日线", "5分", "%d天" of the length for code 12 ...).
QString PeriodName(int code, int32_t length);
// Codes 8 to 12: bar times are compared by date only.
inline bool IsDayBased(int code) { return code >= 8 && code <= 12; }

// FONTnn of the scheme (bold flag, height, face), or a CJK sans face of fallbackHeight.
QFont SchemeFont(int number, int fallbackHeight);

}  // namespace chartstyle
