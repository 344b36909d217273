/*
 * Makes up the server's texts and binary records from a SimWorld and keeps no state, so each call
 * builds its data anew. An index and the text it refers to come from separate calls and have to
 * agree, which is why the paired functions share a source: NewsEntries and NewsText use NewsItems,
 * NoteList and NoteText use NoteTopic, BaseIndex and BaseText use Sections. Strings are composed
 * in UTF-8 and pass through Gbk on the way out. Records are zeroed buffers filled at fixed byte
 * offsets, so a field that is not written stays 0.
 */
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

// A news topic: its title and the first paragraph of its text. The titles hold the keywords of the
// branches of the shipped NewsType.INI (交易所, 保证金, 央行, 公开市场, 有色, 金属, 铜, 农产品, 大豆).
struct Topic {
    const char* title;
    const char* body;
};

constexpr int kTopicsPerColumn = 6;
// Indexed by the column number, which starts at 1; the first slot is a filler. Row c of
// kNewsTopics belongs to column c + 1.
constexpr const char* kColumns[] = {"", "要闻", "期货", "股票", "公告"};
constexpr Topic kNewsTopics[4][kTopicsPerColumn] = {
    {{"交易所调整部分品种保证金比例", "交易所发布通知，自下一交易日结算时起，部分期货合约的交易保证金比例上调一个百分点，涨跌停板幅度相应调整。"},
     {"央行开展公开市场逆回购操作", "央行今日以利率招标方式开展七天期逆回购操作，市场流动性保持合理充裕，短期资金利率小幅回落。"},
     {"统计局公布月度工业增加值", "统计局数据显示，上月规模以上工业增加值同比增长，制造业投资增速继续加快，市场预期总体稳定。"},
     {"交易所发布节假日休市安排", "交易所公布节假日休市安排，节前最后一个交易日夜盘暂停交易，节后第一个交易日正常开市。"},
     {"监管部门强调防范市场风险", "监管部门要求各期货公司加强客户风险管理，做好异常交易监控，切实维护市场平稳运行。"},
     {"央行维持贷款市场报价利率不变", "本月贷款市场报价利率维持不变，市场人士认为货币政策仍将保持稳健，注重跨周期调节。"}},
    {{"有色金属：铜价延续强势", "受库存下降与下游需求回暖带动，铜价连续三日上涨，铝锌跟随走高，有色金属板块整体偏强。"},
     {"农产品：大豆到港量增加", "本月大豆到港量明显增加，油厂开机率回升，豆粕库存止降回升，价格承压回落。"},
     {"能源化工：原油库存下降", "最新数据显示原油库存连续两周下降，燃料油与沥青期货跟涨，化工品种涨跌互现。"},
     {"黑色系：螺纹钢需求回暖", "天气转好后工地开工率提高，螺纹钢表观需求回升，铁矿石港口库存小幅下降。"},
     {"贵金属：黄金震荡走高", "避险需求升温，黄金期货震荡走高，白银波动加大，投资者关注海外利率走向。"},
     {"农产品：玉米收购价格稳定", "主产区玉米收购价格基本稳定，深加工企业库存充足，期货价格窄幅整理。"}},
    {{"沪深两市成交额温和放大", "两市成交额较前一交易日温和放大，超过半数个股上涨，市场情绪有所改善。"},
     {"银行板块估值修复", "银行板块今日走强，多只个股创阶段新高，分析人士认为低估值板块仍具配置价值。"},
     {"新能源板块午后走强", "午后新能源板块集体拉升，光伏与储能个股表现活跃，板块资金净流入居前。"},
     {"上市公司披露季度业绩预告", "多家上市公司披露季度业绩预告，预增公司占比较高，业绩较好的行业集中在制造与消费领域。"},
     {"北向资金净流入", "北向资金全天净流入，主要加仓电子与医药板块，减持部分周期性行业。"},
     {"消费板块震荡整理", "消费板块今日震荡整理，食品饮料个股分化，旅游酒店板块小幅上涨。"}},
    {{"关于调整交易手续费的公告", "经研究决定，自下月起调整部分合约的交易手续费标准，具体标准以交易所发布的最新通知为准。"},
     {"关于新合约上市交易的通知", "新合约将于下周一起上市交易，挂盘基准价由交易所另行公布，请各会员单位做好技术准备。"},
     {"关于系统升级维护的公告", "为提高服务质量，本周六将对行情系统进行升级维护，维护期间行情服务暂停，敬请谅解。"},
     {"关于交割仓库变更的通知", "交易所对部分品种的交割仓库进行调整，新增仓库自通知发布之日起开始办理入库业务。"},
     {"关于风险控制措施的公告", "近期市场波动加大，交易所将视情况采取提高保证金、限制开仓等风险控制措施。"},
     {"关于节假日调整交易时间的通知", "节假日前后交易时间有所调整，请投资者合理安排交易，注意防范持仓风险。"}},
};

// A note topic: its title after the exchange's name, and its text.
constexpr Topic kNoteTopics[] = {
    {"关于上市公司股票停牌的公告", "因筹划重大事项，相关上市公司股票自今日开市起停牌，停牌期间公司将及时履行信息披露义务。"},
    {"关于新股上市交易的通知", "新股将于下一交易日在本所上市交易，上市首日不设涨跌幅限制，请投资者注意交易风险。"},
    {"关于交易系统测试的通知", "本所定于本周六组织全网测试，请各会员单位按测试方案做好准备并及时反馈测试结果。"},
    {"关于调整证券交易经手费的通知", "经研究，本所对证券交易经手费标准进行调整，新标准自下月第一个交易日起执行。"},
    {"关于风险警示股票的公告", "相关股票将被实施风险警示，股票简称前冠以标识，日涨跌幅限制调整为百分之五。"},
    {"关于做好节假日期间风险防范的通知", "请各会员单位加强节假日期间的技术系统值守，做好客户提醒，防范市场风险。"},
};

using wire::PutText;
using wire::PutU16;
using wire::PutU32;

std::string Gbk(const std::string& utf8) { return Utf8ToGbk(utf8); }

// The date as a decimal number: 5 March 2024 gives 20240305.
uint32_t DayNumber(uint32_t packed) { return PackedYear(packed) * 10000 + PackedMonth(packed) * 100 + PackedDay(packed); }

std::string DateText(uint32_t packed)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", PackedYear(packed), PackedMonth(packed), PackedDay(packed));
    return text;
}

// The low 11 bits of a packed time are 5 bits of hour above 6 bits of minute. They are cleared
// first, so a date that already carries a time is not mixed with the new one; 15:00 becomes 15 <<
// 6 = 960. Hour and minute are not checked and must be in range.
uint32_t WithTime(uint32_t date, int hour, int minute) { return (date & ~0x7FFu) | uint32_t(hour) << 6 | uint32_t(minute); }

// The trading day `back` days before the world's last one.
uint32_t DayBack(const sim::SimWorld& world, int back)
{
    // The list ends with the last trading day, so of back + 1 days the front one lies `back` days
    // earlier; back = 0 gives the last day itself.
    const std::vector<uint32_t> days = sim::SimTradingDays(world.today, back + 1);
    return days.front();
}

// Four neighbouring items take one topic from each column, and the row moves on after every fourth
// item, shifted by the seed. Item 9 with seed 1 gives column index 1 and row (2 + 1) % 6 = 3. The
// i % 4 here has to stay in step with NewsItem::column, which is the same value plus 1.
const Topic& TopicOf(const sim::SimWorld& world, int i)
{
    const int column = i % 4;
    return kNewsTopics[column][size_t(i / 4 + int(world.seed)) % kTopicsPerColumn];
}

}  // namespace

std::vector<NewsItem> NewsItems(const sim::SimWorld& world)
{
    std::vector<NewsItem> items;
    // Twelve items share one trading day, the oldest day first. Within a day the hour runs from 8
    // to 19 along with i, so the stamps rise together with the ids. Item 25 falls on days[2] at
    // 09:55: hour 8 + 1, minute 175 % 60.
    const std::vector<uint32_t> days = sim::SimTradingDays(world.today, kNewsItems / 12 + 1);
    for (int i = 0; i < kNewsItems; ++i) {
        NewsItem item;
        item.id = kFirstNewsItem + uint32_t(i);
        item.column = uint32_t(i % 4) + 1;
        const uint32_t day = days[std::min<size_t>(size_t(i / 12), days.size() - 1)];
        item.stamp = WithTime(day, 8 + (i % 12), (i * 7) % 60);
        char title[128];
        std::snprintf(title, sizeof title, "【%s】%s", kColumns[item.column], TopicOf(world, i).title);
        // 79 bytes leave one of the 80-byte title field in NewsEntries for the ending zero.
        item.title = GbkCut(Gbk(title), 79);
        items.push_back(std::move(item));
    }
    return items;
}

// Filters by column and reference first and applies the limit afterwards, so the limit counts
// matching items. With column 0, reference 1050 and limit 10, older gives 1040 to 1049 and newer
// gives 1051 to 1060. An empty choice gives an empty result.
std::vector<uint8_t> NewsEntries(const sim::SimWorld& world, bool older, uint32_t column, uint32_t reference, int limit)
{
    std::vector<NewsItem> items = NewsItems(world);
    // Pointers into `items`, which must therefore not be changed until the records are written.
    std::vector<const NewsItem*> chosen;
    for (const NewsItem& item : items) {
        if (column != 0 && item.column != column)
            continue;
        // Reference 0 sets no bound in either direction: for older it is tested for, for newer
        // each id is above it.
        if (older ? (reference == 0 || item.id < reference) : item.id > reference)
            chosen.push_back(&item);
    }
    // Newer: the newest `limit` above the reference when it is 0, else the first `limit` above it.
    if (chosen.size() > size_t(limit)) {
        // The choice ascends by id, so dropping from the front keeps the items nearest below the
        // reference, or the newest ones when there is no reference.
        if (older || reference == 0)
            chosen.erase(chosen.begin(), chosen.end() - limit);
        else
            chosen.resize(size_t(limit));
    }
    // A record is 12 bytes of numbers and an 80-byte title.
    std::vector<uint8_t> out(chosen.size() * 92, 0);
    for (size_t i = 0; i < chosen.size(); ++i) {
        uint8_t* e = out.data() + i * 92;
        // The column sits above bit 0, which stays clear: column 3 is stored as 6.
        PutU32(e, chosen[i]->column << 1);
        PutU32(e + 4, chosen[i]->stamp);
        PutU32(e + 8, chosen[i]->id);
        PutText(e + 12, 80, chosen[i]->title);
    }
    return out;
}

bool NewsText(const sim::SimWorld& world, uint32_t id, std::string& text)
{
    if (id < kFirstNewsItem || id >= kFirstNewsItem + uint32_t(kNewsItems))
        return false;
    // NewsItems returns the ids without gaps in ascending order, so the distance from the first id
    // is the index.
    const int i = int(id - kFirstNewsItem);
    const std::vector<NewsItem> items = NewsItems(world);
    const NewsItem& item = items[size_t(i)];
    const Topic& topic = TopicOf(world, i);
    // Four items on lies the next topic of the same column. The wrap keeps the column too, because
    // kNewsItems is a multiple of 4: item 119 leads to 123 % 120 = 3, and both have column index
    // 3.
    const Topic& next = TopicOf(world, (i + 4) % kNewsItems);
    // item.title is GBK already and stays outside the conversion; the rest is joined in UTF-8 and
    // converted once.
    text = item.title + Gbk("\r\n\r\n" + DateText(item.stamp) + " 本站讯：" + topic.body + "\r\n    " +
                            "相关阅读：" + next.title + "。" + next.body + "\r\n    分析人士认为，短期内市场仍将以震荡为主，"
                            "投资者宜控制仓位，关注政策动向。\r\n\r\n（本信息由行情服务器模拟生成，仅供测试。）\r\n");
    return true;
}

namespace {

// `number` counts from 1 in both callers. NoteList has to pass the same value that it puts into
// the file name, or the title in the list would differ from the one in the text: list 2, number 3
// gives topic 13 % 6 = 1.
const Topic& NoteTopic(int list, int number) { return kNoteTopics[size_t(list * 5 + number) % std::size(kNoteTopics)]; }

}  // namespace

std::vector<uint8_t> NoteList(const sim::SimWorld& world, int list)
{
    if (list < 0 || list >= kNoteLists)
        return {};
    // A record is 8 bytes of head, 80 of title, 16 of file name and 4 of date and time.
    std::vector<uint8_t> out(size_t(kNotesPerList) * 108, 0);
    for (int k = 0; k < kNotesPerList; ++k) {
        uint8_t* r = out.data() + size_t(k) * 108;
        // The first note is 11 trading days old and the last one is from the last trading day.
        const uint32_t day = DayBack(world, kNotesPerList - 1 - k);
        r[0] = 1;
        r[1] = uint8_t(list);
        PutU16(r + 2, uint16_t(k + 1));
        char title[128];
        // Lists 0 and 1 carry Shanghai's name, the others Shenzhen's. NoteText splits them at the
        // same place.
        std::snprintf(title, sizeof title, "%s%s", list < 2 ? "沪" : "深", NoteTopic(list, k + 1).title);
        PutText(r + 8, 80, GbkCut(Gbk(title), 79));
        char name[16];
        std::snprintf(name, sizeof name, "n%d_%d.txt", list, k + 1);
        PutText(r + 88, 16, name);
        // Despite its name this holds the two-digit year as well: 5 March 2024 gives 240305. The
        // largest value, 991231, still fits the low 20 bits of the word written below.
        const uint32_t mmdd = (PackedYear(day) % 100) * 10000 + PackedMonth(day) * 100 + PackedDay(day);
        // Hour and minute as a decimal number: k = 7 gives 1035. The highest is 1455 at k = 11,
        // well within the 12 bits left above the date.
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
    // The final %c makes the count 3 only if everything before it matched, so the extension is
    // checked up to its last letter. The ranges are those NoteList generates.
    if (std::sscanf(name.c_str(), "n%d_%d.tx%c", &list, &number, &tail) != 3 || tail != 't' || list < 0 ||
        list >= kNoteLists || number < 1 || number > kNotesPerList)
        return false;
    // sscanf also takes leading zeros, signs and extra text at the end. Writing the name again
    // from the numbers and comparing lets only the exact form through: "n0_03.txt" reads as 0 and
    // 3 but comes back as "n0_3.txt" and is refused.
    char check[16];
    std::snprintf(check, sizeof check, "n%d_%d.txt", list, number);
    if (name != check)
        return false;
    const Topic& topic = NoteTopic(list, number);
    char body[1024];
    std::snprintf(body, sizeof body,
                  "%s交易所%s\r\n（第%d号）\r\n\r\n各会员单位、各位投资者：\r\n    %s\r\n    "
                  "请各会员单位及时向客户转达本通知内容，做好相关准备工作。\r\n\r\n    特此公告。\r\n\r\n"
                  "（本公告由行情服务器模拟生成，仅供测试。）\r\n",
                  list < 2 ? "上海" : "深圳", topic.title, number, topic.body);
    text = Gbk(body);
    return true;
}

namespace {

struct Section {
    std::string title;  // GBK
    std::string text;   // GBK
};

// Turns a price in integer units into text: 12345 with divisor 100 gives "123.45", while divisor 1
// prints the plain integer. A divisor of 0 is treated as 1 to avoid dividing by zero.
std::string Price(const LiveInstrument& ins, uint32_t units)
{
    char text[32];
    const uint32_t divisor = std::max<uint32_t>(ins.sim->divisor, 1);
    if (divisor == 1)
        std::snprintf(text, sizeof text, "%u", units);
    else
        std::snprintf(text, sizeof text, "%.2f", double(units) / divisor);
    return text;
}

// The F10 sections (kind 1) of a stock, an index or a futures contract, or the info-mine items (kind 2).
std::vector<Section> Sections(const sim::SimWorld& world, const LiveInstrument& ins, int kind)
{
    const std::string& code = ins.sim->code;
    const std::string& name = ins.sim->nameUtf8;
    const std::string head = code + " " + name;
    const bool futures = !ins.sim->group.empty();
    // The seed depends on the world and the instrument alone. BaseIndex and BaseText each call
    // this function, and the lengths in the index are right only if both get the same numbers. A
    // draw added to one section also changes the numbers in the sections after it.
    sim::SimRandom rnd(world.seed * 131 + ins.market * 7919u + ins.index);
    const auto num = [&](int lo, int hi) { return std::to_string(rnd.Range(lo, hi)); };
    std::vector<std::pair<std::string, std::string>> parts;  // UTF-8
    // Kind 2 is tested first, so these items are the same set for stocks, indexes and futures.
    if (kind == 2) {
        static const char* const kMines[] = {"机构调研", "研究报告", "持仓变化", "交易提示", "行业动态", "公司公告",
                                             "市场点评", "风险提示"};
        // The items are three trading days apart, from 21 days back to the last trading day.
        // BaseIndex computes its record dates with the same step, so changing one needs the other
        // changed as well.
        for (size_t i = 0; i < std::size(kMines); ++i)
            parts.emplace_back(std::string(kMines[i]) + "：" + name,
                               head + " " + kMines[i] + "\r\n\r\n    " + DateText(DayBack(world, int(std::size(kMines) - 1 - i) * 3)) +
                                   "，" + name + "相关" + kMines[i] + "。近期成交较为活跃，日均成交量约" + num(2, 90) +
                                   "万手（股），价格在" + Price(ins, ins.sim->basePrice) +
                                   "附近波动。\r\n    以上信息仅供参考，不构成投资建议。\r\n");
    } else if (!futures && ins.sim->cls == 0) {  // an index
        parts = {
            {"指数简介", head + " 指数简介\r\n\r\n    " + name + "反映市场整体价格变动情况，以" + num(100, 1000) +
                             "点为基点，自发布以来已成为市场的重要参考指标。\r\n"},
            {"编制方法", head + " 编制方法\r\n\r\n    采用派许加权综合价格指数公式计算，以样本股的调整股本为权数。\r\n"
                             "    样本股定期调整，每年两次，分别在六月和十二月实施。\r\n"},
            {"样本股", head + " 样本股\r\n\r\n    样本股数量：" + num(50, 500) + "只\r\n    前十大样本股合计权重：" +
                           num(15, 45) + "%\r\n"},
            {"行业分布", head + " 行业分布\r\n\r\n    金融：" + num(15, 30) + "%    工业：" + num(10, 25) + "%    消费：" +
                             num(8, 20) + "%\r\n    信息技术：" + num(5, 20) + "%    能源与材料：" + num(5, 15) + "%\r\n"},
            {"行情回顾", head + " 行情回顾\r\n\r\n    最近一个月指数上涨" + num(0, 9) + "." + num(0, 9) +
                             "%，日均成交额约" + num(100, 900) + "亿元，市场活跃度有所提高。\r\n"},
            {"估值水平", head + " 估值水平\r\n\r\n    市盈率：" + num(9, 35) + "倍    市净率：" + num(1, 4) + "." + num(0, 9) +
                             "倍\r\n    股息率：" + num(1, 3) + "." + num(0, 9) + "%\r\n"},
            {"最新动态", head + " 最新动态\r\n\r\n    " + DateText(world.today) + "，指数编制机构公布下一期样本股调整名单，"
                             "调入" + num(3, 12) + "只，调出" + num(3, 12) + "只。\r\n"
                             "    详情见 http://www.example.com/f10/" + code + ".html\r\n"},
        };
    } else if (futures) {
        parts = {
            {"合约规格", head + " 合约规格\r\n\r\n    交易品种：" + name + "\r\n    交易代码：" + code +
                             "\r\n    最小变动价位：" + Price(ins, ins.sim->tick) + "\r\n    涨跌停板幅度：上一交易日结算价±" +
                             num(4, 8) + "%\r\n    最低交易保证金：合约价值的" + num(5, 12) + "%\r\n"},
            {"交易规则", head + " 交易规则\r\n\r\n    交易时间：上午9:00-11:30，下午13:30-15:00，以及交易所规定的其他时间。\r\n"
                             "    最后交易日：合约月份的15日（遇法定节假日顺延）。\r\n    持仓限额：一般月份单边持仓不超过" +
                             num(2, 30) + "万手。\r\n"},
            {"交割规则", head + " 交割规则\r\n\r\n    交割日期：最后交易日后连续三个工作日。\r\n    交割方式：实物交割。\r\n"
                             "    交割地点：交易所指定交割仓库。\r\n    交割品级：符合国家标准的合格品。\r\n"},
            {"品种概况", head + " 品种概况\r\n\r\n    " + name + "是我国重要的大宗商品之一，产量与消费量均居世界前列。"
                             "期货价格已成为现货贸易定价的重要参考。\r\n    上一年度全国产量约" + num(100, 900) + "万吨，"
                             "表观消费量约" + num(100, 900) + "万吨。\r\n"},
            {"产业链分析", head + " 产业链分析\r\n\r\n    上游：原料供应与开采，集中度较高。\r\n    中游：冶炼与加工，"
                               "开工率约" + num(50, 95) + "%。\r\n    下游：建筑、电力、汽车与家电等行业，需求随季节波动。\r\n"},
            {"季节性规律", head + " 季节性规律\r\n\r\n    一季度需求偏淡，二季度随开工旺季回升；三季度高温天气影响施工，"
                               "四季度备货需求增加。\r\n    近五年统计，" + name + "在三月和九月上涨的概率较高。\r\n"},
            {"最新动态", head + " 最新动态\r\n\r\n    " + DateText(world.today) + "，交易所公布" + name +
                             "仓单日报，注册仓单较上一交易日变化" + num(-500, 500) + "吨。\r\n"
                             "    详情见 http://www.example.com/f10/" + code + ".html\r\n"},
        };
    } else {
        // What is left is a stock: no futures group and a class other than 0.
        parts = {
            {"公司概况", head + " 公司概况\r\n\r\n    公司名称：" + name + "股份有限公司（模拟）\r\n    注册资本：" +
                             num(1, 90) + "亿元\r\n    主营业务：制造、销售与技术服务。\r\n    员工人数：" + num(800, 60000) +
                             "人\r\n"},
            {"经营分析", head + " 经营分析\r\n\r\n    报告期内公司主营业务收入同比增长" + num(1, 35) +
                             "%，毛利率" + num(12, 48) + "%。\r\n    公司持续加大研发投入，新产品贡献收入比重提高。\r\n"},
            {"财务数据", head + " 财务数据\r\n\r\n    每股收益：0." + num(10, 99) + "元\r\n    每股净资产：" + num(2, 19) +
                             "." + num(10, 99) + "元\r\n    净资产收益率：" + num(3, 25) + "%\r\n    资产负债率：" + num(20, 75) +
                             "%\r\n"},
            {"股本结构", head + " 股本结构\r\n\r\n    总股本：" + num(2, 90) + "亿股\r\n    流通A股：" + num(1, 60) +
                             "亿股\r\n    限售股份：" + num(0, 9) + "亿股\r\n"},
            {"股东研究", head + " 股东研究\r\n\r\n    股东户数：" + num(2, 40) + "万户，较上期" +
                             (rnd.Range(0, 1) ? "增加" : "减少") + "。\r\n    第一大股东持股比例：" + num(10, 60) +
                             "%。\r\n    前十大流通股东合计持股：" + num(20, 70) + "%。\r\n"},
            {"分红融资", head + " 分红融资\r\n\r\n    上年度分配方案：每10股派" + num(1, 9) +
                             "元（含税）。\r\n    上市以来累计分红" + num(2, 40) + "亿元。\r\n"},
            {"行业地位", head + " 行业地位\r\n\r\n    公司在细分行业中市场占有率排名第" + num(1, 10) +
                             "位，拥有完整的产业链布局与较强的品牌影响力。\r\n"},
            {"最新公告", head + " 最新公告\r\n\r\n    " + DateText(world.today) +
                             "，公司发布董事会决议公告，审议通过年度报告及利润分配预案。\r\n"
                             "    详情见 http://www.example.com/f10/" + code + ".html\r\n"},
        };
    }
    std::vector<Section> out;
    // The title is cut to 63 bytes for the 64-byte field in BaseIndex. The text is converted here,
    // before anyone measures it, because the index counts GBK bytes and not UTF-8 bytes.
    for (auto& [title, text] : parts)
        out.push_back(Section{GbkCut(Gbk(title), 63), Gbk(text + "\r\n（本资料由行情服务器模拟生成，仅供测试。）\r\n\r\n")});
    return out;
}

}  // namespace

std::vector<uint8_t> BaseIndex(const sim::SimWorld& world, const LiveInstrument& ins, int kind)
{
    if (kind != 1 && kind != 2)
        return {};
    const std::vector<Section> sections = Sections(world, ins, kind);
    const int count = int(sections.size());
    std::vector<uint8_t> out(sections.size() * 256, 0);
    // Running byte offset into what BaseText returns for the same kind. Section lengths of 300 and
    // 250 give the starts 0 and 300.
    int32_t start = 0;
    for (int i = 0; i < count; ++i) {
        uint8_t* r = out.data() + size_t(i) * 256;
        const uint32_t day = DayBack(world, (count - 1 - i) * 3);
        // The fields begin at byte 3 and are not aligned, so they are written through the byte
        // helpers and cannot be mapped to a plain struct. They end at byte 163; the rest of the
        // 256 stays zero.
        PutU32(r + 3, DayNumber(day));
        PutU32(r + 7, 93000 + uint32_t(i) * 100);
        PutText(r + 11, 64, sections[size_t(i)].title);
        char key[32];
        std::snprintf(key, sizeof key, "%s-%d-%d", ins.sim->code.c_str(), kind, i + 1);
        PutText(r + 75, 80, key);
        const int32_t length = int32_t(sections[size_t(i)].text.size());
        PutU32(r + 155, uint32_t(start));
        PutU32(r + 159, uint32_t(length));
        start += length;
    }
    return out;
}

// Joins the sections with nothing in between and in index order. A separator or heading added here
// would shift each later section away from the start that BaseIndex gives for it.
std::string BaseText(const sim::SimWorld& world, const LiveInstrument& ins, int kind)
{
    std::string text;
    if (kind == 1 || kind == 2)
        for (const Section& section : Sections(world, ins, kind))
            text += section.text;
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
    // Six records of 36 bytes fill two units of 108.
    std::vector<uint8_t> out(6 * 36, 0);
    sim::SimRandom rnd(world.seed * 31 + ins.index);
    for (int i = 0; i < 6; ++i) {
        uint8_t* r = out.data() + size_t(i) * 36;
        // Counts back 330, 270, down to 30 trading days, which puts the records in ascending
        // order.
        PutU32(r, DayBack(world, 330 - i * 60));
        PutU32(r + 4, uint32_t(rnd.Range(0, 3)) * 10000);
        PutU32(r + 8, 0);
        PutU32(r + 12, 0);
        // Multiplied before the division, so small divisors do not vanish: a draw of 25 with
        // divisor 1 gives 2, whereas divisor / 10 alone would be 0. With divisor 100 the same draw
        // gives 250.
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
        // The two notes are dated 10 trading days and 1 trading day back, each at 15:00, so they
        // ascend.
        PutU32(r, WithTime(DayBack(world, 10 - i * 9), 15, 0));
        char text[100];
        std::snprintf(text, sizeof text, "%s 提示%d：注意控制风险。", ins.sim->code.c_str(), i + 1);
        PutText(r + 8, 100, Gbk(text));
    }
    return out;
}

std::string SystemMessages(const sim::SimWorld& world)
{
    return Gbk("URL:http://www.example.com/vemo/notice.html\r\n系统消息 " + DateText(world.today) +
               "\r\n\r\n欢迎使用行情服务。本服务器提供模拟行情，仅供测试与演示。\r\n"
               "一、交易时间：上午09:00-11:30，下午13:00-15:00，夜盘以交易所公布为准。\r\n"
               "二、本周六22:00至周日06:00进行系统维护，期间行情服务暂停。\r\n"
               "三、新闻、公告与F10资料均为模拟生成，不构成任何投资建议。\r\n"
               "更多说明见 http://www.example.com/vemo/help.html\r\n");
}

std::string RealTimeMessage(const sim::SimWorld& world, uint32_t kind)
{
    if (kind == 3)
        return Gbk("网速慢通知\r\n您的网络速度较慢，行情可能延迟。请检查网络连接，或选择其他服务器。\r\n");
    static const char* const kMessages[] = {
        "今日行情服务运行正常。",
        "交易所今日调整部分合约保证金比例，请留意持仓风险。",
        "今晚夜盘正常交易，请投资者合理安排交易。",
        "行情服务器将于本周六进行升级维护，届时暂停服务。",
    };
    // The date number plus the kind picks one of four messages, so the text changes from day to
    // day without stored state. On 5 March 2024 kind 1 gives 20240306 % 4 = 2, the third message.
    // Kinds that differ by 4 get the same text.
    return Gbk("即时消息 " + DateText(world.today) + "\r\n" +
               kMessages[size_t(DayNumber(world.today) + kind) % std::size(kMessages)] + "\r\n");
}

}  // namespace content
