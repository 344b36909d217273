// Market cache files in: the first byte picks the reader, the rest is the file.
//
//   0 mkinfo.cfg      1 systime.dat     2 nametbl + nametble   3 real
//   4 .trn (read)     5 .trn merge (u16 day-file length, day file, .trn)
//   6 bar files (.min, .day) and period building              7 .trd and .tik
//
// The readers must bound every count and offset they take from the bytes: no crash, no hang,
// no read past the file, and the merge must leave a readable file or the old one.
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/mem_alloc.h"
#include "core/packed_time.h"
#include "market/cache_records.h"
#include "market/market_data.h"
#include "market/market_env.h"
#include "market/market_info.h"
#include "market/market_time.h"
#include "market/period_bars.h"
#include "market/trend_file.h"
#include "platform/files.h"
#include "platform/message_box.h"

namespace {

struct Folder {
    std::string root;  // ends in '/'
    std::string market;
};

const Folder& Scratch()
{
    // Never destroyed: the exit handler that removes the folder runs after static destructors.
    static const Folder& folder = *[] {
        char pattern[] = "/tmp/vemo_fuzz_cache_XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made)
            std::abort();
        Folder* f = new Folder;
        f->root = std::string(made) + "/";
        f->market = f->root + "data/fz/";
        for (const char* sub : {"", "tick", "trend", "min", "day"})
            CreateDirectoryPath(f->market + sub);
        market::SetUserFolder(f->root);
        market::SetConfigFolder(f->root);
        market::SetServerClock(0);
        SetMessageBoxHandler([](HWND, const std::string&, const std::string&, UINT) { return 1; });
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Scratch().root, ec);
        });
        return f;
    }();
    return folder;
}

// Market 3 (it has second codes), one class of five minutes (six trend records), and
// a class of two sessions with a break.
TMarketInfo FuzzMarket()
{
    TMarketInfo info;
    info.kind = 2;
    info.folder = "fz";
    info.extension = "f";
    info.capacity = 64;
    info.classCount = 2;
    info.classes[0].sessionCount = 1;
    info.classes[0].start[0] = 540;
    info.classes[0].end[0] = 545;
    info.classes[0].tradingMinutes = 5;
    info.classes[0].dayEnd = 545;
    info.classes[1].sessionCount = 2;
    info.classes[1].start[0] = 540;
    info.classes[1].end[0] = 690;
    info.classes[1].start[1] = 810;
    info.classes[1].end[1] = 900;
    info.classes[1].tradingMinutes = 240;
    info.classes[1].dayEnd = 900;
    return info;
}

// The inputs are scratch files of this harness: written plainly (no sync), for speed.
void Put(const std::string& path, std::string_view bytes)
{
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

// A name table of one instrument "A" of class 0.
void PutSimpleNames(const Folder& f)
{
    NAMETBL rec{};
    std::memcpy(rec.code, "A", 1);
    rec.market = 3;
    Put(f.market + "nametbl.f", std::string_view(reinterpret_cast<const char*>(&rec), sizeof rec));
}

uint32_t U32At(std::string_view bytes, size_t offset)
{
    if (offset + 4 > bytes.size())
        return 0;
    return market::LoadLE32(reinterpret_cast<const uint8_t*>(bytes.data() + offset));
}

void Sessions(const TMarketData& store)
{
    for (int c = 0; c < market::kMaxClasses; ++c)
        for (int minute = 0; minute <= market::kMinutesPerDay; minute += 97) {
            const int slot = store.TimeToSlot(minute, c);
            store.MinuteIndex(slot, c);
        }
}

void MarketInfo(std::string_view body)
{
    const Folder& f = Scratch();
    int number = 0;
    for (TMarketInfo info : market::DecodeMarketInfoFile(body)) {
        info.capacity = std::min(info.capacity, 64);  // the tables are not what is fuzzed here
        info.folder = "fz";
        info.extension = "f";
        TMarketData store(number++, info, f.root);
        Sessions(store);
        store.IsTradingNow();
        for (int c = 0; c < market::kMaxClasses; ++c)
            store.SessionOver(c);
    }
}

void SystemTime(std::string_view body)
{
    TTimeZoneTable table;
    if (!DecodeTimeZones(body, table))
        return;
    for (int z = 0; z < table.zoneCount; ++z)
        SaveTimeZone(table, z, std::string());
    uint32_t t = 0x7E8A5B80u;
    for (int m = 0; m < market::kMaxMarkets; m += 7) {
        ShiftPackedTime(table, m, m % market::kMaxClasses, t);
        int hour = 23;
        ShiftHour(table, m, 0, hour);
    }
}

void NameTable(std::string_view body)
{
    const Folder& f = Scratch();
    Put(f.market + "nametbl.f", body);
    Put(f.market + "nametble.f", body.substr(body.size() / 2));
    TMarketData store(3, FuzzMarket(), f.root);
    if (!store.Load(1))
        return;
    for (int i = 0; i < store.Count(); ++i) {
        const NAMETBL* rec = store.Name(i);
        store.FindCode(market::FieldText(rec->code, sizeof rec->code));
        store.ClassOf(i);
        STKPTR key(3, i);
        NextInstrument(&store, key);
        PrevInstrument(&store, key);
        store.TickCount(i);
    }
    store.FindCode(body.substr(0, std::min<size_t>(body.size(), 9)));
}

void RealFile(std::string_view body)
{
    const Folder& f = Scratch();
    PutSimpleNames(f);
    Put(f.market + "real.f", body);
    TMarketData store(3, FuzzMarket(), f.root);
    store.Load(1);
}

void TrendRead(std::string_view body)
{
    const Folder& f = Scratch();
    const std::string trn = f.market + "trend/A.trn";
    Put(trn, body);
    TRENDREC out[8];
    for (uint32_t slotCount : {6u, 241u, U32At(body, 0)}) {
        const size_t block = 4 + 12 * size_t(slotCount);
        for (size_t k = 0; k < 4; ++k)
            market::ReadTrendDayFile(trn, slotCount, U32At(body, 4 + k * block), out, 8);
        market::ReadTrendDayFile(trn, slotCount, 0x7E8A5800u, out, 8);
    }
}

void TrendMerge(std::string_view body)
{
    if (body.size() < 2)
        return;
    const Folder& f = Scratch();
    const size_t dayLength = std::min<size_t>(body.size() - 2, size_t(uint8_t(body[0])) | size_t(uint8_t(body[1])) << 8);
    const std::string_view day = body.substr(2, dayLength);
    const std::string_view old = body.substr(2 + dayLength);
    PutSimpleNames(f);
    TMarketData store(3, FuzzMarket(), f.root);
    if (!store.Load(1))
        return;
    const uint8_t pick = day.empty() ? 0 : uint8_t(day[0]);
    const uint32_t date = PackDateTime(2024, 1 + pick % 12, 1 + pick % 28);
    Put(store.TrendDayFile("A", date), day);
    Put(f.market + "trend/A.trn", old);
    const bool merged = store.MergeTrendDay(0, date);
    TRENDREC out[6];
    int count = 0;
    const int found = store.ReadTrendDay(0, date, out, 6, count);
    // Into a file of another layout (or none) the day is written as the only block, so
    // it must read back; among damaged blocks of the same layout it need not.
    const bool fresh = old.size() < 4 + 4 + 12 * 6 || U32At(old, 0) != 6;
    if (merged && fresh && (!found || count != 6))
        std::abort();
}

void BarFiles(std::string_view body)
{
    const Folder& f = Scratch();
    Put(f.market + "min/A.min", body);
    Put(f.market + "day/A.day", body);
    TMarketData store(3, FuzzMarket(), f.root);
    const int spare = store.MaxDayMinutes() + 16;
    for (int wanted : {0, 1, spare, spare + 3, 1 << 30}) {
        void* table = nullptr;
        int count = 0;
        store.ReadBars(table, "A", count, 4, wanted);
        if (table && count > 0 && uint64_t(count) * sizeof(BAR32) > MemSize(table))
            std::abort();
        MemFree(table);
    }
    BAR32 pair[2];
    for (size_t off = 0; off < body.size() && off < 32 * 8; off += 32)
        store.ReadDayPair("A", U32At(body, off), pair);

    const size_t n = std::min<size_t>(body.size() / sizeof(BAR32), 512);
    std::vector<BAR32> source(n);
    if (n)
        std::memcpy(source.data(), body.data(), n * sizeof(BAR32));
    std::vector<BAR32> dest(n + 1);
    for (int code = 0; code <= 15; ++code)
        for (int len : {0, 1, 2, 5, 7, 10, 60, 120}) {
            int count = 0;
            int complete = 0;
            market::BuildPeriodBars(code, len, source.data(), int(n), dest.data(), int(dest.size()), count, 1, complete);
            market::BuildMinuteBars(code, len, source.data(), int(n), dest.data(), int(dest.size()), count, 2);
        }
}

void TickFiles(std::string_view body)
{
    const Folder& f = Scratch();
    PutSimpleNames(f);
    Put(f.market + "tick/A.trd", body);
    Put(f.market + "tick/A.tik", body);
    TMarketData store(3, FuzzMarket(), f.root);
    if (!store.Load(1))
        return;
    std::vector<uint8_t> buffer(28 * 64);
    uint32_t header[4];
    int count = 64;
    store.ReadTradeFile(buffer.data(), 0, count, header);
    count = int(buffer.size() / 20);
    store.ReadTickFile(buffer.data(), 0, count);
    store.TradeCount(0);
    store.TickCount(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (size_t(1) << 16))
        return 0;
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 8) {
    case 0: MarketInfo(body); break;
    case 1: SystemTime(body); break;
    case 2: NameTable(body); break;
    case 3: RealFile(body); break;
    case 4: TrendRead(body); break;
    case 5: TrendMerge(body); break;
    case 6: BarFiles(body); break;
    default: TickFiles(body); break;
    }
    return 0;
}
