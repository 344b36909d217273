#include "quote_content.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/packed_time.h"
#include "market/wire_frame.h"
#include "market/wire_request.h"
#include "platform/gbk.h"
#include "quote_live.h"
#include "sim/sim_market.h"

namespace content {

namespace {

constexpr const char* kNewsTopics[] = {"期货市场运行平稳", "有色金属价格走强", "农产品供需分析", "股指震荡整理",
                                       "央行公开市场操作", "交易所调整保证金", "现货市场成交活跃", "能源化工板块回顾"};
constexpr const char* kColumns[] = {"", "要闻", "期货", "股票", "公告"};

using wire::PutText;
using wire::PutU16;
using wire::PutU32;

std::string Gbk(const std::string& utf8) { return Utf8ToGbk(utf8); }

uint32_t DayNumber(uint32_t packed) { return PackedYear(packed) * 10000 + PackedMonth(packed) * 100 + PackedDay(packed); }

std::string DateText(uint32_t packed)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", PackedYear(packed), PackedMonth(packed), PackedDay(packed));
    return text;
}

uint32_t WithTime(uint32_t date, int hour, int minute) { return (date & ~0x7FFu) | uint32_t(hour) << 6 | uint32_t(minute); }

// The trading day `back` days before the world's last one.
uint32_t DayBack(const sim::SimWorld& world, int back)
{
    const std::vector<uint32_t> days = sim::SimTradingDays(world.today, back + 1);
    return days.front();
}

}  // namespace

std::vector<NewsItem> NewsItems(const sim::SimWorld& world)
{
    std::vector<NewsItem> items;
    const std::vector<uint32_t> days = sim::SimTradingDays(world.today, kNewsItems / 12 + 1);
    for (int i = 0; i < kNewsItems; ++i) {
        NewsItem item;
        item.id = kFirstNewsItem + uint32_t(i);
        item.column = uint32_t(i % 4) + 1;
        const uint32_t day = days[std::min<size_t>(size_t(i / 12), days.size() - 1)];
        item.stamp = WithTime(day, 8 + (i % 12), (i * 7) % 60);
        char title[96];
        std::snprintf(title, sizeof title, "【%s】%s（%d）", kColumns[item.column],
                      kNewsTopics[size_t(i + int(world.seed)) % std::size(kNewsTopics)], i + 1);
        item.title = GbkCut(Gbk(title), 79);
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<uint8_t> NewsEntries(const sim::SimWorld& world, bool older, uint32_t column, uint32_t reference, int limit)
{
    std::vector<NewsItem> items = NewsItems(world);
    std::vector<const NewsItem*> chosen;
    for (const NewsItem& item : items) {
        if (column != 0 && item.column != column)
            continue;
        if (older ? (reference == 0 || item.id < reference) : item.id > reference)
            chosen.push_back(&item);
    }
    // Newer: the newest `limit` above the reference when it is 0, else the first `limit` above it.
    if (chosen.size() > size_t(limit)) {
        if (older || reference == 0)
            chosen.erase(chosen.begin(), chosen.end() - limit);
        else
            chosen.resize(size_t(limit));
    }
    std::vector<uint8_t> out(chosen.size() * 92, 0);
    for (size_t i = 0; i < chosen.size(); ++i) {
        uint8_t* e = out.data() + i * 92;
        PutU32(e, chosen[i]->column << 1);
        PutU32(e + 4, chosen[i]->stamp);
        PutU32(e + 8, chosen[i]->id);
        PutText(e + 12, 80, chosen[i]->title);
    }
    return out;
}

bool NewsText(const sim::SimWorld& world, uint32_t id, std::string& text)
{
    for (const NewsItem& item : NewsItems(world)) {
        if (item.id != id)
            continue;
        text = item.title + Gbk("\r\n\r\n" + DateText(item.stamp) +
                                 " 本站讯：今日市场整体运行平稳，主要品种价格小幅波动，成交量较前一交易日略有增加。"
                                 "分析人士认为，短期内市场仍将以震荡为主，投资者宜控制仓位，关注政策动向。\r\n"
                                 "（本信息由行情服务器模拟生成，仅供测试。）\r\n");
        return true;
    }
    return false;
}

std::vector<uint8_t> NoteList(const sim::SimWorld& world, int list)
{
    if (list < 0 || list >= kNoteLists)
        return {};
    std::vector<uint8_t> out(size_t(kNotesPerList) * 108, 0);
    for (int k = 0; k < kNotesPerList; ++k) {
        uint8_t* r = out.data() + size_t(k) * 108;
        const uint32_t day = DayBack(world, kNotesPerList - 1 - k);
        r[0] = 1;
        r[1] = uint8_t(list);
        PutU16(r + 2, uint16_t(k + 1));
        char title[96];
        std::snprintf(title, sizeof title, "%s交易所公告第%d号", list < 2 ? "上海" : "深圳", k + 1);
        PutText(r + 8, 80, Gbk(title));
        char name[16];
        std::snprintf(name, sizeof name, "n%d_%d.txt", list, k + 1);
        PutText(r + 88, 16, name);
        const uint32_t mmdd = (PackedYear(day) % 100) * 10000 + PackedMonth(day) * 100 + PackedDay(day);
        const uint32_t hhmm = uint32_t(9 + k % 6) * 100 + uint32_t(k * 5 % 60);
        PutU32(r + 104, (hhmm << 20) | (mmdd & 0xFFFFF));
    }
    return out;
}

bool NoteText(const sim::SimWorld&, const std::string& name, std::string& text)
{
    int list = -1;
    int number = 0;
    char tail = 0;
    if (std::sscanf(name.c_str(), "n%d_%d.tx%c", &list, &number, &tail) != 3 || tail != 't' || list < 0 ||
        list >= kNoteLists || number < 1 || number > kNotesPerList)
        return false;
    char check[16];
    std::snprintf(check, sizeof check, "n%d_%d.txt", list, number);
    if (name != check)
        return false;
    char body[256];
    std::snprintf(body, sizeof body, "%s交易所公告第%d号\r\n\r\n各会员单位：\r\n    现将有关事项通知如下，请遵照执行。\r\n",
                  list < 2 ? "上海" : "深圳", number);
    text = Gbk(body);
    return true;
}

std::vector<uint8_t> BaseIndex(const sim::SimWorld& world, const LiveInstrument& ins, int kind)
{
    if (kind != 1 && kind != 2)
        return {};
    const std::string text = BaseText(world, ins, kind);
    static const char* const kSections[] = {"公司概况", "财务数据", "股本结构", "最新公告"};
    const int count = kind == 1 ? 4 : 5;
    std::vector<uint8_t> out(size_t(count) * 256, 0);
    int32_t start = 0;
    const int32_t part = int32_t(text.size()) / count;
    for (int i = 0; i < count; ++i) {
        uint8_t* r = out.data() + size_t(i) * 256;
        const uint32_t day = DayBack(world, (count - 1 - i) * 3);
        PutU32(r + 3, DayNumber(day));
        PutU32(r + 7, 93000 + uint32_t(i) * 100);
        char title[64];
        if (kind == 1)
            std::snprintf(title, sizeof title, "%s", kSections[i]);
        else
            std::snprintf(title, sizeof title, "信息地雷 %s 第%d条", ins.sim->code.c_str(), i + 1);
        PutText(r + 11, 64, Gbk(title));
        char key[32];
        std::snprintf(key, sizeof key, "%s-%d-%d", ins.sim->code.c_str(), kind, i + 1);
        PutText(r + 75, 80, key);
        const int32_t length = i == count - 1 ? int32_t(text.size()) - start : part;
        PutU32(r + 155, uint32_t(start));
        PutU32(r + 159, uint32_t(length));
        start += length;
    }
    return out;
}

std::string BaseText(const sim::SimWorld&, const LiveInstrument& ins, int kind)
{
    if (kind != 1 && kind != 2)
        return {};
    std::string text;
    for (int i = 0; i < (kind == 1 ? 4 : 5); ++i) {
        char line[256];
        std::snprintf(line, sizeof line, "%s %s 第%d部分\r\n    本部分内容由行情服务器模拟生成，供终端显示测试使用。\r\n\r\n",
                      ins.sim->code.c_str(), ins.sim->nameUtf8.c_str(), i + 1);
        text += Gbk(line);
    }
    return text;
}

std::string Profile(const LiveInstrument& ins)
{
    char text[256];
    std::snprintf(text, sizeof text, "%s %s\r\n品种简介：模拟品种，最小变动价位 %u。\r\n", ins.sim->code.c_str(),
                  ins.sim->nameUtf8.c_str(), ins.sim->tick);
    return Gbk(text);
}

std::vector<uint8_t> ExRights(const sim::SimWorld& world, const LiveInstrument& ins)
{
    if (!ins.turnover || ins.index == 0)
        return {};  // futures and the index have no ex-rights events
    std::vector<uint8_t> out(6 * 36, 0);
    sim::SimRandom rnd(world.seed * 31 + ins.index);
    for (int i = 0; i < 6; ++i) {
        uint8_t* r = out.data() + size_t(i) * 36;
        PutU32(r, DayBack(world, 330 - i * 60));
        PutU32(r + 4, uint32_t(rnd.Range(0, 3)) * 10000);
        PutU32(r + 8, 0);
        PutU32(r + 12, 0);
        PutU32(r + 16, uint32_t(rnd.Range(5, 50)) * ins.sim->divisor / 10);
        PutU32(r + 20, uint32_t(rnd.Range(0, 2)) * 10000);
        PutU32(r + 24, 100000 + uint32_t(i) * 1000);
        PutU32(r + 28, 60000 + uint32_t(i) * 800);
    }
    return out;
}

std::vector<uint8_t> Advice(const sim::SimWorld& world, const LiveInstrument& ins)
{
    std::vector<uint8_t> out(2 * 108, 0);
    for (int i = 0; i < 2; ++i) {
        uint8_t* r = out.data() + size_t(i) * 108;
        PutU32(r, WithTime(DayBack(world, 10 - i * 9), 15, 0));
        char text[100];
        std::snprintf(text, sizeof text, "%s 提示%d：注意控制风险。", ins.sim->code.c_str(), i + 1);
        PutText(r + 8, 100, Gbk(text));
    }
    return out;
}

std::string SystemMessages(const sim::SimWorld& world)
{
    return Gbk("系统消息 " + DateText(world.today) +
               "\r\n欢迎使用行情服务。本服务器提供模拟行情，仅供测试与演示。\r\n交易时间：09:00-11:30，13:00-15:00。\r\n");
}

std::string RealTimeMessage(const sim::SimWorld& world, uint32_t kind)
{
    if (kind == 3)
        return Gbk("网速慢通知\r\n您的网络速度较慢，行情可能延迟。请检查网络连接，或选择其他服务器。\r\n");
    return Gbk("即时消息 " + DateText(world.today) + "\r\n今日行情服务运行正常。\r\n");
}

}  // namespace content
