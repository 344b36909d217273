/*
 * Holds the user's alarms in memory and carries them between ALARM.SET and the quote stream. File
 * records become alarms when their market and code resolve to an instrument, and the list is
 * turned back into records for each save. m_alarms and m_ids run in parallel, while m_order and
 * m_index store positions in them, so a change of the list has to end in RebuildIndex before the
 * next quote. CheckQuote finds the instrument's group, marks what fires, queues sounds for the
 * worker and then notifies the windows.
 */
#include "alarms/alarm.h"

#include <algorithm>
#include <cstring>

#include "alarms/alarm_player.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/system_time.h"

using namespace alarms;

namespace alarms {

AlarmData NewAlarm(STKPTR stock)
{
    AlarmData a{};
    a.stock = stock;
    a.priceUpper = a.priceLower = a.lastVolumeUpper = a.volumeUpper = a.amountUpper = Unset();
    return a;
}

void Rearm(AlarmData& alarm)
{
    alarm.triggerFlags = 0;
    std::memset(&alarm.triggerTime, 0, sizeof alarm.triggerTime);
}

}  // namespace alarms

namespace {

constexpr size_t kMaxFileBytes = 4u << 20;
constexpr const char* kDamagedText = "预警文件已损坏，已读入其中完整的记录；原文件将另存为ALARM.SET.bad。  ";

// The table index is taken from the low bits, so the shift folds the better mixed upper bits of
// the product into them.
uint32_t HashKey(uint32_t key)
{
    const uint32_t h = key * 2654435761u;
    return h ^ (h >> 15);
}

// Cuts src to size - 1 bytes and zeroes the rest, so a field of 7 keeps six characters and a NUL.
// size must be at least 1, or size - 1 wraps.
void CopyField(char* dst, size_t size, std::string_view src)
{
    const size_t n = std::min(src.size(), size - 1);
    std::memcpy(dst, src.data(), n);
    std::memset(dst + n, 0, size - n);
}

// The instrument of a record's market name and code, when the market tables know it.
bool Resolve(const AlarmFileRecord& r, STKPTR& out)
{
    const std::string_view name = market::FieldText(r.market, sizeof r.market);
    const std::string_view code = market::FieldText(r.code, sizeof r.code);
    if (name.empty() || code.empty())
        return false;
    for (int m = 0; m < market::kMaxMarkets; ++m) {
        const TMarketData* store = market::StoreAt(m);
        if (!store || GbkCompareNoCase(store->Folder(), name) != 0)
            continue;
        const int index = store->FindCode(code);
        if (index < 0)
            return false;
        out = STKPTR(uint8_t(m), index);
        return true;
    }
    return false;
}

// Sound paths are GBK, as in the file.
bool SoundFileExists(const char* path) { return path[0] && FileExists(SystemPath(GbkToUtf8(path))); }

}  // namespace

TAlarm::TAlarm(std::string file, HWND notifyWindow, std::unique_ptr<TAlarmPlayer> player, int maxAlarms,
               AlarmSoundTiming timing)
    : m_file(std::move(file)), m_notify(notifyWindow), m_player(std::move(player)), m_sound(m_player.get(), timing),
      m_maxAlarms(std::clamp(maxAlarms, 1, 0xFFFF))
{
    m_alarms.reserve(size_t(m_maxAlarms));
    m_ids.reserve(size_t(m_maxAlarms));
    m_order.reserve(size_t(m_maxAlarms));
    // Runs even without a file, since TakeRecords builds the index and Find needs a table to
    // probe.
    Load();
    // The worker uses the player without a null check, so it is started only when there is one.
    if (m_player)
        m_sound.StartSoundThread();
}

TAlarm::~TAlarm()
{
    m_sound.StopSoundThread();
    Save();
}

bool TAlarm::Describe(STKPTR stock, Identity& out)
{
    const TMarketData* store = market::StoreAt(stock.market);
    const NAMETBL* name = store ? store->Name(stock.index) : nullptr;
    if (!name)
        return false;
    CopyField(out.market, sizeof out.market, store->Folder());
    CopyField(out.code, sizeof out.code, market::FieldText(name->code, sizeof name->code));
    return true;
}

bool TAlarm::Load()
{
    bool whole = true;
    std::vector<AlarmFileRecord> records;
    if (FileExists(m_file) || DirectoryExists(m_file)) {
        std::string bytes;
        AlarmFileImage image;
        if (ReadWholeFile(m_file, kMaxFileBytes, bytes))
            image = DecodeAlarmFile(bytes, size_t(m_maxAlarms));
        else
            image.state = AlarmFileState::Damaged;
        if (image.state == AlarmFileState::Damaged) {
            // m_setAside stays on until a save succeeds, so repeated loads of the same damaged
            // file show the message once.
            if (!m_setAside)
                MessageBox(0, kDamagedText, "警告", MB_ICONWARNING | MB_TOPMOST);
            m_setAside = true;
            whole = false;
        }
        if (image.hasFlags) {
            m_soundOn = image.flags & kFlagSound;
            m_popupOn = image.flags & kFlagPopup;
        }
        records = std::move(image.records);
    }
    TakeRecords(records);
    return whole;
}

// The list from file records, every alarm armed; records of instruments the tables do not know are
// kept aside.
void TAlarm::TakeRecords(const std::vector<AlarmFileRecord>& records)
{
    m_alarms.clear();
    m_ids.clear();
    m_unresolved.clear();
    for (const AlarmFileRecord& r : records) {
        STKPTR stock;
        if (!Resolve(r, stock)) {
            m_unresolved.push_back(r);
            continue;
        }
        AlarmData a = NewAlarm(stock);
        // The five thresholds lie side by side in both packed structs, so one copy of 20 bytes
        // moves them all and keeps the bit pattern of unset ones. Reordering the floats in either
        // struct breaks this.
        std::memcpy(&a.priceUpper, r.thresholds, sizeof r.thresholds);
        // A path that leads to no file is dropped; the empty path from NewAlarm then selects the
        // default sound.
        if (SoundFileExists(r.sound))
            std::memcpy(a.sound, r.sound, sizeof a.sound);
        Identity id;
        CopyField(id.market, sizeof id.market, market::FieldText(r.market, sizeof r.market));
        CopyField(id.code, sizeof id.code, market::FieldText(r.code, sizeof r.code));
        m_alarms.push_back(a);
        m_ids.push_back(id);
    }
    RebuildIndex();
}

bool TAlarm::Reload()
{
    // Taken before TakeRecords clears the lists. Unresolved records are included, so an instrument
    // that the new tables know joins the list.
    const std::vector<AlarmFileRecord> records = Records();
    const bool saved = Save();
    TakeRecords(records);
    return saved;
}

bool TAlarm::Save()
{
    // The damaged file is copied before it is replaced; if the copy fails, nothing is written.
    // m_setAside is cleared only after a successful write, so a failed save tries the copy again.
    if (m_setAside && FileExists(m_file)) {
        if (!CopyFile(m_file, m_file + ".bad", false))
            return false;
    }
    const uint32_t flags = (m_soundOn ? kFlagSound : 0) | (m_popupOn ? kFlagPopup : 0);
    if (!WriteFileAtomic(m_file, EncodeAlarmFile(flags, Records())))
        return false;
    m_setAside = false;
    return true;
}

std::vector<AlarmFileRecord> TAlarm::Records() const
{
    std::vector<AlarmFileRecord> records;
    records.reserve(m_alarms.size() + m_unresolved.size());
    for (size_t i = 0; i < m_alarms.size(); ++i) {
        const AlarmData& a = m_alarms[i];
        AlarmFileRecord r;
        std::memset(&r, 0, sizeof r);
        Identity id = m_ids[i];
        if (!id.market[0])
            Describe(a.stock, id);
        if (!id.market[0])
            continue;  // an instrument that never existed in the tables
        std::memcpy(r.market, id.market, sizeof r.market);
        std::memcpy(r.code, id.code, sizeof r.code);
        std::memcpy(r.thresholds, &a.priceUpper, sizeof r.thresholds);
        std::memcpy(r.sound, a.sound, sizeof r.sound);
        records.push_back(r);
    }
    // Live alarms go first and unresolved records fill the room left. More than m_maxAlarms
    // records would make DecodeAlarmFile report the file as Damaged on the next load.
    for (const AlarmFileRecord& r : m_unresolved)
        if (records.size() < size_t(m_maxAlarms))
            records.push_back(r);
    return records;
}

int TAlarm::Add(const AlarmData& alarm)
{
    if (Count() >= m_maxAlarms)
        return -1;
    AlarmData a = alarm;
    Rearm(a);
    Identity id;
    // Describe leaves id untouched on failure, and Records takes an empty market as not yet known
    // and asks again.
    std::memset(&id, 0, sizeof id);
    Describe(a.stock, id);
    m_alarms.push_back(a);
    m_ids.push_back(id);
    RebuildIndex();
    return Count() - 1;
}

bool TAlarm::Remove(int index)
{
    if (index < 0 || index >= Count())
        return false;
    // Both vectors lose the same position, or the later alarms would be saved under their
    // neighbours' names.
    m_alarms.erase(m_alarms.begin() + index);
    m_ids.erase(m_ids.begin() + index);
    RebuildIndex();
    return true;
}

void TAlarm::Clear()
{
    m_alarms.clear();
    m_ids.clear();
    RebuildIndex();
}

void TAlarm::ClearTriggered()
{
    for (AlarmData& a : m_alarms)
        Rearm(a);
}

// Sorts alarm positions by instrument and enters each run of equal keys as one slot. With alarms
// on B, A, B and A's key the lower, m_order is 1, 0, 2 and the slots are A {first 0, count 1} and
// B {first 1, count 2}. Positions fit uint16_t because the constructor clamps m_maxAlarms to
// 0xFFFF.
void TAlarm::RebuildIndex()
{
    m_order.resize(m_alarms.size());
    for (size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = uint16_t(i);
    std::stable_sort(m_order.begin(), m_order.end(),
                     [this](uint16_t a, uint16_t b) { return m_alarms[a].stock.Packed() < m_alarms[b].stock.Packed(); });
    // The mask needs a power of two, and a size of at least twice the alarms leaves empty slots,
    // without which the probe in Find would not end. 100 alarms double it from 16 up to 256.
    size_t size = 16;
    while (size < 2 * m_order.size())
        size *= 2;
    m_index.assign(size, IndexSlot{0, 0, 0});
    m_indexMask = uint32_t(size - 1);
    for (size_t i = 0; i < m_order.size();) {
        const uint32_t key = m_alarms[m_order[i]].stock.Packed();
        size_t j = i;
        while (j < m_order.size() && m_alarms[m_order[j]].stock.Packed() == key)
            ++j;
        uint32_t at = HashKey(key) & m_indexMask;
        while (m_index[at].count)
            at = (at + 1) & m_indexMask;
        m_index[at] = IndexSlot{key, uint16_t(i), uint16_t(j - i)};
        i = j;
    }
}

const TAlarm::IndexSlot* TAlarm::Find(uint32_t key) const
{
    for (uint32_t at = HashKey(key) & m_indexMask;; at = (at + 1) & m_indexMask) {
        const IndexSlot& s = m_index[at];
        if (!s.count)
            return nullptr;
        if (s.key == key)
            return &s;
    }
}

// The reasons an armed alarm fires on this quote (0: none). The price is the stored last price over the
// instrument's divisor, in double precision, compared in the thresholds' own float precision: a price
// upper of 10.10 is met by a price of 10.10 (as doubles 10.10 lies below the float 10.10).
// divisor: 0 until the first price test of this quote looks it up.
uint32_t TAlarm::Test(const AlarmData& a, const REALREC& quote, STKPTR stock, double& divisor)
{
    uint32_t bits = 0;
    if (IsSet(a.priceUpper) || IsSet(a.priceLower)) {
        // Looked up once per quote and shared through the reference with the instrument's other
        // alarms. A missing name or a zero divisor gives 1.0, so the division is defined and the
        // lookup is not repeated.
        if (divisor == 0) {
            const TMarketData* store = market::StoreAt(stock.market);
            const NAMETBL* name = store ? store->Name(stock.index) : nullptr;
            divisor = name && name->divisor ? double(name->divisor) : 1.0;
        }
        const float price = float(double(quote.last) / divisor);
        if (IsSet(a.priceUpper) && price >= a.priceUpper)
            bits |= kFiredPriceUpper;
        if (IsSet(a.priceLower) && price <= a.priceLower)
            bits |= kFiredPriceLower;
    }
    if (IsSet(a.lastVolumeUpper) && quote.value32 >= a.lastVolumeUpper)
        bits |= kFiredLastVolume;
    if (IsSet(a.volumeUpper) && quote.volume >= a.volumeUpper)
        bits |= kFiredVolume;
    if (IsSet(a.amountUpper) && quote.amountOrInterest >= a.amountUpper)
        bits |= kFiredAmount;
    return bits;
}

void TAlarm::CheckQuote(STKPTR stock, const REALREC* quote)
{
    // A last price of 0 would satisfy any lower limit of zero or more, so such a quote is not
    // tested.
    if (!quote || quote->last == 0)
        return;
    const IndexSlot* slot = Find(stock.Packed());
    if (!slot)
        return;
    bool fired = false;
    bool defaultSound = false;
    double divisor = 0;
    for (int i = slot->first; i < slot->first + slot->count; ++i) {
        AlarmData& a = m_alarms[m_order[size_t(i)]];
        // A fired alarm is passed over until Rearm clears its flags, so a price that stays above
        // its limit fires once.
        if (a.triggerFlags)
            continue;
        const uint32_t bits = Test(a, *quote, stock, divisor);
        if (!bits)
            continue;
        a.triggerFlags = bits;
        GetLocalTime(&a.triggerTime);
        fired = true;
        if (!m_soundOn)
            continue;
        if (SoundFileExists(a.sound))
            m_sound.Queue(a.sound);
        else
            defaultSound = true;
    }
    if (!fired)
        return;
    m_sound.Queue(kBeepName);
    if (defaultSound)
        m_sound.Queue(kDefaultSound);
    Notify();
}

// A visible triggered window is refreshed directly; otherwise the pop-up is requested by a posted
// message, so it opens after this quote's check has returned. The push list is rebuilt because a
// fired alarm is no longer armed.
void TAlarm::Notify()
{
    const bool refreshed = m_windows && m_windows->RefreshTriggeredIfVisible();
    if (!refreshed && m_popupOn && m_notify)
        PostMessage(m_notify, kMsgShowTriggered, 0, 0);
    if (m_windows)
        m_windows->RefreshListIfVisible();
    if (m_notify)
        PostMessage(m_notify, kMsgRebuildPushList, 0, 0);
}
