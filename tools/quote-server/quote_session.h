#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "market/frame_receiver.h"
#include "market/wire_frame.h"
#include "platform/socket.h"
#include "quote_push.h"
#include "quote_requests.h"

class QuoteServer;

// One client connection of the quote server: reads request frames through the frame cutter,
// answers the log-in phase (codes 3, 207, 202, 206, 6, 34, 30), heartbeats and every request
// (QuoteRequests), or, after a push log-in, streams quotes (QuotePush). Reply frames wait in a
// bounded output buffer that FD_WRITE drains. Any bad input drops this connection.
class QuoteSession final : public QuoteReplySink {
public:
    static constexpr size_t kMaxPendingOutput = 4u << 20;
    static constexpr int kMaxReadsPerEvent = 4;  // one peer's share of an event-loop turn
    static constexpr int kMaxLoginFailures = 3;  // a connection is closed after this many bad log-ins
    static constexpr int kStuckBacklogSeconds = 30;  // output held over kSlowBacklog this long: dropped
    static constexpr size_t kSlowBacklog = 64u << 10;      // push output that counts as a slow network
    static constexpr uint32_t kSlowNoticeEveryMs = 60000;
    static constexpr size_t kCompactAt = 64u << 10;        // sent bytes dropped from the buffer's front

    QuoteSession(QuoteServer& server, SOCKET s, std::string peer);
    ~QuoteSession() override;
    QuoteSession(const QuoteSession&) = delete;
    QuoteSession& operator=(const QuoteSession&) = delete;

    // False when the connection is to be dropped (the reason is logged).
    bool OnReadable();
    bool OnWritable();
    // Every market tick: replies held back by the delay fault that are due, and on a push
    // connection the quotes due now (at most budget records). False when it is to be dropped.
    bool Tick(int budget);

    bool SendReply(uint8_t code, const uint8_t* prefix, size_t prefixLength, const uint8_t* data, size_t length,
                   size_t recordSize) override;
    bool SendText(uint8_t requestCode, const char* textUtf8) override;

    SOCKET Socket() const { return m_socket; }
    const std::string& Peer() const { return m_peer; }
    const std::string& PeerAddress() const { return m_peerAddress; }
    bool LoggedIn() const { return m_loggedIn; }
    bool IsPush() const { return m_push; }
    uint32_t LastActivity() const { return m_lastActivity; }
    // The once-a-second check: false when the output backlog stayed over kSlowBacklog for
    // kStuckBacklogSeconds (the peer does not read).
    bool BacklogCheck();
    size_t PendingOutput() const { return m_output.size() - m_outputSent; }
    // The password check this session waits for (0: none). While it runs, the frames after the
    // one being checked wait unread.
    uint64_t CheckTicket() const { return m_checkTicket; }
    // The check's answer (QuotePasswordChecks::Answer), on the event thread: the reply, then the
    // frames that waited. False when the connection is to be dropped.
    bool OnCheckDone(int answer);

private:
    int HandleFrame(const wire::FrameHeader& header, const uint8_t* body, size_t length);
    // The frames in the receiver, with the status of the pass logged; false when dropped.
    bool ProcessFrames();
    // The fault or the hold on the replies queued from `from` on by a request's answer.
    void AfterReply(bool fault, size_t from, int result);
    int OnLogin(const uint8_t* body, size_t length);
    // Starts the check of the name and password within the address's log-in limits: kPause while it
    // runs, else the refusal is queued (0, or -1 when the connection fails).
    int BeginLogin(uint8_t code, const std::string& user, std::string_view password);
    // The check's answer for a log-in: the refusal (the connection closes after it once too many
    // failed) or the log-in's reply.
    int FinishLogin(bool ok);
    int Refuse(const char* text);
    int RefuseBusy();
    int LoggedInReply();
    int OnDataServerLogin(const uint8_t* body, size_t length);
    int OnVersionOrPush(const uint8_t* body, size_t length);
    int OnFileRequest(const uint8_t* body, size_t length);
    int OnNameTable(const uint8_t* body, size_t length);
    int OnSecondCodes(const uint8_t* body, size_t length);
    int OnChangePassword(const uint8_t* body, size_t length);
    int FinishPasswordChange(bool ok);
    int OnRequest(const wire::FrameHeader& h, const uint8_t* body, size_t length);
    int OnPushFrame(const wire::FrameHeader& h, const uint8_t* body, size_t length);
    // Turns the reply bytes queued from `from` on into the configured fault.
    void ApplyFault(size_t from);
    // Moves the reply bytes queued from `from` on behind the held-back ones.
    void Hold(size_t from);
    bool QueueFrame(uint8_t code, uint16_t count, uint16_t index, const uint8_t* body, size_t length);
    bool Flush();
    void Drop(const std::string& reason);

    QuoteServer& m_server;
    SOCKET m_socket;
    std::string m_peer;
    std::string m_peerAddress;
    std::string m_user;
    bool m_loggedIn = false;
    bool m_push = false;
    bool m_dropped = false;
    bool m_silent = false;         // a fault: nothing is answered any more
    bool m_closeAfterFlush = false;
    std::string m_closeReason;
    int m_loginFailures = 0;
    uint64_t m_checkTicket = 0;    // the password check waited for
    uint8_t m_checkCode = 0;       // the request it answers: 3, 207 or 30
    bool m_checkFault = false;     // the fault fires on its reply
    std::string m_checkUser;
    std::string m_checkFresh;      // the new password of a change
    bool m_readPaused = false;
    int m_backlogSeconds = 0;
    uint8_t m_requestCode = 0;     // the request being answered (byte 0 of a code-2 reply)
    uint32_t m_lastSlowNotice = 0;
    bool m_slowNoticeSent = false;
    std::vector<uint8_t> m_delayed;  // replies held back by the delay fault
    uint32_t m_delayedDue = 0;       // tick count at which they go out; 0: none held
    QuotePush m_pushStream;
    uint32_t m_lastActivity = 0;
    wire::FrameReceiver m_receiver;
    std::vector<uint8_t> m_output;
    size_t m_outputSent = 0;
};
