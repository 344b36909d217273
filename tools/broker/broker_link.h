#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The library's one connection to the simulated broker: a worker thread that connects, logs in,
// sends the queued requests and turns every reply frame into a block posted to the terminal's
// window as message 2566. A lost connection is reported (link state -1), retried every
// kRetryMs, logged in again with the session's account and reported (link state 1).
class BrokerLink {
public:
    using PostFn = int (*)(uint32_t window, uint32_t message, uint64_t wParam, int64_t lParam);
    static constexpr int kRetryMs = 300;
    static constexpr int kConnectTimeoutMs = 2000;

    struct Session {
        std::string investorName;
        std::string account;
        std::string tradeDate;
    };

    BrokerLink(PostFn post, uint32_t window, uint32_t message, std::string host, uint16_t port, std::string account,
               std::string password, std::string tempFolder);
    ~BrokerLink();
    BrokerLink(const BrokerLink&) = delete;
    BrokerLink& operator=(const BrokerLink&) = delete;

    void Start();
    // 0 queued; trader_api::kNotLoggedIn before the first log-in answer, kLinkDown while the link is lost.
    int Send(uint16_t op, const std::string& fields);
    Session CurrentSession();
    // The session password (the caller's buffer; nothing else keeps a copy outside this object).
    void CopyPassword(char* out, size_t size);
    // A new order reference (decimal, unique in the trading day).
    std::string NextOrderRef();

private:
    void Run();
    bool Connect(int& fd);
    bool Pump(int fd);
    bool OnFrame(uint16_t code, uint16_t flags, const std::string& body);
    // Queued to m_outbox; FlushPosts posts them in order (the replies of one read back to back, so the
    // terminal's thread wakes once for them).
    void PostBlock(uint16_t code, uint16_t flags, const void* data, size_t size);
    void PostState(int state);
    void FlushPosts();
    std::string WriteTempFile(const char* kind, const std::string& text);

    PostFn m_post;
    uint32_t m_window;
    uint32_t m_message;
    std::string m_host;
    uint16_t m_port;
    std::string m_password;
    std::string m_tempFolder;
    std::atomic<bool> m_stop {false};
    std::atomic<int> m_state {0};  // 0 never logged in, 1 up, -1 lost, -2 refused
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_pending;  // request bytes not yet sent (under m_mutex)
    int m_fd = -1;          // the connection while it is up (under m_mutex)
    Session m_session;
    uint64_t m_nextRef = 1;
    uint32_t m_fileSerial = 0;
    uint32_t m_requestId = 0;
    struct Post {
        uint64_t wParam;
        int64_t lParam;
        bool block;  // lParam is a malloc'ed block (freed when the post fails)
    };
    std::vector<Post> m_outbox;  // the worker's only
};
