/*
 * Runs the simulated broker over TCP: it accepts connections, cuts their bytes into request
 * frames, applies these to one BrokerBook and sends the replies back. Data flows from OnReadable
 * through HandleFrame to the book, then through Answer or Deliver into a session's output buffer,
 * which Flush empties. A timer message drives OnTick, which matches orders, releases delayed
 * answers and saves a changed book on a background thread. That thread gets a finished text and
 * never touches the book or the sessions. Start must succeed before requests are served, and Stop
 * joins the saver before the final save.
 */
#include "broker_server.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QDate>
#include <QObject>
#include <QSocketNotifier>

#include "broker_store.h"
#include "broker_wire.h"
#include "platform/async_socket.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/tick.h"
#include "quote_live.h"
#include "trading/trader_api.h"

namespace {

// Log-in passwords and funds passwords live in two separate files of the same format; the third
// file holds the saved book.
constexpr const char* kAccountsFile = "broker-accounts.txt";
constexpr const char* kFundsFile = "broker-funds.txt";
constexpr const char* kStateFile = "broker-state.txt";

// The contract multiple is chosen by the first two characters of the code: "CU2501" gives 5,
// "RB2501" gives 10.
int MultipleOf(const std::string& code)
{
    const std::string root = code.substr(0, 2);
    if (root == "CU" || root == "AL" || root == "CF")
        return 5;
    return 10;
}

// A missing field reads as an empty string, so optional fields need no size check at the call.
std::string Arg(const std::vector<std::string_view>& f, size_t i) { return i < f.size() ? std::string(f[i]) : std::string(); }

// A missing or non-numeric field gives 0. The copy made by Arg supplies the terminating zero that
// strtod needs and a string_view lacks.
double ArgNumber(const std::vector<std::string_view>& f, size_t i) { return std::strtod(Arg(f, i).c_str(), nullptr); }

// The block starts zeroed, so bytes that PutText leaves alone are zero when the struct is sent as
// raw memory.
CVemoTransferBankField SimBank()
{
    CVemoTransferBankField bank {};
    broker_wire::PutText(bank.bankId, sizeof(bank.bankId), "1");
    broker_wire::PutText(bank.bankAccount, sizeof(bank.bankAccount), "6222000012345678");
    broker_wire::PutText(bank.bankName, sizeof(bank.bankName), Utf8ToGbk("模拟银行"));
    return bank;
}

}  // namespace

// m_notifiers is the parent object of the sessions' socket notifiers, so replacing it deletes
// those still alive.
BrokerServer::BrokerServer(BrokerServerOptions options, QuoteLive& live)
    : m_options(std::move(options)), m_live(live), m_notifiers(std::make_unique<QObject>()),
      m_faultsLeft(m_options.faultCount)
{
}

BrokerServer::~BrokerServer() { Stop(); }

// An unknown name returns false and leaves fault as it was.
bool BrokerServer::ParseFault(std::string_view name, BrokerServerOptions::Fault& fault)
{
    static const std::pair<const char*, BrokerServerOptions::Fault> kModes[] = {
        {"drop", BrokerServerOptions::kDrop}, {"delay", BrokerServerOptions::kDelay},
        {"reject-all", BrokerServerOptions::kRejectAll}, {"garbage", BrokerServerOptions::kGarbage}};
    for (const auto& [text, mode] : kModes)
        if (name == text) {
            fault = mode;
            return true;
        }
    return false;
}

// Sets the same password for log-in and for funds; a client can change each one separately later
// through the password request.
bool BrokerServer::AddAccount(const std::string& folder, const std::string& name, const std::string& password,
                              std::string& error)
{
    if (!CreateDirectoryPath(folder)) {
        error = "cannot make " + folder;
        return false;
    }
    for (const char* file : {kAccountsFile, kFundsFile}) {
        // The file is loaded before the change and written back after it, so the other accounts in
        // it are kept.
        QuoteAccounts accounts;
        const std::string path = folder + "/" + file;
        if (!accounts.Load(path)) {
            error = "cannot read " + path;
            return false;
        }
        if (!accounts.SetPassword(name, password)) {
            error = "a name of 1-15 bytes without blanks and a password of 1-11 bytes";
            return false;
        }
        if (!accounts.Save(path)) {
            error = "cannot write " + path;
            return false;
        }
    }
    return true;
}

// The trading day is the calendar day of the market clock, written as yyyymmdd.
std::string BrokerServer::TradeDate() const
{
    // Integer division rounds towards zero, so negative times are shifted first to round down: -1
    // ms gives (-1 - 86399999) / 86400000 = -1, the day before the epoch, where a plain division
    // would give day 0.
    const int64_t days = m_live.NowMs() >= 0 ? m_live.NowMs() / 86400000 : (m_live.NowMs() - 86399999) / 86400000;
    // 2440588 is the Julian day of 1970-01-01, so day 0 becomes 19700101.
    const QDate date = QDate::fromJulianDay(2440588 + days);
    char text[16];
    std::snprintf(text, sizeof(text), "%04d%02d%02d", date.year(), date.month(), date.day());
    return text;
}

// Reads the simulated futures market once, when Start builds the book; without that market the
// list is empty.
std::vector<BrokerContract> BrokerServer::Contracts() const
{
    std::vector<BrokerContract> contracts;
    // Tick and divisor are raised to at least 1, which avoids a division by zero and a zero price
    // step. A tick of 5 with divisor 10 gives 0.5.
    if (const sim::SimMarket* market = m_live.Market(sim::kSimFuturesMarket))
        for (const sim::SimInstrument& ins : market->instruments)
            contracts.push_back({ins.code, Utf8ToGbk(ins.nameUtf8), MultipleOf(ins.code),
                                 double(std::max<uint32_t>(1, ins.tick)) / std::max<uint32_t>(1, ins.divisor)});
    return contracts;
}

// The book calls this for its live prices. The integer prices of the feed are scaled by the
// instrument's divisor, so 71230 with divisor 10 becomes 7123.0. False means the code has no
// simulated instrument.
bool BrokerServer::QuoteOf(const std::string& code, BrokerQuote& quote) const
{
    const LiveInstrument* ins = m_live.FindCode(sim::kSimFuturesMarket, code);
    if (!ins || !ins->sim)
        return false;
    const double divisor = std::max<uint32_t>(1, ins->sim->divisor);
    // Before the first trade last is 0, and the reference price stands in for it.
    const uint32_t last = ins->real.last ? ins->real.last : ins->real.reference;
    quote.last = last / divisor;
    quote.reference = ins->real.reference / divisor;
    quote.tick = std::max<uint32_t>(1, ins->sim->tick) / divisor;
    // The serial lets the book tell a new quote, with fresh depth, from one it has already used
    // up.
    quote.serial = ins->serial;
    quote.open = m_options.alwaysOpen || m_live.InSession(*ins, QuoteClock::MinuteOfDay(m_live.NowMs()));
    return true;
}

// Brings the broker up in dependency order: password files, book, saved state, trading day,
// message target, listener, timer. False comes with the reason in error.
bool BrokerServer::Start(std::string& error)
{
    if (m_options.folder.empty()) {
        error = "the broker needs a folder (--broker-folder)";
        return false;
    }
    if (!CreateDirectoryPath(m_options.folder) || !m_accounts.Load(File(kAccountsFile)) || !m_funds.Load(File(kFundsFile))) {
        error = "cannot read the broker accounts in " + m_options.folder;
        return false;
    }
    // The clock is read from the live market at each call, so the times in the book follow
    // simulated time. Minute 545 and second 7 give "09:05:07"; the larger buffer is cut to those 8
    // characters.
    auto clock = [this] {
        const int64_t ms = m_live.NowMs();
        const int minute = QuoteClock::MinuteOfDay(ms);
        char text[40];
        std::snprintf(text, sizeof(text), "%02d:%02d:%02d", minute / 60, minute % 60, QuoteClock::SecondOfMinute(ms));
        return std::string(text, 8);
    };
    m_book = std::make_unique<BrokerBook>(
        Contracts(), [this](const std::string& code, BrokerQuote& q) { return QuoteOf(code, q); }, clock);
    int skipped = 0;
    if (!broker_store::Load(File(kStateFile), *m_book, skipped)) {
        error = "cannot read " + File(kStateFile);
        return false;
    }
    if (skipped)
        std::fprintf(stderr, "vemo-quote-server: broker state: %d malformed lines skipped\n", skipped);
    // Must follow the load: a change of day moves positions and clears orders, and before the load
    // it would act on an empty book.
    m_book->SetTradeDate(TradeDate());
    m_hwnd = RegisterMessageTarget(this);
    sock::Address address;
    if (!m_hwnd || !sock::Resolve(m_options.bindAddress, m_options.port, sock::kAfUnspec, address)) {
        error = "bad broker bind address";
        return false;
    }
    m_listener = sock::Open(address.family, sock::kSockStream, 0);
    sock::SetReuseAddress(m_listener);
    // Connections are announced as kSocketMessage to WindowProc. Any failure in this chain goes to
    // Stop, which releases whatever was already set up.
    if (m_listener == INVALID_SOCKET || sock::Bind(m_listener, address) != 0 || sock::Listen(m_listener, 16) != 0 ||
        WSAAsyncSelect(m_listener, m_hwnd, kSocketMessage, FD_ACCEPT) != 0) {
        error = "cannot listen on the broker port";
        Stop();
        return false;
    }
    // Read back from the socket, because port 0 lets the system choose one.
    m_port = sock::LocalPort(m_listener);
    SetTimer(m_hwnd, kMatchTimer, kMatchMs);
    return true;
}

// Safe to repeat, since each step first checks whether there is something to release; a failed
// Start and the destructor both come here.
void BrokerServer::Stop()
{
    while (!m_sessions.empty())
        Drop(m_sessions.begin()->first);
    // Not called from a notifier: the dropped notifiers can go now.
    m_notifiers = std::make_unique<QObject>();
    if (m_listener != INVALID_SOCKET) {
        closesocket(m_listener);
        m_listener = INVALID_SOCKET;
    }
    if (m_hwnd) {
        KillTimer(m_hwnd, kMatchTimer);
        UnregisterMessageTarget(m_hwnd);
        m_hwnd = 0;
    }
    // The writer thread must end before the final save, or its older text could replace the newer
    // one. If it failed, this marks the book dirty again, so the check below saves it.
    EndBackgroundSave();
    if (m_book && m_book->Dirty())
        Save();
}

// Joins the last background write; a failed one leaves the book to be saved again.
void BrokerServer::EndBackgroundSave()
{
    // Joining first guarantees that the thread's result is final when the failure flag is read.
    if (m_saver.joinable())
        m_saver.join();
    // exchange clears the flag as it reads it, so one failure is reported once.
    if (m_saverFailed.exchange(false)) {
        std::fprintf(stderr, "vemo-quote-server: cannot write %s\n", File(kStateFile).c_str());
        if (m_book)
            m_book->SetDirty(true);
    }
}

void BrokerServer::SaveInBackground()
{
    // Set even when the write is put off, so OnTick asks again after another kSaveMs.
    m_lastSave = GetTickCount();
    if (!m_saverDone)
        return;  // the disk is slower than the books change: the next tick tries again
    // The finished thread must be joined before m_saver is assigned again: assigning to a joinable
    // std::thread ends the program.
    EndBackgroundSave();
    // The text is built here, on the thread that changes the book, so the writer needs no lock.
    std::string text = broker_store::Text(*m_book);
    // Cleared before the write starts, so a change made while it runs can set the flag again and
    // lead to another save.
    m_book->SetDirty(false);
    // Must come before the thread starts; set afterwards, it could overwrite the true of a thread
    // that has already finished.
    m_saverDone = false;
    m_saver = std::thread([this, path = File(kStateFile), text = std::move(text)] {
        if (!WriteFileAtomic(path, text))
            m_saverFailed = true;
        // Set last, so whoever sees the write as done also sees whether it failed.
        m_saverDone = true;
    });
}

// Writes on the calling thread; Stop uses it for the last save. A failure leaves the book dirty.
void BrokerServer::Save()
{
    if (broker_store::Save(File(kStateFile), *m_book))
        m_book->SetDirty(false);
    else
        std::fprintf(stderr, "vemo-quote-server: cannot write %s\n", File(kStateFile).c_str());
    m_lastSave = GetTickCount();
}

// Receives the match timer and the listener's accept messages; accepted connections use Qt
// notifiers instead.
LRESULT BrokerServer::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_TIMER && wParam == kMatchTimer) {
        OnTick();
        return 0;
    }
    if (msg != kSocketMessage)
        return 0;
    const SOCKET s = SOCKET(wParam);
    // A message whose serial differs from the socket's current selection belongs to an earlier one
    // and is ignored.
    if (WSAGETSELECTSERIAL(lParam) != sock::SelectionSerial(s))
        return 0;
    if (s == m_listener)
        OnAccept();
    return 0;
}

void BrokerServer::OnAccept()
{
    // Takes at most 16 connections per message, so a burst of them cannot hold up the event loop
    // for long.
    for (int i = 0; i < 16; ++i) {
        const SOCKET s = sock::Accept(m_listener, nullptr);
        if (s == INVALID_SOCKET)
            return;
        // Replies go out as soon as they are written: a request/reply peer never waits on Nagle.
        const int one = 1;
        if (!sock::SetBlocking(s, false) || ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one)) != 0) {
            closesocket(s);
            continue;
        }
        Session& session = m_sessions[s];
        session.socket = s;
        session.read = new QSocketNotifier(qintptr(s), QSocketNotifier::Read, m_notifiers.get());
        session.write = new QSocketNotifier(qintptr(s), QSocketNotifier::Write, m_notifiers.get());
        // An idle socket is nearly always writable, so an enabled write notifier would fire
        // without pause. Flush turns it on while output waits.
        session.write->setEnabled(false);
        // The handler captures the socket number and not the session's address, so an event after
        // the session is gone ends in a failed look-up. The notifier is its own context object,
        // which ends the connection when it is deleted.
        QObject::connect(session.read, &QSocketNotifier::activated, session.read,
                         [this, s] { OnSessionEvent(s, false); });
        QObject::connect(session.write, &QSocketNotifier::activated, session.write,
                         [this, s] { OnSessionEvent(s, true); });
    }
}

// The place where a false from Flush or OnReadable turns into a closed connection. Both work on a
// reference into m_sessions, so they must not erase the session themselves.
void BrokerServer::OnSessionEvent(SOCKET socket, bool writable)
{
    const auto it = m_sessions.find(socket);
    if (it == m_sessions.end())
        return;
    if (!(writable ? Flush(it->second) : OnReadable(it->second)))
        Drop(socket);
}

// Closes a session. Its notifiers may be the ones whose signal runs now: they are deleted later.
void BrokerServer::Drop(SOCKET socket)
{
    const auto it = m_sessions.find(socket);
    if (it == m_sessions.end())
        return;
    for (QSocketNotifier* n : {it->second.read, it->second.write}) {
        if (!n)
            continue;
        n->setEnabled(false);
        n->deleteLater();
    }
    closesocket(socket);
    m_sessions.erase(it);
}

// Reads what has arrived, handles each complete frame, and keeps an incomplete tail in input for
// the next call. False asks the caller to drop the session, on end of stream, a socket error or a
// bad frame.
bool BrokerServer::OnReadable(Session& s)
{
    uint8_t chunk[65536];
    // At most 64 reads of 64 KiB, 4 MiB in total, so one busy peer cannot keep the others waiting.
    for (int reads = 0; reads < 64; ++reads) {
        const ssize_t n = ::recv(s.socket, chunk, sizeof(chunk), MSG_DONTWAIT);
        if (n == 0)
            return false;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            return false;
        }
        s.input.insert(s.input.end(), chunk, chunk + n);
        // Offset of the first unhandled byte. With 100 bytes buffered and frames of 40 and 40, it
        // ends at 80 and the last 20 stay.
        size_t at = 0;
        for (;;) {
            broker_wire::Header h;
            size_t size = 0;
            const broker_wire::Cut cut = broker_wire::CutFrame(s.input.data() + at, s.input.size() - at, h, size);
            if (cut == broker_wire::Cut::kBad)
                return false;
            if (cut == broker_wire::Cut::kIncomplete)
                break;
            // A view into input, not a copy: input must not change until HandleFrame returns, so
            // the erase waits until after the loop.
            const std::string_view body(reinterpret_cast<const char*>(s.input.data() + at + broker_wire::kHeaderSize),
                                        h.length);
            at += size;
            if (!HandleFrame(s, h.code, h.id, body))
                return false;
        }
        s.input.erase(s.input.begin(), s.input.begin() + long(at));
    }
    // The answers to the whole batch go out together.
    return Flush(s);
}

// Sends what waits; the write notifier runs while some of it does not fit.
bool BrokerServer::Flush(Session& s)
{
    size_t sent = 0;
    bool ok = true;
    while (sent < s.output.size()) {
        const ssize_t n = ::send(s.socket, s.output.data() + sent, s.output.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // A full send buffer is no failure: the rest stays in output until the socket is
            // writable again.
            ok = errno == EAGAIN || errno == EWOULDBLOCK;
            break;
        }
        sent += size_t(n);
    }
    s.output.erase(0, sent);
    if (!ok)
        return false;
    if (s.write)
        s.write->setEnabled(!s.output.empty());
    // False also reports the normal end of a session marked closeAfterFlush, once its last byte
    // has been handed over.
    return s.output.empty() ? !s.closeAfterFlush : true;
}

// Queues one frame; sending is left to Flush. While a delay runs, answers collect in delayed,
// which keeps their order.
void BrokerServer::Answer(Session& s, uint16_t code, bool error, std::string_view block)
{
    std::string& out = s.delayedDue ? s.delayed : s.output;
    // The limit is checked before appending, so the last accepted frame may pass it; later frames
    // are discarded until the buffer shrinks.
    if (out.size() < kMaxPendingOutput)
        out += broker_wire::Frame(code, error ? broker_wire::kErrorFlag : 0, 0, block);
}

void BrokerServer::AnswerText(Session& s, uint16_t code, bool error, const std::string& utf8)
{
    std::string text = Utf8ToGbk(utf8);
    // The terminating zero is sent as part of the block.
    text.push_back('\0');
    Answer(s, code, error, text);
}

// An account may be logged in on several connections, and each of them gets the reply, including
// answers to a query that another one sent.
void BrokerServer::Deliver(const std::vector<BrokerReply>& replies)
{
    for (const BrokerReply& r : replies)
        for (auto& [socket, s] : m_sessions)
            if (s.account == r.account)
                Answer(s, r.code, r.error, r.block);
}

// Decides whether the configured fault hits this order and uses up one of its firings. Count 0
// fires every time; count 2 hits the first two orders. Reject-all is left out because HandleFrame
// passes it to Insert directly, without counting.
bool BrokerServer::FaultFires()
{
    if (m_options.fault == BrokerServerOptions::kNone || m_options.fault == BrokerServerOptions::kRejectAll)
        return false;
    if (m_options.faultCount == 0)
        return true;
    if (m_faultsLeft <= 0)
        return false;
    --m_faultsLeft;
    return true;
}

// A refused log-in still returns true: the error text has to be sent first, and closeAfterFlush
// then ends the connection.
bool BrokerServer::OnLogin(Session& s, const std::vector<std::string_view>& f)
{
    const std::string account = Arg(f, 0);
    if (f.size() < 2 || !m_accounts.Verify(account, f[1])) {
        AnswerText(s, broker_wire::kLoginAnswer, true, "登录失败：帐号或密码错误。");
        s.closeAfterFlush = true;
        return true;
    }
    s.account = account;
    BrokerBook::Account& a = m_book->Open(account);
    // The client must continue above any reference already used today. With nextRef 1 and orders 7
    // and 12, it is told 13.
    uint64_t next = a.nextRef;
    for (const CVemoOrderField& o : a.orders)
        next = std::max<uint64_t>(next, std::strtoull(std::string(broker_wire::FieldText(o.orderRef, 13)).c_str(), nullptr, 10) + 1);
    // The log-in message's two digits: a statement exists (1), and it was confirmed today (1).
    const std::string state = a.confirmedDate == m_book->TradeDate() ? "11" : "10";
    Answer(s, broker_wire::kLoginAnswer, false,
           broker_wire::FieldWriter()
               .Add(a.investorName)
               .Add(account)
               .Add(m_book->TradeDate())
               .Add(state)
               .Add(m_book->SettlementText(account))
               .Add(std::to_string(next))
               .Body());
    return true;
}

// One request. False drops the connection (a malformed frame).
bool BrokerServer::HandleFrame(Session& s, uint16_t op, uint32_t /*id*/, std::string_view body)
{
    std::vector<std::string_view> f;
    // The fields are views into body and are valid only during this call.
    if (!broker_wire::SplitFields(body, f))
        return false;
    if (op == broker_wire::kLogin)
        return OnLogin(s, f);
    // Until a log-in has succeeded, any other request closes the connection.
    if (s.account.empty())
        return false;
    if (op == broker_wire::kPing) {
        Answer(s, broker_wire::kPong, false, {});
        return true;
    }
    // The cases either answer this session at once or collect replies, which Deliver hands out
    // after the switch.
    BrokerBook& book = *m_book;
    BrokerBook::Account& a = book.Open(s.account);
    std::vector<BrokerReply> replies;
    switch (op) {
    case broker_wire::kSettlement: {
        std::string text = book.SettlementText(s.account);
        Answer(s, 4, false, text);
        break;
    }
    case broker_wire::kConfirm:
        a.confirmedDate = book.TradeDate();
        // The confirmation is written straight into the account, past the book's methods, so the
        // dirty flag has to be set by hand.
        book.SetDirty(true);
        Answer(s, 5, false, {});
        break;
    case broker_wire::kContracts: book.ListContracts(s.account, replies); break;
    case broker_wire::kMaxVolume:
        replies.push_back(book.MaxVolume(s.account, Arg(f, 0), ArgNumber(f, 1), Arg(f, 2) == "1"));
        break;
    case broker_wire::kInsert:
        if (f.size() < 7)
            return false;
        // Drop and garbage return before the order reaches the book. Delay still enters the order
        // and holds back just the answers.
        if (FaultFires()) {
            if (m_options.fault == BrokerServerOptions::kDrop)
                return false;
            if (m_options.fault == BrokerServerOptions::kGarbage) {
                // Written directly to output, because Answer would wrap it in a valid frame.
                s.output += std::string(broker_wire::kHeaderSize, '\xFF');
                return true;
            }
            // A non-zero due time makes Answer write to delayed; OnTick releases it.
            if (m_options.fault == BrokerServerOptions::kDelay)
                s.delayedDue = GetTickCount() + uint32_t(m_options.faultDelayMs) + 1;
        }
        // Volume and offset arrive as text; the offset is forced into 0 to 2, so 7 becomes 2 and
        // -1 becomes 0.
        book.Insert(s.account, Arg(f, 0), Arg(f, 1), ArgNumber(f, 2), std::atoi(Arg(f, 3).c_str()), Arg(f, 4) == "1",
                    std::clamp(std::atoi(Arg(f, 5).c_str()), 0, 2), Arg(f, 6) == "1",
                    m_options.fault == BrokerServerOptions::kRejectAll, replies);
        break;
    case broker_wire::kCancel: book.Cancel(s.account, Arg(f, 0), Arg(f, 1), replies); break;
    case broker_wire::kFunds: replies.push_back(book.Funds(s.account)); break;
    case broker_wire::kPositions: book.ListPositions(s.account, Arg(f, 0), replies); break;
    case broker_wire::kTrades: book.ListTrades(s.account, replies); break;
    case broker_wire::kOrders: book.ListOrders(s.account, 13, replies); break;
    case broker_wire::kPassword: {
        QuoteAccounts& store = Arg(f, 0) == "1" ? m_funds : m_accounts;
        // The change is made on a copy that replaces the live store only after it has been saved,
        // so a refused password or failed write leaves memory unchanged.
        QuoteAccounts updated = store;
        if (f.size() < 3 || !store.Verify(s.account, f[1]))
            AnswerText(s, 14, true, "原密码错误。");
        else if (!updated.SetPassword(s.account, f[2]) ||
                 !updated.Save(File(&store == &m_funds ? kFundsFile : kAccountsFile)))
            AnswerText(s, 14, true, "新密码不合要求。");
        else {
            store = std::move(updated);
            Answer(s, 14, false, {});
        }
        break;
    }
    case broker_wire::kNotice:
        Answer(s, 28, false, Utf8ToGbk("本经纪商为模拟经纪商，成交按模拟行情撮合，仅供测试与演示。\r\n"));
        break;
    case broker_wire::kBanks: {
        const CVemoTransferBankField bank = SimBank();
        Answer(s, 23, false, std::string_view(reinterpret_cast<const char*>(&bank), sizeof(bank)));
        // An empty block marks the end of the list, as it does for the transfers below.
        Answer(s, 23, false, {});
        break;
    }
    case broker_wire::kBankBalance: {
        // The bank balance and the transfers need the funds password, not the log-in password.
        if (f.size() < 2 || !m_funds.Verify(s.account, f[1])) {
            AnswerText(s, 24, true, "资金密码错误。");
            break;
        }
        trader_api::BankBalanceReply r {};
        broker_wire::PutText(r.bankName, sizeof(r.bankName), Utf8ToGbk("模拟银行"));
        r.balance = r.available = a.bank;
        Answer(s, 24, false, std::string_view(reinterpret_cast<const char*>(&r), sizeof(r)));
        break;
    }
    case broker_wire::kTransfers:
        for (const BrokerBook::TransferRecord& t : a.transfers) {
            trader_api::TransferReply r {};
            broker_wire::PutText(r.serial, sizeof(r.serial), t.serial);
            broker_wire::PutText(r.date, sizeof(r.date), t.date);
            broker_wire::PutText(r.time, sizeof(r.time), t.time);
            r.kind = t.kind;
            r.amount = t.amount;
            broker_wire::PutText(r.bankName, sizeof(r.bankName), Utf8ToGbk("模拟银行"));
            Answer(s, 25, false, std::string_view(reinterpret_cast<const char*>(&r), sizeof(r)));
        }
        Answer(s, 25, false, {});
        break;
    case broker_wire::kToFutures:
    case broker_wire::kToBank: {
        const uint16_t code = op == broker_wire::kToFutures ? 26 : 27;
        std::string reason;
        // The size check comes first because f[1] and f[2] are read in the conditions that follow.
        if (f.size() < 3 || !m_funds.Verify(s.account, f[1]))
            AnswerText(s, code, true, "资金密码错误。");
        else if (!book.Transfer(s.account, op == broker_wire::kToFutures, ArgNumber(f, 2), reason))
            AnswerText(s, code, true, reason + "。");
        else
            Answer(s, code, false, {});
        break;
    }
    case broker_wire::kTextQuery: AnswerText(s, 16, false, "查询结果: " + Arg(f, 0) + "\r\n"); break;
    default: return false;
    }
    Deliver(replies);
    // Deliver may have queued output for other connections, which is sent now. A failing one is
    // only marked, since dropping it would erase an element of the map being walked; s itself is
    // flushed by OnReadable.
    for (auto& [socket, session] : m_sessions)
        if (&session != &s && !Flush(session))
            session.closeAfterFlush = true;
    return true;
}

// The periodic work, in an order that matters: day change, matching, delivery, sending, saving.
void BrokerServer::OnTick()
{
    // Comes before matching, so that after midnight yesterday's orders are cleared instead of
    // filled.
    m_book->SetTradeDate(TradeDate());
    std::vector<BrokerReply> replies;
    m_book->Match(replies);
    Deliver(replies);
    const uint32_t now = GetTickCount();
    std::vector<SOCKET> lost;
    for (auto& [socket, s] : m_sessions) {
        // The signed difference survives the wrap of the 32-bit tick count: due 5 and now
        // 0xFFFFFFFE give -7, not yet due.
        if (s.delayedDue && int32_t(now - s.delayedDue) >= 0) {
            // Output still holds what was queued before the delay began, so appending keeps the
            // order of the answers.
            s.output += s.delayed;
            s.delayed.clear();
            s.delayedDue = 0;
        }
        if (!Flush(s))
            lost.push_back(socket);
    }
    // Dropped after the loop, because Drop erases from the map that the loop walks.
    for (SOCKET socket : lost)
        Drop(socket);
    // Collects a failed write early: it marks the book dirty again, so the check below can retry
    // it even without a new change.
    if (m_saverDone && m_saverFailed)
        EndBackgroundSave();
    if (m_book->Dirty() && now - m_lastSave >= uint32_t(kSaveMs))
        SaveInBackground();
}
