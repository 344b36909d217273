#pragma once

#include "platform/win_types.h"

// The numbered messages of the main window's window procedure.
namespace frame {

constexpr UINT kMsgGetMinMaxInfo = 36;     // WM_GETMINMAXINFO
constexpr UINT kMsgSysCommand = 274;       // WM_SYSCOMMAND
constexpr WPARAM kScRestore = 61728;       // SC_RESTORE
constexpr UINT kMsgShowOrQuote = 2026;     // view record, server clock or quote update
constexpr UINT kMsgKLineCommandA = 2125;   // passed on to every K-line pane
constexpr UINT kMsgKLineCommandB = 2126;
constexpr UINT kMsgOptionsChanged = 2128;  // lParam: mode
constexpr UINT kMsgTradingButton = 2129;
constexpr UINT kMsgSendNextRequest = 2526;
constexpr UINT kMsgClientClosed = 2527;
constexpr UINT kMsgShowAlarms = 2530;
constexpr UINT kMsgMessengerFront = 2531;
constexpr UINT kMsgServerText = 2533;
constexpr UINT kMsgNewsNotice = 2547;
constexpr UINT kMsgLinkedCharts = 2550;
constexpr UINT kMsgMessengerLogin = 2564;  // not answered: see TFrameRouter
constexpr UINT kMsgTradeReply = 2566;
constexpr UINT kMsgFocusLeft = 2567;
constexpr UINT kMsgReply = 2624;           // wParam: reply code << 16 | request id
// Notices of replies to the views (Notify kind).
constexpr int kNoticeInfoMineIndex = 14;
constexpr int kNoticeQuoteArrived = 17;
constexpr UINT kMsgRebuildPushList = 2626;
constexpr UINT kMsgStripReply = 2627;
constexpr UINT kMsgRefreshCharts = 2628;

// wParam of 2026.
constexpr WPARAM kShowViewRecord = 0;      // (0, 0): lParam / payload a VIEW_ATTR_12
constexpr WPARAM kServerClock = 2;         // (0, 2): lParam the server clock in minutes
constexpr WPARAM kQuoteUpdate = 65541;     // (1, 5): payload the 48-byte update record
constexpr WPARAM kQuoteBatch = 65542;      // (1, 6): update records wait in the push client's queue

// Modes of 2128.
constexpr LPARAM kOptionsTheme = 0;
constexpr LPARAM kOptionsColours = 1;
constexpr LPARAM kOptionsKLineMode = 2;
constexpr LPARAM kOptionsZoomLevel = 3;
constexpr LPARAM kOptionsAntiAlias = 4;

// Window sizes of 36.
constexpr int kMinTrackWidth = 640;
constexpr int kMinTrackHeight = 480;
constexpr int kRestoredMinWidth = 250;
constexpr int kRestoredMinHeight = 275;

constexpr uint16_t HighWord(WPARAM w) { return uint16_t(uint32_t(w) >> 16); }
constexpr uint16_t LowWord(WPARAM w) { return uint16_t(uint32_t(w) & 0xFFFF); }

}  // namespace frame

// WM_GETMINMAXINFO's record.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};
