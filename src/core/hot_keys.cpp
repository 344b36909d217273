#include "core/hot_keys.h"

#include <cstring>

#include "platform/gbk.h"
#include "platform/text.h"

const char* const kHotKeyNames[kHotKeyNamedCount] = {
    "TAB", "BACKSPACE", "INSERT", "DELETE", "HOME", "END", "PAGEUP", "PAGEDOWN", "UP",
    "LEFT", "DOWN", "RIGHT", "SPACE", "F1", "F2", "F3", "F4", "F5", "F6",
    "F7", "F8", "F9", "F10", "F11", "F12", "ESC",
};

namespace {

// Virtual-key codes of the named keys, in bit order.
constexpr uint32_t kNamedKeyCodes[kHotKeyNamedCount] = {
    0x09, 0x08, 0x2D, 0x2E, 0x24, 0x23, 0x21, 0x22, 0x26, 0x25, 0x28, 0x27, 0x20,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x1B,
};

struct Alias {
    const char* text;
    int named;
};
constexpr Alias kAliases[] = {
    {"ESCAPE", 25}, {"DEL", 3}, {"INS", 2}, {"PGUP", 6}, {"PGDN", 7}, {"BACK", 1},
};

constexpr char kKeyPunctuation[] = "`-=\\[];',./*+";

bool IsKeyChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c != '\0' && std::strchr(kKeyPunctuation, c));
}

int NamedIndex(std::string_view token)
{
    for (int i = 0; i < kHotKeyNamedCount; ++i)
        if (token == kHotKeyNames[i])
            return i;
    for (const Alias& a : kAliases)
        if (token == a.text)
            return a.named;
    return -1;
}

struct DefaultKey {
    const char* name;  // UTF-8
    const char* keys;  // text form
};

// Commands 1-82: 1-15 periods (tick chart, 1/3/5/15/30/60/120/240 minutes, day,
// week, month, quarter, any minutes, any days), 16-27 block tables (22-27 sorted
// by change), 28-31 and 77-80 chart commands, 32-35 index charts, 36-37 chart
// toggle, 38-39 favourites, 40-41 tabs, 42/43 next and 74 previous period, 44-45
// news, 46-47 F10, 48 trading, 49 info mine, 50-51 notes, 52-57 ranking, 58 quote
// cycle, 59 full screen, 60 close pane, 61/75 page cycle, 62 refresh, 63-64
// add/close block, 65 add to favourites, 66 info window, 67-73 K-line commands,
// 76 exit, 81 alarm settings, 82 minute chart.
constexpr DefaultKey kDefaults[kHotKeyCount] = {
    {"闪电图", "0+ENTER"},         {"1分钟线", "01+ENTER"},      {"3分钟线", "02+ENTER"},
    {"5分钟线", "03+ENTER"},       {"15分钟线", "04+ENTER"},     {"30分钟线", "05+ENTER"},
    {"60分钟线", "06+ENTER"},      {"120分钟线", "07+ENTER"},    {"240分钟线", "08+ENTER"},
    {"日线", "09+ENTER"},          {"周线", "10+ENTER"},         {"月线", "11+ENTER"},
    {"季线", "12+ENTER"},          {"任意分钟线", "13+ENTER"},   {"任意天线", "14+ENTER"},
    {"分类报价一", "61+ENTER"},    {"分类报价二", "62+ENTER"},   {"分类报价三", "63+ENTER"},
    {"分类报价四", "64+ENTER"},    {"分类报价五", "65+ENTER"},   {"分类报价六", "66+ENTER"},
    {"分类涨幅一", "81+ENTER"},    {"分类涨幅二", "82+ENTER"},   {"分类涨幅三", "83+ENTER"},
    {"分类涨幅四", "84+ENTER"},    {"分类涨幅五", "85+ENTER"},   {"分类涨幅六", "86+ENTER"},
    {"图表功能一", ""},            {"图表功能二", ""},           {"图表功能三", ""},
    {"图表功能四", ""},            {"上证指数", "F3"},           {"上证指数(2)", ""},
    {"深证成指", "F4"},            {"深证成指(2)", ""},          {"分时K线切换", "F5"},
    {"分时K线切换(2)", ""},        {"自选股", "F6"},             {"自选股(2)", ""},
    {"标签切换", ""},              {"标签切换(2)", ""},          {"下一周期", "F8"},
    {"下一周期(2)", ""},           {"即时新闻", "F7"},           {"即时新闻(2)", ""},
    {"背景资料", "F10"},           {"背景资料(2)", ""},          {"交易", "F12"},
    {"信息地雷", "CTRL+I"},        {"上证信息", ""},             {"深证信息", ""},
    {"综合排名一", "71+ENTER"},    {"综合排名二", "72+ENTER"},   {"综合排名三", "73+ENTER"},
    {"综合排名四", "74+ENTER"},    {"综合排名五", "75+ENTER"},   {"综合排名六", "76+ENTER"},
    {"循环报价", ""},              {"全屏显示", "CTRL+P"},       {"关闭窗口", "CTRL+W"},
    {"页面循环", "CTRL+TAB"},      {"数据刷新", "CTRL+R"},       {"添加板块", "CTRL+INSERT"},
    {"关闭板块", "CTRL+DELETE"},   {"加入自选", "ALT+Z"},        {"信息窗口", "CTRL+M"},
    {"商品叠加", "CTRL+O"},        {"套利分析", ""},             {"画线工具", "ALT+F12"},
    {"前复权", ""},                {"后复权", ""},               {"指标管理", "CTRL+E"},
    {"启用", ""},                  {"上一周期", "SHIFT+F8"},     {"页面循环(2)", ""},
    {"退出系统", "ALT+X"},         {"图表功能五", ""},           {"图表功能六", ""},
    {"图表功能七", ""},            {"图表功能八", ""},           {"预警设置", "ALT+A"},
    {"分时走势", ""},
};

// Record indices in the order of their order keys (the hot-key dialog's rows).
void FillOrderKeys(HOTKEY (&table)[kHotKeyCount])
{
    int order[kHotKeyCount];
    int n = 0;
    auto run = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            order[n++] = i;
    };
    run(0, 0);
    run(81, 81);
    run(1, 42);
    run(73, 73);
    run(43, 60);
    run(74, 74);
    run(61, 72);
    run(76, 80);
    run(75, 75);
    for (int k = 0; k < n; ++k)
        table[order[k]].orderKey = uint8_t(k);
}

}  // namespace

bool ParseHotKeyText(std::string_view text, HOTKEY& hotKey)
{
    hotKey.flags = 0;
    std::memset(hotKey.keys, 0, sizeof hotKey.keys);
    const std::string upper = GbkUpperAscii(TrimBlanks(text));
    std::string_view rest = upper;
    bool clean = true;
    bool haveKey = false;
    while (!rest.empty()) {
        std::string_view token;
        if (rest.front() == '+') {
            token = rest.substr(0, 1);  // the plus key itself
            rest.remove_prefix(1);
        } else {
            const size_t plus = rest.find('+');
            token = rest.substr(0, plus);
            rest.remove_prefix(plus == std::string_view::npos ? rest.size() : plus);
        }
        if (!rest.empty() && rest.front() == '+' && (rest.size() > 1 || token != "+"))
            rest.remove_prefix(1);  // separator
        token = TrimBlanks(token);
        if (token == "CTRL" || token == "CONTROL") {
            hotKey.flags |= kHotKeyCtrl;
        } else if (token == "ALT") {
            hotKey.flags |= kHotKeyAlt;
        } else if (token == "SHIFT") {
            hotKey.flags |= kHotKeyShift;
        } else if (token == "ENTER" || token == "RETURN") {
            hotKey.flags |= kHotKeyEnter;
        } else if (haveKey) {
            clean = false;  // one key per hot key
        } else if (const int named = NamedIndex(token); named >= 0) {
            hotKey.flags |= kHotKeyFirstNamed << named;
            haveKey = true;
        } else {
            bool valid = !token.empty() && token.size() < sizeof hotKey.keys;
            for (char c : token)
                valid = valid && IsKeyChar(c);
            if (valid) {
                std::memcpy(hotKey.keys, token.data(), token.size());
                haveKey = true;
            } else {
                clean = false;
            }
        }
    }
    return clean;
}

std::string FormatHotKey(const HOTKEY& hotKey)
{
    std::string out;
    auto part = [&out](std::string_view p) {
        if (!out.empty())
            out += '+';
        out += p;
    };
    if (hotKey.flags & kHotKeyCtrl)
        part("CTRL");
    if (hotKey.flags & kHotKeyAlt)
        part("ALT");
    if (hotKey.flags & kHotKeyShift)
        part("SHIFT");
    bool named = false;
    for (int i = 0; i < kHotKeyNamedCount; ++i) {
        if (hotKey.flags & (kHotKeyFirstNamed << i)) {
            part(kHotKeyNames[i]);
            named = true;
            break;
        }
    }
    if (!named) {
        const size_t n = strnlen(hotKey.keys, sizeof hotKey.keys);
        if (n > 0)
            part(std::string_view(hotKey.keys, n));
    }
    if (hotKey.flags & kHotKeyEnter)
        part("ENTER");
    return out;
}

char KeyToChar(uint32_t keyCode)
{
    if ((keyCode >= 'A' && keyCode <= 'Z') || (keyCode >= '0' && keyCode <= '9'))
        return char(keyCode);
    if (keyCode >= 0x60 && keyCode <= 0x69)  // number pad digits
        return char('0' + (keyCode - 0x60));
    switch (keyCode) {
    case 0x6A: return '*';
    case 0x6B: return '+';
    case 0x6D: return '-';
    case 0x6E: return '.';
    case 0x6F: return '/';
    case 0xBA: return ';';
    case 0xBB: return '=';
    case 0xBC: return ',';
    case 0xBD: return '-';
    case 0xBE: return '.';
    case 0xBF: return '/';
    case 0xC0: return '`';
    case 0xDB: return '[';
    case 0xDC: return '\\';
    case 0xDD: return ']';
    case 0xDE: return '\'';
    default: return 0;
    }
}

uint32_t HotKeyFlagOfKey(uint32_t keyCode)
{
    for (int i = 0; i < kHotKeyNamedCount; ++i)
        if (kNamedKeyCodes[i] == keyCode)
            return kHotKeyFirstNamed << i;
    return 0;
}

bool HotKeyMatchesKey(const HOTKEY& hotKey, uint32_t keyCode, uint32_t modifiers)
{
    if ((hotKey.flags & kHotKeyEnter) || (hotKey.flags & kHotKeyModifiers) != (modifiers & kHotKeyModifiers))
        return false;
    const uint32_t named = hotKey.flags & kHotKeyNamedMask;
    if (named)
        return named == HotKeyFlagOfKey(keyCode);
    const char c = KeyToChar(keyCode);
    return c != 0 && hotKey.keys[0] == c && hotKey.keys[1] == '\0';
}

namespace core {

void FillDefaultHotKeys(HOTKEY (&table)[kHotKeyCount])
{
    std::memset(table, 0, sizeof table);
    for (int i = 0; i < kHotKeyCount; ++i) {
        HOTKEY& hk = table[i];
        hk.number = uint8_t(i + 1);
        const std::string name = Utf8ToGbk(kDefaults[i].name);
        std::memcpy(hk.name, name.data(), GbkCutLength(name, sizeof hk.name - 1));
        ParseHotKeyText(kDefaults[i].keys, hk);
    }
    FillOrderKeys(table);
}

}  // namespace core
