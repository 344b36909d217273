#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "broker_book.h"
#include "platform/messages.h"
#include "platform/socket.h"
#include "quote_accounts.h"

class QObject;
class QSocketNotifier;
class QuoteLive;

struct BrokerServerOptions {
    std::string bindAddress = "127.0.0.1";
    uint16_t port = 0;             // 0: the system picks one
    std::string folder;            // broker-accounts.txt, broker-funds.txt, broker-state.txt
    bool alwaysOpen = false;       // orders are taken outside the sessions too
    enum Fault { kNone, kDrop, kDelay, kRejectAll, kGarbage } fault = kNone;
    int faultCount = 1;            // times drop, delay and garbage fire on an order (0: every time)
    int faultDelayMs = 1500;
};

// The simulated broker front of vemo-quote-server: accounts (PBKDF2, as the quote accounts), a
// trading day with its settlement to confirm, contracts of the simulated futures market, the books
// (BrokerBook) matched against the live prices every kMatchMs, bank transfers, password changes.
// Frames as broker_wire.h; the books are saved atomically at most every kSaveMs and on Stop. The
// text is made on the event loop; the file is written (and synced) on a thread of its own, so no
// request waits for the disk.
// A session's socket is read and written straight from its notifiers (no posted event per read):
// a request is answered in the event-loop pass that sees it.
class BrokerServer final : public IMessageTarget {
public:
    static constexpr UINT kSocketMessage = 0x0400 + 884;
    static constexpr UINT_PTR kMatchTimer = 1;
    static constexpr int kMatchMs = 50;
    static constexpr int kSaveMs = 200;
    static constexpr size_t kMaxPendingOutput = 16u << 20;

    BrokerServer(BrokerServerOptions options, QuoteLive& live);
    ~BrokerServer() override;
    BrokerServer(const BrokerServer&) = delete;
    BrokerServer& operator=(const BrokerServer&) = delete;

    static bool ParseFault(std::string_view name, BrokerServerOptions::Fault& fault);
    // --add-broker-account: trading and funds password both set to password.
    static bool AddAccount(const std::string& folder, const std::string& name, const std::string& password,
                           std::string& error);

    bool Start(std::string& error);
    void Stop();
    uint16_t Port() const { return m_port; }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    struct Session {
        SOCKET socket = INVALID_SOCKET;
        QSocketNotifier* read = nullptr;   // children of m_notifiers
        QSocketNotifier* write = nullptr;  // enabled while output waits for room
        std::string account;  // empty until logged in
        std::vector<uint8_t> input;
        std::string output;
        std::string delayed;
        uint32_t delayedDue = 0;
        bool closeAfterFlush = false;
    };

    std::string TradeDate() const;
    std::vector<BrokerContract> Contracts() const;
    bool QuoteOf(const std::string& code, BrokerQuote& quote) const;
    void OnAccept();
    void OnSessionEvent(SOCKET socket, bool writable);
    bool OnReadable(Session& s);
    bool Flush(Session& s);
    void Drop(SOCKET socket);
    bool HandleFrame(Session& s, uint16_t op, uint32_t id, std::string_view body);
    bool OnLogin(Session& s, const std::vector<std::string_view>& f);
    void Answer(Session& s, uint16_t code, bool error, std::string_view block);
    void AnswerText(Session& s, uint16_t code, bool error, const std::string& utf8);
    void Deliver(const std::vector<BrokerReply>& replies);
    bool FaultFires();
    void OnTick();
    void Save();
    void SaveInBackground();
    void EndBackgroundSave();
    std::string File(const char* name) const { return m_options.folder + "/" + name; }

    BrokerServerOptions m_options;
    QuoteLive& m_live;
    QuoteAccounts m_accounts;
    QuoteAccounts m_funds;
    std::unique_ptr<BrokerBook> m_book;
    HWND m_hwnd = 0;
    SOCKET m_listener = INVALID_SOCKET;
    uint16_t m_port = 0;
    std::map<SOCKET, Session> m_sessions;
    std::unique_ptr<QObject> m_notifiers;  // owns the sessions' notifiers (dropped ones go later)
    uint32_t m_lastSave = 0;
    std::thread m_saver;                      // the write of the last text handed off
    std::atomic<bool> m_saverDone {true};
    std::atomic<bool> m_saverFailed {false};
    int m_faultsLeft = 1;
};
