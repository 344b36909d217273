/*
 * Loads the market information, time-zone and name-table files of a data folder into memory.
 * FromWorld first writes those files from a simulated world and then goes through LoadFolder, so
 * both sources pass the same checks. A market's number is its record's position in mkinfo.cfg,
 * which FindMarket relies on.
 */
#include "quote_market_set.h"

#include <cstring>

#include <QDate>

#include "core/packed_time.h"
#include "market/wire_request.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "sim/sim_market.h"

namespace {

uint32_t Today()
{
    const QDate d = QDate::currentDate();
    // Decimal date, so 5 March 2024 becomes 20240305.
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

// The order of the paths is their precedence. A file that exists but cannot be read does not end
// the search; the next path is tried.
bool ReadFirst(const std::vector<std::string>& paths, std::vector<uint8_t>& out)
{
    for (const std::string& p : paths)
        if (FileExists(p) && ReadFile(p, out))
            return true;
    return false;
}

}  // namespace

bool QuoteMarketSet::FromWorld(const sim::SimWorld& world, const std::string& folder, QuoteMarketSet& out,
                               std::string& error)
{
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    // The cfg folder has to exist before the two writers put their files into it.
    if (!CreateDirectoryPath(base + "cfg") || !sim::WriteMarketInfo(base + "cfg/mkinfo.cfg", world) ||
        !sim::WriteSystemTime(base + "cfg/systime.dat", world)) {
        error = "cannot write the market files into " + base + "cfg";
        return false;
    }
    for (const sim::SimMarket& m : world.markets) {
        if (!sim::WriteNameTable(base, m)) {
            error = "cannot write the name table of market " + std::to_string(m.number);
            return false;
        }
    }
    if (!LoadFolder(folder, out, error))
        return false;
    // LoadFolder has stamped the set with the computer's current date; a simulated set carries the
    // world's day instead, so this must come after the load.
    out.m_fileDate = PackedYear(world.today) * 10000 + PackedMonth(world.today) * 100 + PackedDay(world.today);
    return true;
}

bool QuoteMarketSet::LoadFolder(const std::string& folder, QuoteMarketSet& out, std::string& error)
{
    // Everything is gathered in a local set and moved to out at the end, so a failed load leaves
    // the caller's set as it was.
    QuoteMarketSet set;
    set.m_fileDate = Today();
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    if (!ReadFirst({base + "mkinfo.cfg", base + "cfg/mkinfo.cfg", base + "CFG/mkinfo.cfg"}, set.m_mkinfo)) {
        error = "no mkinfo.cfg in " + folder;
        return false;
    }
    // The division below counts on whole records: 3180 bytes are two markets, 3181 bytes are
    // refused.
    if (set.m_mkinfo.empty() || set.m_mkinfo.size() % kMarketRecord != 0 || set.m_mkinfo.size() / kMarketRecord > 48) {
        error = "mkinfo.cfg is not a whole number of market records (at most 48)";
        return false;
    }
    if (!ReadFirst({base + "systime.dat", base + "cfg/systime.dat", base + "CFG/systime.dat"}, set.m_systime) ||
        set.m_systime.size() != kSystimeSize) {
        error = "no systime.dat of " + std::to_string(kSystimeSize) + " bytes in " + folder;
        return false;
    }
    const size_t count = set.m_mkinfo.size() / kMarketRecord;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* r = set.m_mkinfo.data() + i * kMarketRecord;
        Market m;
        m.folder = std::string(wire::GetText(r + 17, 9));
        m.extension = std::string(wire::GetText(r + 26, 11));
        // The names come from the file and become part of a path, hence the check before any use.
        // A market that fails it, or has no name table, is still added with empty tables, because
        // leaving it out would shift the numbers of the markets after it.
        if (IsSafePathPart(m.folder) && IsSafePathPart(m.extension)) {
            std::vector<uint8_t> table;
            const std::string file = m.folder + "/nametbl." + m.extension;
            // An incomplete record at the end is cut off: 100 bytes keep 96, three records of 32.
            if (ReadFirst({base + file, base + "data/" + file}, table))
                m.nameTable.assign(table.begin(), table.begin() + long(table.size() / kNameRecord * kNameRecord));
            const std::string second = m.folder + "/nametble." + m.extension;
            // Reusing table is fine here, as the name table has already been copied and a
            // successful read replaces the whole content.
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
    // The pointer leads into m_markets and is valid only until the set is assigned anew or
    // destroyed.
    return number >= 0 && number < int(m_markets.size()) ? &m_markets[size_t(number)] : nullptr;
}
