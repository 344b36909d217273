#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "market/cache_records.h"
#include "market/market_info.h"
#include "market/stkptr.h"
#include "platform/win_types.h"

class TMarketData;
struct TTimeZoneTable;

// Registry progress messages, posted to the notify window while the stores are built.
constexpr UINT kMsgMarketLoadFailed = 2725;
// wParam market count, lParam market index; the payload is the market's folder name (GBK).
constexpr UINT kMsgMarketLoadProgress = 2726;
constexpr UINT kMsgMarketLoadDone = 2727;
// The log-in dialog is told that the market settings are being updated.
constexpr UINT kMsgMarketSettings = 2731;

// TDataIO: the market registry. Turns ..\cfg\mkinfo.cfg into one TMarketData per market
// (48 slots, published through market::StoreAt) and is the door to markets and
// instruments by number, packed key, code or folder name. Also the history readers:
// ticks, tick details, trades, trend days and bars of every period.
// Built on the GUI thread or on a worker (TRegistryBuilder) that touches no UI and posts its progress.
class TDataIO {
public:
    // How a registry hands the time zones it read to the program's table (TimeZones()): at once, or,
    // for one built on a worker while the GUI thread reads the table, when PublishTimeZones is called
    // on the GUI thread.
    enum class ZonePublish { Now, Deferred };
    // Builds the stores (LoadMarkets(1, window)); Status() -1 when that failed.
    explicit TDataIO(HWND notifyWindow = 0, ZonePublish zones = ZonePublish::Now);
    ~TDataIO();
    TDataIO(const TDataIO&) = delete;
    TDataIO& operator=(const TDataIO&) = delete;

    int Status() const { return m_status; }
    bool Loading() const { return m_loading; }
    int MarketCount() const { return m_marketCount; }
    TMarketData* Store(int market) const;
    const TMarketInfo* MarketRecord(int market) const;

    // mkinfo.cfg into the market records; 0 when it is missing.
    int LoadMarketInfo();
    // (Re)builds every store; 1 = done. Posts 2726 per market, 2727 at the end, 2725 on
    // failure. A market whose folder or extension is not a safe file name is skipped.
    int LoadMarkets(int reset, HWND notifyWindow);
    // Copies the zones read by the last LoadMarkets into TimeZones() (GUI thread).
    void PublishTimeZones() const;

    const NAMETBL* GetInstrument(uint32_t packedKey) const;
    const NAMETBL* GetInstrument(STKPTR key) const { return GetInstrument(key.Packed()); }
    const CODE2* GetInstrumentCode(uint32_t packedKey) const;
    const NAMETBL* FindInstrumentByCodeAll(std::string_view code, int& market) const;
    const NAMETBL* FindInstrumentInMarket(std::string_view code, int market) const;
    const NAMETBL* ParseInstrument(std::string_view code, int& market, bool anyMarket) const;
    // contractCode: the position record's first field (its text up to the NUL).
    const NAMETBL* FindInstrumentForPosition(std::string_view contractCode, int market) const;
    TMarketData* FindMarketByName(std::string_view folder) const;
    static const NAMETBL* FindInstrumentInMarketByCode(std::string_view code, const TMarketData* store);

    int TickCountOf(STKPTR key) const;
    // holder: a MemAlloc block the reader grows as needed (the caller frees it). requestFlag: 0, or
    // the caller's request id, with which the server is asked for the file unless the local copy
    // is current.
    int ReadTicks(void*& holder, STKPTR key, int& count, uint32_t requestFlag) const;
    int ReadTickDetail(void*& holder, STKPTR key, int& count, uint32_t requestFlag) const;
    int ReadTrades(void*& holder, STKPTR key, int& count, uint32_t header[4], uint32_t requestFlag) const;
    int ReadTrendRecords(STKPTR key, uint32_t date, TRENDREC* buffer, int capacity, int& count, bool request) const;
    bool MergeTrendDay(STKPTR key, uint32_t date) const;
    int ReadDayFile(int market, std::string_view code, uint32_t date, BAR32 out[2]) const;
    // Bars of a period into holder (a MemAlloc block of at least MaxDataRecords + 16 bars,
    // allocated when null). 1 = bars built (count may be 0). requestFlag: 0, or the caller's request
    // id, passed with the history request.
    int ReadHistory(void*& holder, int market, std::string_view code, int& count, int periodCode, int n,
                    int wanted, int requestKind, uint32_t requestFlag, int& lastComplete) const;

private:
    void DestroyStore(int market);
    void DestroyStores();
    void Post(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) const;
    const TMarketData* KeyStore(STKPTR key) const;
    int ReadTickKind(void*& holder, STKPTR key, int& count, uint32_t requestFlag, int kind, uint32_t header[4]) const;

    int m_loading = 1;
    int m_status = 0;
    ZonePublish m_zonePublish = ZonePublish::Now;
    std::unique_ptr<TTimeZoneTable> m_zones;  // as read from systime.dat and SETTING.INI
    int m_marketCount = 0;
    TMarketData* m_stores[market::kMaxMarkets] = {};
    std::vector<TMarketInfo> m_records;
    mutable std::vector<BAR32> m_scratch;  // used when no TUtilData exists
};
