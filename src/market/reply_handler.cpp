#include "market/reply_handler.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "market/market_data.h"
#include "market/market_env.h"
#include "market/market_slots.h"
#include "market/news_index.h"
#include "market/period_bars.h"
#include "market/reply_handler_merge.h"
#include "market/reply_handler_quotes.h"

using market::BAR32;
using market::NAMETBL;

namespace reply {

bool ReadInstrumentId(const uint8_t* body, size_t length, REPLYID& id)
{
    if (length < 9)
        return false;
    id.hasInstrument = true;
    id.market = body[0];
    std::memset(id.code, 0, sizeof id.code);
    const std::string_view code = market::FieldText(reinterpret_cast<const char*>(body + 1), 8);
    std::memcpy(id.code, code.data(), code.size());
    return true;
}

namespace {

void CutTrailingBlanks(char* field, size_t size)
{
    size_t n = market::FieldText(field, size).size();
    while (n > 0 && field[n - 1] == ' ')
        --n;
    std::memset(field + n, 0, size - n);
}

}  // namespace

void AppendNameRecords(TMarketData* store, const uint8_t* body, size_t length, int& count)
{
    if (!store || !store->Names() || length < 1)
        return;
    const size_t records = (length - 1) / sizeof(NAMETBL);
    for (size_t i = 0; i < records && count < store->Capacity(); ++i) {
        NAMETBL& r = store->Names()[count];
        std::memcpy(&r, body + 1 + i * sizeof(NAMETBL), sizeof(NAMETBL));
        CutTrailingBlanks(r.code, sizeof r.code);
        CutTrailingBlanks(r.name, sizeof r.name);
        r.market = uint8_t(store->Market());
        r.index = int16_t(count);
        ++count;
    }
}

bool WriteNameTable(TMarketData* store, int count)
{
    if (!store || !store->Names() || count < 0)
        return false;
    const std::string path = store->TableFile("nametbl");
    if (path.empty())
        return false;
    CreateDirectoryPath(store->MarketFolderPath());
    return WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(store->Names()),
                                                  size_t(count) * sizeof(NAMETBL)));
}

}  // namespace reply

namespace {

TMarketData* StoreOf(uint8_t marketNumber)
{
    return marketNumber < market::kMaxMarkets ? market::StoreAt(marketNumber) : nullptr;
}

// lParam of 2624 for an instrument reply: the packed key (market | index << 16), or the market
// number when the instrument is unknown.
LPARAM InstrumentParam(const REPLYID& id)
{
    TMarketData* store = StoreOf(id.market);
    const int index = store && IsSafePathPart(id.code) ? store->FindCode(id.code) : -1;
    return index >= 0 ? LPARAM(STKPTR(id.market, index).Packed()) : LPARAM(id.market);
}

struct InstrumentFileKind {
    uint8_t code;
    const char* folder;
    const char* ext;
};
constexpr InstrumentFileKind kInstrumentFiles[] = {
    {10, "tick", ".trd"}, {11, "tick", ".nnt"}, {20, "tick", ".tik"},
    {21, "base", ".Txt"}, {33, "advice", ".adv"},
};

std::string InstrumentPath(const REPLYID& id, const char* folder, std::string_view name, const char* ext)
{
    TMarketData* store = StoreOf(id.market);
    if (!store || !IsSafePathPart(id.code))
        return {};
    return store->InstrumentFile(folder, name, ext);
}

}  // namespace

std::string TReplyHandler::UserPath() const
{
    return m_userPath.empty() ? market::UserFolder() : m_userPath;
}

void TReplyHandler::Post(uint8_t code, uint16_t low, LPARAM lParam, bool send) const
{
    if (!m_notify)
        return;
    if (send)
        SendMessage(m_notify, WM_REPLY_NOTIFY, ReplyWParam(code, low), lParam);
    else
        PostMessage(m_notify, WM_REPLY_NOTIFY, ReplyWParam(code, low), lParam);
}

uint16_t TReplyHandler::Progress(const wire::FrameHeader& h) const
{
    return h.count ? uint16_t((uint32_t(h.index) + 1) * 100 / h.count) : 100;
}

void TReplyHandler::Finish(const wire::FrameHeader& h, const REPLYID& id)
{
    if (h.IsLast() && m_queue)
        m_queue->Complete(h.code, id);
}

void TReplyHandler::Reset()
{
    m_sortBytes.clear();
    m_sortOk = false;
    m_file.Abort();
    m_fileOk = false;
    m_fileCode = 0;
    m_nameCount = 0;
}

bool TReplyHandler::SameReply(const wire::FrameHeader& h, const REPLYID& id) const
{
    return m_file.IsOpen() && m_fileCode == h.code && h.index == m_fileNext &&
           m_fileId.hasInstrument == id.hasInstrument && m_fileId.market == id.market &&
           std::strcmp(m_fileId.code, id.code) == 0 && m_fileId.kind == id.kind;
}

size_t TReplyHandler::MaxFileBytes(uint8_t replyCode)
{
    constexpr size_t kMiB = size_t(1) << 20;
    switch (replyCode) {
    case 10: case 11: case 20: return 32 * kMiB;  // a day's trades and ticks
    case 21: case 33: case 41: return 4 * kMiB;   // base texts, advice
    case 40: return 1 * kMiB;                     // base text index
    case 31: return 1 * kMiB;                     // one day's minute records
    case 15: case 16: return 4 * kMiB;            // a news text, a notes list or note
    case 203: case 204: return 1 * kMiB;          // SYSMSG.TXT, RTMSG.TXT
    default: return 1 * kMiB;
    }
}

bool TReplyHandler::WriteFrame(const wire::FrameHeader& h, const std::string& path, const REPLYID& id,
                               const uint8_t* data, size_t length)
{
    if (h.index == 0) {
        // Only a reply that a request waits for (or waited for, late) may write a file.
        const bool expected = !m_queue || m_queue->Expects(h.code);
        m_fileOk = expected && !path.empty() && m_file.Begin(path);
        m_fileCode = h.code;
        m_fileId = id;
        m_fileNext = 0;
        m_fileBytes = 0;
    } else if (!SameReply(h, id)) {
        // A frame of a reply whose start was not seen, or out of order: the file is left alone.
        if (m_file.IsOpen() && m_fileCode == h.code)
            m_file.Abort();
        return false;
    }
    if (!m_fileOk)
        return false;
    m_fileBytes += length;
    if (m_fileBytes > MaxFileBytes(h.code)) {
        m_file.Abort();
        m_fileOk = false;
        return false;
    }
    m_file.Append(data, length);
    ++m_fileNext;
    if (!h.IsLast())
        return true;
    m_fileOk = false;
    return m_file.Commit();
}

int TReplyHandler::HandleReply(const wire::FrameHeader& h, const uint8_t* body, size_t length)
{
    switch (h.code) {
    case wire::kCodeHeartbeat: return 0;
    case 2: return OnServerText(h, body, length);
    case 6: return OnNameTable(h, body, length);
    case 9: case 102: return OnQuotes(h, body, length);
    case 10: case 11: case 20: case 21: case 33: case 40: case 41: return OnInstrumentFile(h, body, length);
    case 12: return OnBars(h, body, length);
    case 15: return OnNews(h, body, length);
    case 16: return OnNotes(h, body, length);
    case 18: return OnWeights(h, body, length);
    case 31: return OnTrendDay(h, body, length);
    case 30: {
        ++m_passwordChanges;
        std::snprintf(m_notice, sizeof m_notice, "%s", "用户密码修改成功，下次登录时请使用新密码。  ");
        if (m_notify)
            PostMessage(m_notify, WM_SERVER_TEXT, 0, 0);
        Finish(h, REPLYID{});
        return 0;
    }
    case 101: return OnSort(h, body, length);
    case 203: case 204: return OnPlainFile(h, body, length);
    default: return -1;
    }
}

// Code 2: 0 the message code of the request answered (0 unknown), 1 its market byte, 2 the length
// byte (at least 20 when a text follows), 3.. the text (GBK). The text ends at the frame, at the
// length byte and at its first NUL.
int TReplyHandler::OnServerText(const wire::FrameHeader& h, const uint8_t* body, size_t length)
{
    REPLYID id;
    if (length >= 1)
        id.requestCode = body[0];
    if (length >= 3 && body[2] >= kMinTextLength) {
        size_t n = std::min<size_t>(body[2], length) - 3;
        n = market::FieldText(reinterpret_cast<const char*>(body + 3), n).size();
        if (n > 0) {
            std::string text = GbkToUtf8(std::string_view(reinterpret_cast<const char*>(body + 3), n));
            if (text.size() >= sizeof m_notice) {
                size_t cut = sizeof m_notice - 1;
                while (cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80)
                    --cut;  // keep whole UTF-8 characters
                text.resize(cut);
            }
            std::memcpy(m_notice, text.data(), text.size());
            m_notice[text.size()] = 0;
            if (m_notify)
                PostMessage(m_notify, WM_SERVER_TEXT, 0, 0);
        }
    }
    Finish(h, id);
    return 0;
}

// Code 6: market byte, then 32-byte name records; frame 0 starts the table again.
int TReplyHandler::OnNameTable(const wire::FrameHeader& h, const uint8_t* body, size_t length)
{
    if (length < 1)
        return 0;
    REPLYID id;
    id.hasInstrument = false;
    TMarketData* store = StoreOf(body[0]);
    if (h.index == 0)
        m_nameCount = 0;
    reply::AppendNameRecords(store, body, length, m_nameCount);
    if (h.IsLast() && store) {
        store->SetCount(m_nameCount);
        reply::WriteNameTable(store, m_nameCount);
        Post(6, Progress(h), LPARAM(body[0]), true);
    }
    Finish(h, id);
    return 0;
}

// Codes 9 and 102: 128-byte quote records (reply_handler_quotes.h). One 2624 a frame: lParam the
// instrument when the frame carried one record, else the market of the last one applied.
int TReplyHandler::OnQuotes(const wire::FrameHeader& h, const uint8_t* body, size_t length)
{
    int applied = 0;
    STKPTR last = STKPTR::None();
    for (size_t off = 0; off + reply::kQuoteRecordSize <= length; off += reply::kQuoteRecordSize) {
        STKPTR key;
        if (reply::ApplyQuoteRecord(body + off, key)) {
            last = key;
            ++applied;
        }
    }
    if (applied > 0)
        Post(h.code, Progress(h), applied == 1 ? LPARAM(last.Packed()) : LPARAM(last.market));
    Finish(h, REPLYID{});
    return 0;
}

// Codes 10, 11, 20, 21, 33: market, code[8], file bytes. Codes 40 and 41: market, code[8],
// kind u8, file bytes (base index "<code><kind>.idx", base text "<code><kind>.txt").
int TReplyHandler::OnInstrumentFile(const wire::FrameHeader& h, const uint8_t* body, size_t length)
{
    REPLYID id;
    if (!reply::ReadInstrumentId(body, length, id))
        return 0;  // too short to name its instrument: nothing to file, nothing to complete
    size_t offset = 9;
    std::string path;
    if (h.code == 40 || h.code == 41) {
        if (length < 10)
            return 0;
        const std::string name = std::string(id.code) + std::to_string(unsigned(body[9]));
        path = InstrumentPath(id, "base", name, h.code == 40 ? ".idx" : ".txt");
        offset = 10;
    } else {
        for (const InstrumentFileKind& k : kInstrumentFiles)
            if (k.code == h.code)
                path = InstrumentPath(id, k.folder, id.code, k.ext);
    }
    const bool done = WriteFrame(h, path, id, body + offset, length - offset);
    if (h.IsLast() && done)
        Post(h.code, Progress(h), InstrumentParam(id));
    Finish(h, id);
    return 0;
}

// Code 12: kind u8 (1 one-minute, 4 five-minute, 7 hour, 8 day), market, code[8], 32-byte bars.
int TReplyHandler::OnBars(const wire::FrameHeader& h, const uint8_t* body, size_t length)
{
    REPLYID id;
    if (length < 10 || !reply::ReadInstrumentId(body + 1, length - 1, id))
        return 0;
    id.hasKind = true;
    id.kind = body[0];
    const char* ext = nullptr;
    const char* folder = market::BarFolder(id.kind, ext);
    const size_t bars = (length - 10) / sizeof(BAR32);
    if (folder && bars > 0) {
        const std::string path = InstrumentPath(id, folder, id.code, ext);
        if (!path.empty()) {
            CreateDirectoryPath(path.substr(0, path.find_last_of('/')));
            // The body's bars are not aligned for BAR32: copy them out.
            static BAR32 batch[wire::kMaxExpanded / sizeof(BAR32)];
            std::memcpy(batch, body + 10, bars * sizeof(BAR32));
            MergeBars(path, batch, int(bars), id.kind, market::ServerClock());
        }
    }
    if (h.IsLast())
        Post(12, Progress(h), InstrumentParam(id));
    Finish(h, id);
    return 0;
}

// Code 15: kind u8 (0 list, 2 text), market u8; a list carries 92-byte news entries, a text the
// item number u32 and the text bytes.
int TReplyHandler::OnNews(const wire::FrameHeader& h, const uint8_t* body, size_t length)
{
    if (length < 2)
        return 0;
    REPLYID id;
    id.hasKind = true;
    id.kind = body[0];
    if (id.kind == 0) {
        if (h.index == 0)
            m_newsAdded = 0;
        const size_t n = (length - 2) / sizeof(NEWSENTRY);
        if (m_news) {
            m_news->Reserve(int32_t(n));
            // Only new item numbers count: a reply that repeats known items ends the fill. Outside
            // the first fill each new item is a notice for the scrolling news line (2547).
            const bool filling = m_news->UpdatePending();
            for (size_t i = 0; i < n; ++i) {
                NEWSENTRY e;
                std::memcpy(&e, body + 2 + i * sizeof e, sizeof e);
                e.title[sizeof e.title - 1] = 0;
                const int32_t before = m_news->Count();
                if (m_news->Add(e, true) && m_news->Count() > before) {
                    ++m_newsAdded;
                    if (!filling && m_notify)
                        PostMessage(m_notify, WM_NEWS_NOTICE, 0, 0,
                                    std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&e),
                                                         reinterpret_cast<const uint8_t*>(&e) + sizeof e));
                }
            }
            if (h.IsLast())
                m_news->Save();
        }
        if (h.IsLast() && (!m_news || !m_news->UpdatePending()))
            Post(15, 0, 0);
    } else if (length >= 6 && m_news) {
        const uint32_t item = wire::GetU32(body + 2);
        id.hasItem = true;
        id.item = item;
        if (WriteFrame(h, m_news->TextPath(item), id, body + 6, length - 6) && h.IsLast())
            Post(15, Progress(h), LPARAM(item));
    }
    Finish(h, id);
    return 0;
}

// Code 16: kind u8 (0 notes list, 1 note), market u8; a list: its number u32 and the bytes of
// "notes<number>.ls2"; a note: its file name char[16] and the file's bytes.
int TReplyHandler::OnNotes(const wire::FrameHeader& h, const uint8_t* body, size_t length)
{
    if (length < 2)
        return 0;
    REPLYID id;
    std::string path;
    size_t offset = 0;
    if (body[0] == 0 && length >= 6) {
        path = UserPath() + "data/notes/notes" + std::to_string(int32_t(wire::GetU32(body + 2))) + ".ls2";
        offset = 6;
        id.hasItem = true;
        id.item = wire::GetU32(body + 2);
    } else if (body[0] == 1 && length >= 18) {
        const std::string_view name = market::FieldText(reinterpret_cast<const char*>(body + 2), 16);
        if (IsSafePathPart(name))
            path = UserPath() + "data/notes/" + GbkToUtf8(name);
        offset = 18;
    }
    if (offset && WriteFrame(h, path, id, body + offset, length - offset) && h.IsLast())
        Post(16, Progress(h), 0);
    Finish(h, id);
    return 0;
}

// Code 18: market, code[8], 108-byte weight records ascending by date.
int TReplyHandler::OnWeights(const wire::FrameHeader& h, const uint8_t* body, size_t length)
{
    REPLYID id;
    if (!reply::ReadInstrumentId(body, length, id))
        return 0;
    const size_t n = (length - 9) / kRecord108;
    const std::string path = InstrumentPath(id, "weight", id.code, ".wgt");
    if (n > 0 && !path.empty()) {
        CreateDirectoryPath(path.substr(0, path.find_last_of('/')));
        MergeRecords108(path, body + 9, int(n));
    }
    if (h.IsLast())
        Post(18, Progress(h), InstrumentParam(id));
    Finish(h, id);
    return 0;
}

// Code 31: market, code[8], packed date u32, 12-byte minute records: "<code><date>.trn", then
// merged into the instrument's trend file.
int TReplyHandler::OnTrendDay(const wire::FrameHeader& h, const uint8_t* body, size_t length)
{
    REPLYID id;
    if (length < 13 || !reply::ReadInstrumentId(body, length, id))
        return 0;
    const uint32_t date = wire::GetU32(body + 9);
    TMarketData* store = StoreOf(id.market);
    const std::string path = store && IsSafePathPart(id.code) ? store->TrendDayFile(id.code, date) : std::string();
    if (WriteFrame(h, path, id, body + 13, length - 13) && h.IsLast()) {
        const int index = store->FindCode(id.code);
        if (index >= 0)
            store->MergeTrendDay(index, date);
        Post(31, Progress(h), InstrumentParam(id), true);
    }
    Finish(h, id);
    return 0;
}

// Code 101: the ranking's records, gathered in memory (never through a file). After the last
// frame they go to the window the request named as the payload of 2529, lParam its sequence.
int TReplyHandler::OnSort(const wire::FrameHeader& h, const uint8_t* body, size_t length)
{
    if (h.index == 0) {
        m_sortBytes.clear();
        m_sortOk = true;
        m_sortNext = 0;
    } else if (h.index != m_sortNext) {
        m_sortOk = false;  // a frame of a ranking whose start was not seen, or out of order
    }
    ++m_sortNext;
    if (m_sortOk && m_sortBytes.size() + length <= kMaxSortBytes)
        m_sortBytes.insert(m_sortBytes.end(), body, body + length);
    else
        m_sortOk = false;
    if (h.IsLast()) {
        const REQUEST* head = m_queue ? m_queue->Head() : nullptr;
        const bool named = head && head->type == 25;
        const HWND target = named && head->replyTarget ? head->replyTarget : m_notify;
        if (m_sortOk && target)
            PostMessage(target, WM_SORT_REPLY, 0, LPARAM(named ? head->tag : 0), std::move(m_sortBytes));
        m_sortBytes = {};
        m_sortOk = false;
    }
    Finish(h, REPLYID{});
    return 0;
}

// Codes 203 (SYSMSG.TXT) and 204 (RTMSG.TXT): the whole body is the file's bytes. The 2624 of
// code 204 carries the text (at most kMaxPopupBytes) as its payload.
int TReplyHandler::OnPlainFile(const wire::FrameHeader& h, const uint8_t* body, size_t length)
{
    const std::string path = m_programPath + (h.code == 203 ? "SYSMSG.TXT" : "RTMSG.TXT");
    const bool done = WriteFrame(h, path, REPLYID{}, body, length);
    if (done && h.IsLast() && m_notify) {
        const WPARAM w = ReplyWParam(h.code, Progress(h));
        std::string text;
        if (h.code == 204 && ReadWholeFile(path, kMaxPopupBytes, text))
            PostMessage(m_notify, WM_REPLY_NOTIFY, w, 0, std::vector<uint8_t>(text.begin(), text.end()));
        else
            PostMessage(m_notify, WM_REPLY_NOTIFY, w, 0);
    }
    Finish(h, REPLYID{});
    return 0;
}
