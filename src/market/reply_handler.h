#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"
#include "market/normal_clnt_queue.h"
#include "market/reply_handler_file.h"
#include "market/wire_frame.h"

class TMarketData;
class TNewsIndex;

// Messages of the request/reply client to the main window.
constexpr UINT WM_CLIENT_CLOSED = 2527;    // connection lost: wParam 0, lParam 0 request / 1 push client
constexpr UINT WM_SORT_REPLY = 2529;       // a ranking: its records as the payload, lParam the sequence
constexpr UINT WM_SERVER_TEXT = 2533;      // the client's notice text is new
constexpr UINT WM_NEWS_NOTICE = 2547;      // a new news item: its 92-byte entry as the payload
constexpr UINT WM_REPLY_NOTIFY = 2624;     // wParam: reply code << 16 | progress or sub-code
constexpr UINT WM_CONNECT_STEP1 = 2728;    // connecting to the first server
constexpr UINT WM_CONNECT_STEP2 = 2729;    // connecting to the data server
constexpr UINT WM_VERSION_CHECKED = 2730;

inline WPARAM ReplyWParam(uint8_t code, uint16_t low) { return WPARAM(uint32_t(code) << 16 | low); }

// The reply handler of the request/reply client: every complete (expanded) frame body, by its
// message code, goes into the cache files, the market store, the news index or the message files;
// the main window hears of it (2624, 2533, 2529); after the last frame of a reply the request
// is completed in the queue. Body layouts: docs/protocol.md, "Requests and replies".
class TReplyHandler {
public:
    static constexpr size_t kNoticeSize = 256;
    static constexpr uint8_t kMinTextLength = 20;
    static constexpr size_t kMaxSortBytes = 4u << 20;  // a ranking larger than this is dropped
    // The most bytes a file reply of this code may write (docs/protocol.md); larger ones are dropped
    // and the old file kept.
    static size_t MaxFileBytes(uint8_t replyCode);
    static constexpr size_t kMaxPopupBytes = 64u << 10;  // RTMSG.TXT text carried with 2624 (204)  // code 2: a length byte below it carries no text

    explicit TReplyHandler(TRequestQueue* queue) : m_queue(queue) {}

    void SetNotifyWindow(HWND window) { m_notify = window; }
    HWND NotifyWindow() const { return m_notify; }
    // The user folder (ending in '/'); empty: market::UserFolder().
    void SetUserPath(const std::string& path) { m_userPath = path; }
    // The folder of SYSMSG.TXT and RTMSG.TXT (ending in '/'); empty: the current directory.
    void SetProgramPath(const std::string& path) { m_programPath = path; }
    void SetNewsIndex(TNewsIndex* index) { m_news = index; }

    // 0, or -1 for an unknown code (the connection is dropped).
    int HandleReply(const wire::FrameHeader& header, const uint8_t* body, size_t length);
    // The connection closed: a reply file in progress is abandoned.
    void Reset();

    // The last server text (UTF-8, NUL-terminated, at most kNoticeSize - 1 bytes).
    const char* NoticeText() const { return m_notice; }
    // News entries the last news-list reply added.
    int NewsAdded() const { return m_newsAdded; }
    // Password changes the server confirmed (reply 30) on this client.
    uint32_t PasswordChanges() const { return m_passwordChanges; }

private:
    std::string UserPath() const;
    void Post(uint8_t code, uint16_t low, LPARAM lParam, bool send = false) const;
    uint16_t Progress(const wire::FrameHeader& h) const;
    void Finish(const wire::FrameHeader& h, const REPLYID& id);

    int OnServerText(const wire::FrameHeader& h, const uint8_t* body, size_t length);
    int OnNameTable(const wire::FrameHeader& h, const uint8_t* body, size_t length);
    int OnQuotes(const wire::FrameHeader& h, const uint8_t* body, size_t length);
    int OnInstrumentFile(const wire::FrameHeader& h, const uint8_t* body, size_t length);
    int OnBars(const wire::FrameHeader& h, const uint8_t* body, size_t length);
    int OnNews(const wire::FrameHeader& h, const uint8_t* body, size_t length);
    int OnNotes(const wire::FrameHeader& h, const uint8_t* body, size_t length);
    int OnWeights(const wire::FrameHeader& h, const uint8_t* body, size_t length);
    int OnTrendDay(const wire::FrameHeader& h, const uint8_t* body, size_t length);
    int OnPlainFile(const wire::FrameHeader& h, const uint8_t* body, size_t length);
    int OnSort(const wire::FrameHeader& h, const uint8_t* body, size_t length);

    // A reply written through m_file: frame 0 begins it, the frames must follow in order, the last
    // one commits it. False when this frame is not written (out of order, no file).
    bool WriteFrame(const wire::FrameHeader& h, const std::string& path, const REPLYID& id, const uint8_t* data,
                    size_t length);
    bool SameReply(const wire::FrameHeader& h, const REPLYID& id) const;

    TRequestQueue* m_queue;
    HWND m_notify = 0;
    TNewsIndex* m_news = nullptr;
    std::string m_userPath;
    std::string m_programPath;
    char m_notice[kNoticeSize] = {};
    int m_newsAdded = 0;
    int m_nameCount = 0;
    uint32_t m_passwordChanges = 0;
    std::vector<uint8_t> m_sortBytes;  // the ranking being received
    uint16_t m_sortNext = 0;
    bool m_sortOk = false;

    TReplyFile m_file;
    uint8_t m_fileCode = 0;
    REPLYID m_fileId;
    uint16_t m_fileNext = 0;
    size_t m_fileBytes = 0;
    bool m_fileOk = false;
};

namespace reply {
// An instrument reply's identity: market u8, code char[8] at the body's start. False when short.
bool ReadInstrumentId(const uint8_t* body, size_t length, REPLYID& id);
// Appends the 32-byte name records of a code-6 body (market byte first) to the store's table,
// cutting trailing blanks of code and name, up to its capacity; count is the table's fill.
void AppendNameRecords(TMarketData* store, const uint8_t* body, size_t length, int& count);
// Writes the store's table (count records) to nametbl.<ext>, atomically.
bool WriteNameTable(TMarketData* store, int count);
}  // namespace reply
