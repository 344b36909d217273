// The main window's window procedure: which calls each message makes, in which order.
#include "shell/frame_router.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/messages.h"
#include "platform/test_app.h"
#include "views/view_attr.h"

namespace {

// Text form of an instrument for the call log, such as "1:300" for market 1, index 300. The cls
// field is left out, so a wrong class would not show in the log.
std::string Key(STKPTR s) { return std::to_string(s.market) + ":" + std::to_string(s.index); }

// Records every call as one line.
class RecordingRoutes final : public IFrameRoutes {
public:
    // One line per call in the order made; the tests compare the whole list, so an extra, missing
    // or misplaced call fails them.
    std::vector<std::string> calls;
    // The answer AskReconnect gives. False stands for No, which is what the table-driven cases
    // get.
    bool reconnect = false;
    // Kept apart from calls because the notification's data is a bare pointer: one entry per
    // NotifyAllViews call, 0 when the pointer is null.
    std::vector<uint32_t> notifiedValues;

    // Not logged, so a size query leaves calls untouched. The edges give a work area of 1600 by
    // 1000 that does not start at the origin, which shows up any mix-up between an edge and a
    // size.
    RECT WorkArea() override { return RECT{10, 20, 1610, 1020}; }
    void ShowViewRecord(const VIEW_ATTR_12& r) override { calls.push_back("ShowViewRecord " + std::to_string(r.kind)); }
    void SetServerClock(uint32_t m) override { calls.push_back("SetServerClock " + std::to_string(m)); }
    void ResetAlarmTriggers() override { calls.push_back("ResetAlarmTriggers"); }
    void NotifyAllViews(int code, STKPTR s, int param, const void* data) override
    {
        calls.push_back("NotifyAllViews " + std::to_string(code) + " " + Key(s) + " " + std::to_string(param));
        // Reads the first 32-bit word behind data at once and stores the value, not the pointer.
        // The tests expect it to be the update's words[8].
        notifiedValues.push_back(data ? *static_cast<const uint32_t*>(data) : 0);
    }
    void CheckStopOrders(const QuoteUpdate& u) override { calls.push_back("CheckStopOrders " + Key(u.stock)); }
    void RefreshOrderPrice(const QuoteUpdate& u) override { calls.push_back("RefreshOrderPrice " + Key(u.stock)); }
    void CheckAlarms(const QuoteUpdate& u) override { calls.push_back("CheckAlarms " + Key(u.stock)); }
    void AgentsTakeUpdate(const QuoteUpdate& u) override { calls.push_back("AgentsTakeUpdate " + Key(u.stock)); }
    void UpdateIndexSnapshot(const QuoteUpdate& u) override { calls.push_back("UpdateIndexSnapshot " + Key(u.stock)); }
    void UpdateStripCell(const QuoteUpdate& u) override { calls.push_back("UpdateStripCell " + Key(u.stock)); }
    // Stands in for the real queue: the router calls this route, which calls back into the router
    // once per waiting record. The list is cleared only after the loop, and nothing in the chain
    // may append to it meanwhile, since that would invalidate the iteration.
    void DrainQuoteBatch(TFrameRouter& router) override
    {
        calls.push_back("DrainQuoteBatch");
        for (const QuoteUpdate& u : waiting)
            router.RunQuoteChain(u);
        waiting.clear();
    }
    // Filled by a test before it sends the batch message; the front element is the oldest quote.
    std::vector<QuoteUpdate> waiting;
    void RebuildPushList() override { calls.push_back("RebuildPushList"); }
    void ForwardToKLinePanes(UINT msg, WPARAM w, LPARAM l) override
    {
        calls.push_back("ForwardToKLinePanes " + std::to_string(msg) + " " + std::to_string(w) + " " + std::to_string(l));
    }
    void ReloadTheme() override { calls.push_back("ReloadTheme"); }
    void ApplyZoomLevel() override { calls.push_back("ApplyZoomLevel"); }
    void RecolourKLinePanes() override { calls.push_back("RecolourKLinePanes"); }
    void TradingButtonClick() override { calls.push_back("TradingButtonClick"); }
    void SendNextRequest() override { calls.push_back("SendNextRequest"); }
    void ShowOfflineHint() override { calls.push_back("ShowOfflineHint"); }
    bool AskReconnect() override
    {
        calls.push_back("AskReconnect");
        return reconnect;
    }
    void Connect() override { calls.push_back("Connect"); }
    void ClientClosed(int which) override { calls.push_back("ClientClosed " + std::to_string(which)); }
    void ShowTriggeredAlarms() override { calls.push_back("ShowTriggeredAlarms"); }
    void MessengerToFront() override { calls.push_back("MessengerToFront"); }
    void ShowServerText() override { calls.push_back("ShowServerText"); }
    void ShowNewsNotice(uint32_t id, uint32_t stamp, std::string_view text) override
    {
        // The text is copied into the log line because a string_view does not own its characters
        // and the log outlives the payload.
        calls.push_back("ShowNewsNotice " + std::to_string(id) + " " + std::to_string(stamp) + " " + std::string(text));
    }
    void NotifyLinkedCharts(LPARAM sender) override { calls.push_back("NotifyLinkedCharts " + std::to_string(sender)); }
    void TradeReply(WPARAM kind, LPARAM block) override
    {
        calls.push_back("TradeReply " + std::to_string(kind) + " " + std::to_string(block));
    }
    void FocusLeft(LPARAM control) override { calls.push_back("FocusLeft " + std::to_string(control)); }
    void StripReply(uint16_t id) override { calls.push_back("StripReply " + std::to_string(id)); }
    void RefreshKLinePanes() override { calls.push_back("RefreshKLinePanes"); }
    void MarketTablesLoaded() override { calls.push_back("MarketTablesLoaded"); }
    void NotifyInstrument(int code, STKPTR s, uint16_t id) override
    {
        calls.push_back("NotifyInstrument " + std::to_string(code) + " " + Key(s) + " " + std::to_string(id));
    }
    void AgentsTakeReply(int code, STKPTR s, uint16_t id) override
    {
        calls.push_back("AgentsTakeReply " + std::to_string(code) + " " + Key(s) + " " + std::to_string(id));
    }
    void ReloadNewsPanes() override { calls.push_back("ReloadNewsPanes"); }
    void ReloadNotesPanes() override { calls.push_back("ReloadNotesPanes"); }
    void ReloadF10Panes(STKPTR s) override { calls.push_back("ReloadF10Panes " + Key(s)); }
    void ReloadInfoLinks(int code) override { calls.push_back("ReloadInfoLinks " + std::to_string(code)); }
    void RepaintChartPanes(STKPTR s) override { calls.push_back("RepaintChartPanes " + Key(s)); }
    void VersionNotice() override { calls.push_back("VersionNotice"); }
    void PopupMessage(std::string_view text) override { calls.push_back("PopupMessage " + std::string(text)); }
};

using Calls = std::vector<std::string>;

// Builds the payload of a single quote update: a zeroed record with only the instrument and
// words[8] set, copied out byte for byte. The vector's size is exactly that of the record, which
// the router insists on.
std::vector<uint8_t> UpdateBytes(uint8_t market, uint16_t index, uint32_t value)
{
    frame::QuoteUpdate u {};
    u.stock.market = market;
    u.stock.cls = 0;
    u.stock.index = index;
    u.words[8] = value;
    std::vector<uint8_t> bytes(sizeof u);
    std::memcpy(bytes.data(), &u, sizeof u);
    return bytes;
}

// Packs a reply's wParam with the code in the high word and the id in the low word: Reply(9, 17)
// is 9 * 65536 + 17 = 589841. Widening to uint32_t before the shift keeps codes from 0x8000 up out
// of the sign bit of int.
WPARAM Reply(uint16_t code, uint16_t id) { return WPARAM(uint32_t(code) << 16 | id); }
// Packs an instrument into lParam with the market in the low byte and the index in bits 16 to 31,
// leaving bits 8 to 15 zero. Packed(1, 42) is 42 * 65536 + 1 = 2752513, which the log shows as
// "1:42".
LPARAM Packed(uint8_t market, uint16_t index) { return LPARAM(uint32_t(market) | uint32_t(index) << 16); }

// One message and its expected outcome. handled and calls are independent: a message may be
// answered without any route being called, but an unanswered one in these tables calls none.
struct Case {
    const char* name;
    UINT msg;
    WPARAM w;
    LPARAM l;
    bool handled;
    Calls calls;
};

// Each message through a fresh router: answered or not, and the routes it called.
void ExpectRoutes(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        // Routes and router are new for every row, so neither the log nor the router's restored
        // flag carries over from an earlier message.
        RecordingRoutes routes;
        TFrameRouter router(routes);
        // No row carries a payload; messages that need one have their own tests. An empty result
        // means the router did not answer the message, and only that is checked here, not the
        // value returned.
        const auto result = router.Dispatch(c.msg, c.w, c.l, nullptr);
        EXPECT_EQ(result.has_value(), c.handled) << c.name;
        EXPECT_EQ(routes.calls, c.calls) << c.name;
    }
}

}  // namespace

TEST(FrameRouter, EachMessageMakesItsCalls)
{
    // For 2527, wParam 1 means the connection broke and lParam is not used to pick a client, while
    // with wParam 0 lParam 0 or 1 names the client that closed. Any other lParam is answered but
    // calls nothing. For 2627 only the low word reaches the route, so the 9 in the high word is
    // dropped.
    const std::vector<Case> cases = {
        {"2125 to the K-line panes", 2125, 7, 9, true, {"ForwardToKLinePanes 2125 7 9"}},
        {"2126 to the K-line panes", 2126, 1, 2, true, {"ForwardToKLinePanes 2126 1 2"}},
        {"2128 mode 0", 2128, 0, 0, true, {"ReloadTheme"}},
        {"2128 mode 1", 2128, 0, 1, true, {"ReloadTheme"}},
        {"2128 mode 3", 2128, 0, 3, true, {"ApplyZoomLevel"}},
        {"2128 other mode", 2128, 0, 2, true, {"RecolourKLinePanes"}},
        {"2129", 2129, 0, 0, true, {"TradingButtonClick"}},
        {"2526", 2526, 0, 0, true, {"SendNextRequest"}},
        {"2527 request client closed", 2527, 0, 0, true, {"ClientClosed 0"}},
        {"2527 push client closed", 2527, 0, 1, true, {"ClientClosed 1"}},
        {"2527 other lParam", 2527, 0, 5, true, {}},
        {"2527 broken, No", 2527, 1, 0, true, {"ShowOfflineHint", "AskReconnect"}},
        {"2530", 2530, 0, 0, true, {"ShowTriggeredAlarms"}},
        {"2531", 2531, 0, 0, true, {"MessengerToFront"}},
        {"2533", 2533, 0, 0, true, {"ShowServerText"}},
        {"2550", 2550, 0, 1234, true, {"NotifyLinkedCharts 1234"}},
        {"2564 is not answered", 2564, 0, 77, false, {}},
        {"2566", 2566, 3, 4096, true, {"TradeReply 3 4096"}},
        {"2567", 2567, 0, 55, true, {"FocusLeft 55"}},
        {"2626", 2626, 0, 0, true, {"RebuildPushList"}},
        {"2627 low word", 2627, Reply(9, 17), 0, true, {"StripReply 17"}},
        {"2628", 2628, 0, 0, true, {"RefreshKLinePanes"}},
        {"2026 unknown wParam", 2026, 3, 0, false, {}},
        {"an unlisted message", 2700, 0, 0, false, {}},
        {"274 other command", 274, 61536, 0, false, {}},
    };
    ExpectRoutes(cases);
}

TEST(FrameRouter, ReplyCodesReachTheirReceivers)
{
    // The code passed on is not always the code received: 9 arrives at the instrument as 17, and
    // 40 and 41 both arrive as 14 with id 0 or 1, followed by a reload under their own code. Code
    // 6 acts on lParam 1 only. Code 204 without a payload is answered but shows nothing. Index
    // 65534 checks that the high word is read as unsigned.
    const std::vector<Case> cases = {
        {"6 with the tables loaded", 2624, Reply(6, 0), 1, true, {"MarketTablesLoaded"}},
        {"6 otherwise", 2624, Reply(6, 0), 0, true, {}},
        {"9", 2624, Reply(9, 3), Packed(1, 42), true, {"NotifyInstrument 17 1:42 3"}},
        {"18", 2624, Reply(18, 4), Packed(0, 7), true, {"NotifyInstrument 18 0:7 4"}},
        {"31", 2624, Reply(31, 0), Packed(3, 0), true, {"NotifyInstrument 31 3:0 0"}},
        {"33", 2624, Reply(33, 1), Packed(2, 300), true, {"NotifyInstrument 33 2:300 1"}},
        {"10", 2624, Reply(10, 5), Packed(1, 2), true, {"AgentsTakeReply 10 1:2 5"}},
        {"11", 2624, Reply(11, 6), Packed(1, 2), true, {"AgentsTakeReply 11 1:2 6"}},
        {"12", 2624, Reply(12, 7), Packed(1, 2), true, {"AgentsTakeReply 12 1:2 7"}},
        {"20", 2624, Reply(20, 8), Packed(1, 2), true, {"AgentsTakeReply 20 1:2 8"}},
        {"15", 2624, Reply(15, 0), 0, true, {"ReloadNewsPanes"}},
        {"16", 2624, Reply(16, 0), 0, true, {"ReloadNotesPanes"}},
        {"21", 2624, Reply(21, 0), Packed(0, 9), true, {"ReloadF10Panes 0:9"}},
        {"40", 2624, Reply(40, 0), Packed(1, 42), true, {"NotifyInstrument 14 1:42 0", "ReloadInfoLinks 40"}},
        {"41", 2624, Reply(41, 0), Packed(1, 42), true, {"NotifyInstrument 14 1:42 1", "ReloadInfoLinks 41"}},
        {"102", 2624, Reply(102, 0), Packed(4, 65534), true, {"RepaintChartPanes 4:65534"}},
        {"203", 2624, Reply(203, 0), 0, true, {"VersionNotice"}},
        {"204 without its text", 2624, Reply(204, 0), 1, true, {}},
        {"an unknown code", 2624, Reply(77, 0), 0, false, {}},
    };
    ExpectRoutes(cases);
}

TEST(FrameRouter, QuoteUpdateRunsTheChainInOrder)
{
    RecordingRoutes routes;
    TFrameRouter router(routes);
    const auto bytes = UpdateBytes(1, 300, 0x81);
    // 65541 is 65536 + 5, so the high word is 1 and the low word 5. The comparison with LRESULT(0)
    // holds only if the message was answered and the answer is 0.
    EXPECT_EQ(router.Dispatch(2026, 65541, 0, &bytes), LRESULT(0));
    // The order is part of the contract: the views are told first and the strip cell is updated
    // last, with the stop orders, order price, alarms, agents and index snapshot in between.
    const Calls expected = {"NotifyAllViews 0 1:300 0", "CheckStopOrders 1:300",    "RefreshOrderPrice 1:300",
                            "CheckAlarms 1:300",        "AgentsTakeUpdate 1:300",   "UpdateIndexSnapshot 1:300",
                            "UpdateStripCell 1:300"};
    EXPECT_EQ(routes.calls, expected);
    EXPECT_EQ(routes.notifiedValues, std::vector<uint32_t>{0x81});
}

// 2026 (1, 6): the waiting records run the same chain, one whole chain per quote, oldest first.
TEST(FrameRouter, QuoteBatchRunsTheChainForEveryWaitingQuote)
{
    RecordingRoutes routes;
    TFrameRouter router(routes);
    for (uint16_t i = 1; i <= 2; ++i) {
        QuoteUpdate u {};
        u.stock.market = 0;
        u.stock.cls = 0;
        u.stock.index = i;
        u.words[8] = i;
        routes.waiting.push_back(u);
    }
    EXPECT_EQ(router.Dispatch(2026, 65542, 0, nullptr), LRESULT(0));
    // One drain call plus seven chain calls for each of two quotes: 1 + 2 * 7 = 15. The first
    // chain fills entries 1 to 7 and the second 8 to 14, so an interleaved run would fail at entry
    // 7 or 8. The size check is fatal because the entries are indexed below.
    ASSERT_EQ(routes.calls.size(), 15u);
    EXPECT_EQ(routes.calls[0], "DrainQuoteBatch");
    EXPECT_EQ(routes.calls[1], "NotifyAllViews 0 0:1 0");
    EXPECT_EQ(routes.calls[7], "UpdateStripCell 0:1");
    EXPECT_EQ(routes.calls[8], "NotifyAllViews 0 0:2 0");
    EXPECT_EQ(routes.calls[14], "UpdateStripCell 0:2");
    EXPECT_EQ(routes.notifiedValues, (std::vector<uint32_t>{1, 2}));
}

TEST(FrameRouter, QuoteUpdateNeedsItsRecordByValue)
{
    // A length one byte either side of 48 is refused, so the payload has to match the record
    // exactly rather than merely be long enough.
    const auto shortBytes = std::vector<uint8_t>(47, 0);
    const auto longBytes = std::vector<uint8_t>(49, 0);
    struct PayloadCase {
        const char* name;
        const std::vector<uint8_t>* payload;
        LPARAM l;
    };
    const std::vector<PayloadCase> cases = {
        {"no payload, a pointer in lParam", nullptr, 0x1000},
        {"47 bytes", &shortBytes, 0},
        {"49 bytes", &longBytes, 0},
    };
    for (const PayloadCase& c : cases) {
        RecordingRoutes routes;
        TFrameRouter router(routes);
        EXPECT_EQ(router.Dispatch(2026, 65541, c.l, c.payload), LRESULT(0)) << c.name;
        EXPECT_TRUE(routes.calls.empty()) << c.name;
    }
}

// Each posted update carries its own record: 3000 posts (more than the old ring of 2048) reach the
// handler each with its own instrument, in order.
TEST(FrameRouter, PostedUpdatesNeverShareARecord)
{
    TestAppEnvironment::Get();
    // routes comes before router because members are built in declaration order and the router is
    // bound to the routes object.
    struct Target final : IMessageTarget {
        RecordingRoutes routes;
        TFrameRouter router {routes};
        LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override
        {
            // The payload belongs to the message being handled, so it is fetched inside the
            // handler. value_or(0) turns an unanswered message into the plain 0 a window procedure
            // has to return.
            return router.Dispatch(msg, w, l, CurrentMessagePayload()).value_or(0);
        }
    } target;
    const HWND hwnd = RegisterMessageTarget(&target);
    constexpr int kPosts = 3000;
    // The loop number is stored in the record's value, so a record overwritten by a later post
    // would show the wrong number. The market repeats every 40 posts, while the index stays unique
    // because 3000 fits in 16 bits.
    for (int i = 0; i < kPosts; ++i)
        ASSERT_TRUE(PostMessage(hwnd, 2026, 65541, 0, UpdateBytes(uint8_t(i % 40), uint16_t(i), uint32_t(i))));
    // Nothing is handled until the queue is pumped, so all 3000 records wait at the same time
    // before the first is read.
    ASSERT_TRUE(PumpUntil([&] { return target.routes.notifiedValues.size() == size_t(kPosts); }));
    // target lives on this stack frame, so its window handle is released before the function ends.
    UnregisterMessageTarget(hwnd);
    for (int i = 0; i < kPosts; ++i)
        ASSERT_EQ(target.routes.notifiedValues[size_t(i)], uint32_t(i)) << i;
    // Each update logs seven calls, so entry 7 * 2999 = 20993 opens the last chain. Its market is
    // 2999 % 40 = 39.
    EXPECT_EQ(target.routes.calls[7 * 2999], "NotifyAllViews 0 39:2999 0");
}

TEST(FrameRouter, LostConnectionAsksBeforeReconnecting)
{
    RecordingRoutes routes;
    // The counterpart of the "2527 broken, No" row: only a Yes adds Connect, and it comes after
    // the hint and the question.
    routes.reconnect = true;
    TFrameRouter router(routes);
    router.Dispatch(2527, 1, 0, nullptr);
    EXPECT_EQ(routes.calls, (Calls {"ShowOfflineHint", "AskReconnect", "Connect"}));
}

TEST(FrameRouter, ViewRecordByValueOrBySend)
{
    RecordingRoutes routes;
    TFrameRouter router(routes);
    VIEW_ATTR_12 record;
    record.kind = kViewTrend;
    std::vector<uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), static_cast<const void*>(&record), sizeof record);
    router.Dispatch(2026, 0, 0, &bytes);
    // Without a payload lParam is taken as a pointer to the record. That works for a direct call
    // like this one, where the record outlives the call.
    router.Dispatch(2026, 0, reinterpret_cast<LPARAM>(&record), nullptr);
    // A payload of the wrong size is dropped, and so is a message with neither payload nor
    // pointer. Of the four dispatches only the first two reach ShowViewRecord.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 100);
    router.Dispatch(2026, 0, 0, &cut);
    router.Dispatch(2026, 0, 0, nullptr);
    EXPECT_EQ(routes.calls, (Calls {"ShowViewRecord 4097", "ShowViewRecord 4097"}));
}

TEST(FrameRouter, NewsNoticeAndPopupTextAreBounded)
{
    RecordingRoutes routes;
    TFrameRouter router(routes);
    // The notice begins with 12 bytes: the id in bytes 0 to 3 and the stamp in bytes 4 to 7, low
    // byte first, so 0x21 is logged as 33. The text starts at byte 12.
    std::vector<uint8_t> notice(12, 0);
    notice[0] = 6;
    notice[4] = 0x21;
    for (char c : std::string("ABC"))
        notice.push_back(uint8_t(c));
    router.Dispatch(2547, 0, 0, &notice);  // no NUL: the text ends with the record
    notice.push_back(0);
    notice.push_back('Z');
    router.Dispatch(2547, 0, 0, &notice);  // the text ends at its NUL
    // One byte short of the 12-byte head, so no notice is shown.
    const std::vector<uint8_t> tooShort(11, 0);
    router.Dispatch(2547, 0, 0, &tooShort);
    // The popup has no head and no NUL, so its text is bounded by the payload's length alone.
    const std::vector<uint8_t> popup = {'h', 'i'};
    router.Dispatch(2624, Reply(204, 0), 0, &popup);
    EXPECT_EQ(routes.calls, (Calls {"ShowNewsNotice 6 33 ABC", "ShowNewsNotice 6 33 ABC", "PopupMessage hi"}));

    // A notice longer than 512 bytes is cut on a character boundary: 255 ASCII bytes, then double-byte
    // characters, so byte 512 would fall inside one.
    std::vector<uint8_t> longNotice(12, 0);
    longNotice.insert(longNotice.end(), 255, 'a');
    for (int i = 0; i < 200; ++i) {
        longNotice.push_back(0xB0);
        longNotice.push_back(0xA1);
    }
    // The same routes object is used again, so the three earlier lines are removed before the
    // count is checked.
    routes.calls.clear();
    router.Dispatch(2547, 0, 0, &longNotice);
    ASSERT_EQ(routes.calls.size(), 1u);
    const std::string prefix = "ShowNewsNotice 0 0 ";
    // 255 single bytes and 128 double-byte characters make 255 + 256 = 511 bytes. The next
    // character would need bytes 512 and 513, so it is left out whole.
    EXPECT_EQ(routes.calls[0].size() - prefix.size(), 511u);
}

TEST(FrameRouter, MinMaxInfoFollowsTheWorkAreaAndTheRestoredFlag)
{
    RecordingRoutes routes;
    TFrameRouter router(routes);
    MINMAXINFO info {};
    EXPECT_EQ(router.Dispatch(36, 0, reinterpret_cast<LPARAM>(&info), nullptr), LRESULT(0));
    EXPECT_EQ(info.ptMaxPosition.x, 10);
    EXPECT_EQ(info.ptMaxPosition.y, 20);
    // The maximum size is the width and height of the work area, 1610 - 10 and 1020 - 20, not its
    // right and bottom edges.
    EXPECT_EQ(info.ptMaxSize.x, 1600);
    EXPECT_EQ(info.ptMaxSize.y, 1000);
    EXPECT_EQ(info.ptMinTrackSize.x, 640);
    EXPECT_EQ(info.ptMinTrackSize.y, 480);
    // This command is noted but reported as unanswered. From then on the minimum size drops from
    // 640 by 480 to 250 by 275, so the same size query gives different results before and after
    // it.
    EXPECT_FALSE(router.Dispatch(274, 61728, 0, nullptr).has_value());  // the inherited handling runs too
    EXPECT_TRUE(router.RestoredOnce());
    router.Dispatch(36, 0, reinterpret_cast<LPARAM>(&info), nullptr);
    EXPECT_EQ(info.ptMinTrackSize.x, 250);
    EXPECT_EQ(info.ptMinTrackSize.y, 275);
    // A null lParam leaves no structure to fill, so the message is not answered.
    EXPECT_FALSE(router.Dispatch(36, 0, 0, nullptr).has_value());
}

TEST(FrameRouter, NewsNoticeFilter)
{
    struct FilterCase {
        uint32_t filter, id;
        bool reaches;
    };
    // Filter 0 lets ids 0 and 6 through, and filter 3 lets both 6 and 7 through. Equal numbers are
    // no match in themselves: filter 6 stops id 6.
    const std::vector<FilterCase> cases = {
        {0, 6, true}, {3, 6, true}, {3, 7, true}, {6, 6, false}, {2, 6, false}, {0, 0, true}, {1, 0, false},
    };
    for (const FilterCase& c : cases)
        EXPECT_EQ(frame::NoticeReachesFilter(c.filter, c.id), c.reaches) << c.filter << " " << c.id;
}
