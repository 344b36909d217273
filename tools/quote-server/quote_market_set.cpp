#include "quote_market_set.h"

#include <cstring>

#include <QDate>

#include "market/wire_frame.h"
#include "market/wire_request.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/paths.h"

namespace {

struct FixedInstrument {
    const char* code;
    const char* nameUtf8;
    uint32_t divisor;
};

struct FixedSession {
    uint16_t start;
    uint16_t end;
};

void PutMarketRecord(uint8_t* r, uint8_t kind, const char* folder, const char* ext, uint16_t capacity,
                     const std::vector<FixedSession>& sessions, uint16_t dayEnd)
{
    std::memset(r, 0, QuoteMarketSet::kMarketRecord);
    r[1] = kind;
    wire::PutText(r + 17, 9, folder);
    wire::PutText(r + 26, 11, ext);
    wire::PutU16(r + 37, 8);  // market time = server (UTC) time + 8 hours
    wire::PutU16(r + 39, capacity);
    wire::PutU16(r + 41, 1);
    uint8_t* c = r + 43;
    c[10] = uint8_t(sessions.size());
    for (size_t i = 0; i < sessions.size() && i < 4; ++i) {
        wire::PutU16(c + 11 + 2 * i, sessions[i].start);
        wire::PutU16(c + 19 + 2 * i, sessions[i].end);
    }
    wire::PutU16(c + 98, dayEnd);
}

std::vector<uint8_t> NameTable(uint8_t market, const std::vector<FixedInstrument>& list)
{
    std::vector<uint8_t> table(list.size() * QuoteMarketSet::kNameRecord, 0);
    for (size_t i = 0; i < list.size(); ++i) {
        uint8_t* r = table.data() + i * QuoteMarketSet::kNameRecord;
        r[0] = market;
        r[1] = 0;
        wire::PutText(r + 2, 7, list[i].code);
        wire::PutText(r + 9, 9, Utf8ToGbk(list[i].nameUtf8));
        wire::PutU32(r + 18, list[i].divisor);
        wire::PutU16(r + 28, uint16_t(i));
    }
    return table;
}

uint32_t Today()
{
    const QDate d = QDate::currentDate();
    return uint32_t(d.year() * 10000 + d.month() * 100 + d.day());
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out)
{
    std::string bytes;
    if (!ReadWholeFile(path, QuoteMarketSet::kMaxFileBytes, bytes))
        return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool ReadFirst(const std::vector<std::string>& paths, std::vector<uint8_t>& out)
{
    for (const std::string& p : paths)
        if (FileExists(p) && ReadFile(p, out))
            return true;
    return false;
}

}  // namespace

QuoteMarketSet QuoteMarketSet::Fixed(uint32_t)
{
    QuoteMarketSet set;
    set.m_fileDate = Today();
    set.m_mkinfo.assign(2 * kMarketRecord, 0);
    PutMarketRecord(set.m_mkinfo.data(), 2, "fut", "fut", 2000,
                    {{540, 615}, {630, 690}, {810, 900}}, 900);
    PutMarketRecord(set.m_mkinfo.data() + kMarketRecord, 1, "stk", "stk", 4000, {{570, 690}, {780, 900}}, 900);

    set.m_systime.assign(kSystimeSize, 0);
    wire::PutU32(set.m_systime.data(), 1);
    set.m_systime[8] = 8;
    set.m_systime[9] = 8;
    uint8_t* zone = set.m_systime.data() + 23816;
    zone[0] = 8;
    wire::PutText(zone + 1, 32, Utf8ToGbk("北京时间"));

    Market futures {"fut", "fut",
                    NameTable(0, {{"cu2603", "铜2603", 1},
                                  {"cu2604", "铜2604", 1},
                                  {"al2603", "铝2603", 1},
                                  {"au2606", "金2606", 100}}),
                    {}};
    Market stocks {"stk", "stk",
                   NameTable(1, {{"000001", "综合指数", 100}, {"600001", "示例甲", 100}, {"600002", "示例乙", 100}}),
                   {}};
    set.m_markets.push_back(std::move(futures));
    set.m_markets.push_back(std::move(stocks));
    return set;
}

bool QuoteMarketSet::LoadFolder(const std::string& folder, QuoteMarketSet& out, std::string& error)
{
    QuoteMarketSet set;
    set.m_fileDate = Today();
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    if (!ReadFirst({base + "mkinfo.cfg", base + "cfg/mkinfo.cfg", base + "CFG/mkinfo.cfg"}, set.m_mkinfo)) {
        error = "no mkinfo.cfg in " + folder;
        return false;
    }
    if (set.m_mkinfo.empty() || set.m_mkinfo.size() % kMarketRecord != 0 || set.m_mkinfo.size() / kMarketRecord > 48) {
        error = "mkinfo.cfg is not a whole number of market records (at most 48)";
        return false;
    }
    if (!ReadFirst({base + "systime.dat", base + "cfg/systime.dat", base + "CFG/systime.dat"}, set.m_systime))
        set.m_systime = Fixed(0).m_systime;
    const size_t count = set.m_mkinfo.size() / kMarketRecord;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* r = set.m_mkinfo.data() + i * kMarketRecord;
        Market m;
        m.folder = std::string(wire::GetText(r + 17, 9));
        m.extension = std::string(wire::GetText(r + 26, 11));
        if (IsSafePathPart(m.folder) && IsSafePathPart(m.extension)) {
            std::vector<uint8_t> table;
            const std::string file = m.folder + "/nametbl." + m.extension;
            if (ReadFirst({base + file, base + "data/" + file}, table))
                m.nameTable.assign(table.begin(), table.begin() + long(table.size() / kNameRecord * kNameRecord));
            const std::string second = m.folder + "/nametble." + m.extension;
            if (i == 3 && ReadFirst({base + second, base + "data/" + second}, table))
                m.secondCodes.assign(table.begin(), table.begin() + long(table.size() / 7 * 7));
        }
        set.m_markets.push_back(std::move(m));
    }
    out = std::move(set);
    return true;
}

const QuoteMarketSet::Market* QuoteMarketSet::FindMarket(int number) const
{
    return number >= 0 && number < int(m_markets.size()) ? &m_markets[size_t(number)] : nullptr;
}
