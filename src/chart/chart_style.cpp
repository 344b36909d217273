/*
 * Supplies the settings, period names and fonts that the charts share. Settings holds one
 * process-wide copy, which ReadOnce fills on first need and Reread refreshes from the file that
 * SettingFile names. The zoom level is read from the file on each call and is not part of that
 * copy. SchemeFont takes its values from UtilData when it exists and otherwise from its fallbacks.
 */
#include "chart/chart_style.h"

#include <QStringList>

#include <algorithm>

#include "core/util_data.h"
#include "market/cache_records.h"
#include "market/market_env.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace chartstyle {

ChartSettings& Settings()
{
    static ChartSettings settings;
    return settings;
}

std::string SettingFile()
{
    // The name is appended directly, so UserFolder must end with a separator.
    return UtilData() ? UtilData()->SettingFile() : market::UserFolder() + "SETTING.INI";
}

void Reread()
{
    const std::string file = SettingFile();
    ChartSettings& s = Settings();
    s.reverseSub = GetPrivateProfileInt("PARAMETER", "ReverseSub", 1, file) != 0;
    // A missing key gives 0, which replaces the initial -1 and so tells ReadOnce that the settings
    // have been read.
    s.kLineMode = int32_t(GetPrivateProfileInt("PARAMETER", "KLineMode", 0, file));
    s.maOnK = GetPrivateProfileInt("PARAMETER", "MaOnK", 1, file) != 0;
    s.antiAlias = GetPrivateProfileInt("PARAMETER", "AntiAlias", 1, file) != 0;
}

void ReadOnce()
{
    if (Settings().kLineMode == -1)
        Reread();
}

int ReadZoomLevel()
{
    // The limits match the rows of the pitch table in chartgeo, whose last level is kMaxZoomLevel.
    return std::clamp(int(GetPrivateProfileInt("PARAMETER", "ZoomLevel", 16, SettingFile())), 0, 28);
}

QString PeriodName(int code, int32_t length)
{
    // Only codes 3 and 12 use the length: code 12 with length 5 gives "5天". An unknown code gives
    // a null string.
    switch (code) {
    case 0: return QStringLiteral("即时");
    case 1: return QStringLiteral("1分");
    case 2: return QStringLiteral("3分");
    case 3: return QStringLiteral("%1分").arg(length);
    case 4: return QStringLiteral("5分");
    case 5: return QStringLiteral("15分");
    case 6: return QStringLiteral("30分");
    case 7: return QStringLiteral("60分");
    case 8: return QStringLiteral("日线");
    case 9: return QStringLiteral("周线");
    case 10: return QStringLiteral("月线");
    case 11: return QStringLiteral("季线");
    case 12: return QStringLiteral("%1天").arg(length);
    case 13: return QStringLiteral("120分");
    case 14: return QStringLiteral("240分");
    default: return QString();
    }
}

QFont SchemeFont(int number, int fallbackHeight)
{
    QFont f;
    int height = fallbackHeight;
    bool bold = false;
    QString face = QStringLiteral("WenQuanYi Micro Hei");
    if (const TUtilData* u = UtilData()) {
        // Font numbers count from 1 and GetFont from 0, so number 1 reads entry 0.
        const TFontInfo& info = u->GetFont(number - 1);
        // Heights outside 1 to 99 are ignored and the caller's fallback stands.
        if (info.height > 0 && info.height < 100)
            height = info.height;
        bold = (info.style & 1) != 0;
        const QString named = GbkToQString(market::FieldText(info.face, sizeof info.face));
        if (!named.isEmpty())
            face = named;
    }
    // Qt tries the families in order, so characters absent from the scheme's face can come from
    // the later ones.
    f.setFamilies(QStringList {face, QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("DejaVu Sans")});
    f.setStyleHint(QFont::SansSerif);
    // Qt accepts only pixel sizes above zero.
    f.setPixelSize(std::max(1, height));
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

}  // namespace chartstyle
