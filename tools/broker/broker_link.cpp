/*
 * Keeps one TCP session with the broker on a worker thread and turns reply frames into heap blocks
 * for a post callback. Run alternates between Connect, which opens the socket and sends the log-in
 * frame, and Pump, which polls the socket and a wake pipe, cuts frames and hands them to OnFrame.
 * Replies collect in m_outbox, touched by the worker alone, until FlushPosts passes them on. Send
 * runs on the callers' threads and shares m_pending and m_fd with the worker under m_mutex;
 * m_state and m_stop are atomics read without it.
 */
#include "broker_link.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "broker_wire.h"
#include "trading/trader_api.h"

namespace {

// The writes go through a volatile pointer so the compiler can't drop them as dead stores; clear()
// alone sets the length to 0 and leaves the characters in the buffer.
void Wipe(std::string& s)
{
    volatile char* p = s.data();
    for (size_t i = 0; i < s.size(); ++i)
        p[i] = 0;
    s.clear();
}

// A full send buffer (EAGAIN) counts as failure here, as the socket doesn't block. The one caller
// sends the short log-in frame on a fresh connection.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // A partial send moves on: of 100 bytes with 60 taken, the next round offers the 40 from
        // data + 60.
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The record size of a reply code whose block is one record (0: a text or nothing).
size_t RecordSize(uint16_t code)
{
    // OnFrame compares body lengths with these sizes, so a changed record layout must change at
    // the broker too.
    switch (code) {
    case 8: return sizeof(trader_api::ContractReply);
    case 11: return sizeof(trader_api::PositionReply);
    case 12:
    case 22: return sizeof(Trade_Lite);
    case 13:
    case 21: return sizeof(CVemoOrderField);
    case 15: return sizeof(trader_api::MaxVolumeReply);
    case 23: return sizeof(CVemoTransferBankField);
    case 24: return sizeof(trader_api::BankBalanceReply);
    case 25: return sizeof(trader_api::TransferReply);
    default: return 0;
    }
}

}  // namespace

BrokerLink::BrokerLink(PostFn post, uint32_t window, uint32_t message, std::string host, uint16_t port,
                       std::string account, std::string password, std::string tempFolder)
    : m_post(post), m_window(window), m_message(message), m_host(std::move(host)), m_port(port),
      m_password(std::move(password)), m_tempFolder(std::move(tempFolder))
{
    // Kept in the session, not apart, because the log-in answer may replace it and a reconnect
    // logs in with the replaced one.
    m_session.account = std::move(account);
}

// The order matters: m_stop is set before the wake byte, so a worker that wakes sees it; the join
// comes before the pipe is closed, which Pump still polls, and before the password is wiped, which
// Connect still reads.
BrokerLink::~BrokerLink()
{
    m_stop = true;
    if (m_wake[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] ssize_t n = ::write(m_wake[1], &c, 1);
    }
    // Not joinable when Start was never called.
    if (m_thread.joinable())
        m_thread.join();
    for (int& fd : m_wake)
        if (fd >= 0)
            ::close(fd);
    Wipe(m_password);
}

void BrokerLink::Start()
{
    // Made before the thread, which reads m_wake without a lock. Non-blocking ends let Pump's
    // drain loop stop on an empty pipe and keep Send from waiting on a full one. With -1 poll
    // ignores the entry, and Pump notices changes at its 200 ms timeout.
    if (::pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0)
        m_wake[0] = m_wake[1] = -1;
    m_thread = std::thread([this] { Run(); });
}

// A result of 0 means the frame was taken over, not that the broker has it. A refused log-in (-2)
// gives kNotLoggedIn, like state 0.
int BrokerLink::Send(uint16_t op, const std::string& fields)
{
    const int state = m_state.load();
    if (state == -1)
        return trader_api::kLinkDown;
    if (state != 1)
        return trader_api::kNotLoggedIn;
    {
        // Sent at once from the caller's thread when nothing waits (never blocking: the socket does
        // not block); what does not fit is left to the worker.
        std::lock_guard<std::mutex> lock(m_mutex);
        // Numbered under the lock, so request ids rise in the order the frames enter the stream.
        const std::string frame = broker_wire::Frame(op, 0, ++m_requestId, fields);
        size_t sent = 0;
        // With bytes still waiting, a direct send would put this frame in the middle of a
        // half-sent one.
        if (m_pending.empty() && m_fd >= 0) {
            const ssize_t n = ::send(m_fd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            sent = n > 0 ? size_t(n) : 0;
        }
        if (sent == frame.size())
            return 0;
        // Only the unsent tail is queued: of an 80-byte frame with 50 sent, 30 bytes. After a
        // failed send it is the whole frame.
        m_pending.append(frame, sent, std::string::npos);
    }
    const char c = 1;
    // Makes Pump's poll return and ask for POLLOUT now, not up to 200 ms later. A write refused by
    // a full pipe loses nothing, as the unread bytes already wake the worker.
    [[maybe_unused]] ssize_t n = ::write(m_wake[1], &c, 1);
    return 0;
}

BrokerLink::Session BrokerLink::CurrentSession()
{
    // The worker rewrites these strings at each accepted log-in, so the caller gets a copy taken
    // under the lock.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_session;
}

void BrokerLink::CopyPassword(char* out, size_t size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    broker_wire::PutText(out, size, m_password);
}

std::string BrokerLink::NextOrderRef()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    char text[16];
    // Padded on the left with blanks to 12 places, so 42 becomes ten blanks and "42", and
    // references sort as text in numeric order.
    std::snprintf(text, sizeof(text), "%12llu", static_cast<unsigned long long>(m_nextRef++));
    return text;
}

// True means the log-in frame was sent; whether it is accepted shows only in Pump. On success the
// caller owns fd, on failure it is closed here.
bool BrokerLink::Connect(int& fd)
{
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    if (::inet_pton(AF_INET, m_host.c_str(), &address.sin_addr) != 1) {
        ::close(fd);
        return false;
    }
    int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    if (rc != 0 && errno == EINPROGRESS) {
        // Waited in short slices: Finalize never waits long for a slow connect.
        rc = -1;
        // Up to 40 slices of 50 ms, with m_stop tested between them. rc stays -1 until the socket
        // is known to be connected.
        for (int waited = 0; waited < kConnectTimeoutMs && !m_stop && rc != 0; waited += 50) {
            pollfd p {fd, POLLOUT, 0};
            if (::poll(&p, 1, 50) != 1)
                continue;
            int error = 0;
            socklen_t len = sizeof(error);
            // A failed connect makes the socket writable too; only SO_ERROR tells the two apart.
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0)
                break;
            rc = 0;
        }
    }
    if (rc != 0) {
        ::close(fd);
        fd = -1;
        return false;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    std::string login;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        login = broker_wire::Frame(broker_wire::kLogin, 0, 0,
                                   broker_wire::FieldWriter().Add(m_session.account).Add(m_password).Body());
    }
    const bool sent = WriteAll(fd, login.data(), login.size());
    // The frame holds the password, so it is wiped whether or not the send worked.
    Wipe(login);
    if (!sent) {
        ::close(fd);
        fd = -1;
    }
    return sent;
}

void BrokerLink::Run()
{
    // Separates a server that was never reached, which ends the thread with an error reply, from a
    // later outage, which is retried without limit.
    bool everConnected = false;
    while (!m_stop) {
        int fd = -1;
        if (Connect(fd)) {
            everConnected = true;
            Pump(fd);
            ::close(fd);
            // After a refused log-in the thread ends, so the same password isn't offered again.
            if (m_state == -2 || m_stop)
                break;
        } else if (!everConnected) {
            m_state = -2;
            const char* text = "无法连接交易服务器。";
            PostBlock(9, broker_wire::kErrorFlag, text, std::strlen(text) + 1);
            FlushPosts();
            break;
        }
        // True once per outage, since later rounds find -1, so the loss is posted once. A
        // connection that ends before the first log-in answer leaves 0 and is retried silently.
        if (m_state == 1) {
            m_state = -1;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // The tail of a half-sent frame would make no sense to the broker on the next
                // connection.
                m_pending.clear();
            }
            PostState(trader_api::kLinkLost);
            FlushPosts();
        }
        for (int waited = 0; waited < kRetryMs && !m_stop; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Reads frames and writes queued requests until the connection ends or the library stops.
bool BrokerLink::Pump(int fd)
{
    // Carries an unfinished frame over from one recv to the next.
    std::vector<uint8_t> buffer;
    uint8_t chunk[65536];
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fd = fd;
    }
    // Clears m_fd on every way out, before Run closes the descriptor; otherwise Send could write
    // to a number already reused for something else.
    struct Detach {
        BrokerLink* link;
        ~Detach()
        {
            std::lock_guard<std::mutex> lock(link->m_mutex);
            link->m_fd = -1;
        }
    } detach {this};
    while (!m_stop) {
        bool wantWrite = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // POLLOUT is asked for only with bytes waiting: an idle socket is nearly always
            // writable, and poll would return at once each time.
            wantWrite = !m_pending.empty();
        }
        pollfd p[2] = {{fd, short(POLLIN | (wantWrite ? POLLOUT : 0)), 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(p, 2, 200) < 0 && errno != EINTR)
            return false;
        if (p[1].revents & POLLIN) {
            char drain[64];
            // Emptied fully, since a byte left behind would end every following poll at once.
            // Several wake bytes count as one.
            while (::read(m_wake[0], drain, sizeof(drain)) > 0) {
            }
        }
        if (p[0].revents & POLLOUT) {
            std::lock_guard<std::mutex> lock(m_mutex);
            const ssize_t n = m_pending.empty() ? 0 : ::send(fd, m_pending.data(), m_pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            if (n > 0)
                m_pending.erase(0, size_t(n));
        }
        // Hang-up and error go through recv as well, which hands out data still buffered before it
        // reports the end.
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            // Whatever way this read ends, its replies are posted.
            struct Posts {
                BrokerLink* link;
                ~Posts() { link->FlushPosts(); }
            } posts {this};
            const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                return false;
            if (n > 0)
                buffer.insert(buffer.end(), chunk, chunk + n);
            size_t at = 0;
            for (;;) {
                broker_wire::Header header;
                size_t frameSize = 0;
                const broker_wire::Cut cut = broker_wire::CutFrame(buffer.data() + at, buffer.size() - at, header, frameSize);
                if (cut == broker_wire::Cut::kBad)
                    return false;
                if (cut == broker_wire::Cut::kIncomplete)
                    break;
                const std::string body(reinterpret_cast<const char*>(buffer.data() + at + broker_wire::kHeaderSize),
                                       header.length);
                at += frameSize;
                if (!OnFrame(header.code, header.flags, body))
                    return false;
            }
            // Whole frames are removed in one step: with 100 bytes holding frames of 40 and 30, at
            // is 70 and the last 30 bytes wait for more.
            buffer.erase(buffer.begin(), buffer.begin() + long(at));
        }
    }
    return true;
}

// One frame from the broker. The blocks of replies 4, 9, 10 and 28 carry the path of a text file
// written here; every other reply block is the frame body itself.
bool BrokerLink::OnFrame(uint16_t code, uint16_t flags, const std::string& body)
{
    const bool error = flags & broker_wire::kErrorFlag;
    if (code == broker_wire::kLoginAnswer) {
        if (error) {
            // Taken before m_state changes. State 0 means the terminal still waits for reply 9; a
            // refusal during a reconnect goes out as code 30.
            const bool first = m_state == 0;
            m_state = -2;
            if (first)
                PostBlock(9, broker_wire::kErrorFlag, body.c_str(), body.size() + 1);
            else
                PostBlock(30, broker_wire::kErrorFlag, body.c_str(), body.size() + 1);
            return false;
        }
        std::vector<std::string_view> f;
        // Field 3 must be two characters because the block below puts the file path straight after
        // them. Fields 0 to 2 are name, account and trade date, 4 is the settlement text and 5 the
        // next order number.
        if (!broker_wire::SplitFields(body, f) || f.size() < 6 || f[3].size() != 2)
            return false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_session.investorName = f[0];
            m_session.account = f[1];
            m_session.tradeDate = f[2];
            const uint64_t next = std::strtoull(std::string(f[5]).c_str(), nullptr, 10);
            // Only ever raised: if 12 is next here and the broker says 7, 12 stays, so no
            // reference is given out twice.
            if (next > m_nextRef)
                m_nextRef = next;
        }
        const bool first = m_state == 0;
        // Set before the reply is posted, so a terminal that answers it with a request isn't
        // turned away by Send.
        m_state = 1;
        if (first) {
            const std::string block = std::string(f[3]) + WriteTempFile("settlement", std::string(f[4]));
            PostBlock(9, 0, block.c_str(), block.size() + 1);
        } else {
            PostState(trader_api::kLinkUp);
        }
        return true;
    }
    if (code > 30)
        return true;
    // The terminal reads whole records from the blocks: a record of the wrong size is a bad peer.
    const size_t record = RecordSize(code);
    // Reply 7 must reach past the reason offset, even when flagged as an error. For the others an
    // empty body or an error text of any length passes.
    if (code == 7 ? body.size() <= size_t(trader_api::kCancelReasonOffset)
                  : !error && record && !body.empty() && body.size() != record)
        return false;
    if (!error && (code == 4 || code == 10 || code == 28)) {
        const size_t textEnd = body.find('\0');
        const std::string text = body.substr(0, textEnd);
        std::string block;
        if (code == 28) {
            // The notice is the program folder's BrokerNote.txt.
            const std::string temp = WriteTempFile("notice", text);
            // The name is relative, so the file lands in the current directory. Rename fails
            // across file systems, and the block then names the temporary file.
            block = std::rename(temp.c_str(), "BrokerNote.txt") == 0 ? std::string("BrokerNote.txt") : temp;
        } else {
            block = WriteTempFile(code == 4 ? "settlement" : "funds", text);
        }
        block.push_back('\0');
        // Reply 10 has data behind its text: after the path and its zero byte follow the bytes
        // that stood after the text's zero.
        if (code == 10 && textEnd != std::string::npos)
            block.append(body, textEnd + 1, std::string::npos);
        PostBlock(code, 0, block.data(), block.size());
        return true;
    }
    PostBlock(code, flags, body.data(), body.size());
    return true;
}

// The data is copied because the frame body is gone by the time the terminal reads it. The size
// isn't passed on, so an extra zero byte ends texts that lack one. An empty body gives lParam 0.
void BrokerLink::PostBlock(uint16_t code, uint16_t flags, const void* data, size_t size)
{
    void* block = nullptr;
    if (size > 0) {
        block = std::malloc(size + 1);
        if (!block)
            return;
        std::memcpy(block, data, size);
        static_cast<char*>(block)[size] = 0;
    }
    // The code sits in the low 16 bits and the error flag in bit 16: code 9 with an error is
    // 0x10009.
    const uint64_t wParam = uint64_t(code) | uint64_t(flags ? 1 : 0) << 16;
    m_outbox.push_back({wParam, int64_t(reinterpret_cast<intptr_t>(block)), block != nullptr});
}

// lParam is the state itself, so block is false and FlushPosts won't free it.
void BrokerLink::PostState(int state) { m_outbox.push_back({2, int64_t(state), false}); }

void BrokerLink::FlushPosts()
{
    // A nonzero result of m_post hands the block to the receiver, which must release it.
    for (const Post& post : m_outbox)
        if (!m_post(m_window, m_message, post.wParam, post.lParam) && post.block)
            std::free(reinterpret_cast<void*>(static_cast<intptr_t>(post.lParam)));  // the window is gone
    m_outbox.clear();
}

// The serial keeps names apart within one link, starting at 1 ("settlement-1.txt"). The path is
// returned even when the file can't be opened.
std::string BrokerLink::WriteTempFile(const char* kind, const std::string& text)
{
    char name[64];
    std::snprintf(name, sizeof(name), "/%s-%u.txt", kind, ++m_fileSerial);
    const std::string path = m_tempFolder + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return path;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return path;
}
