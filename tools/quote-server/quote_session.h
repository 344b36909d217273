#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "market/frame_receiver.h"
#include "market/wire_frame.h"
#include "platform/socket.h"

class QuoteServer;

// One client connection of the quote server: reads request frames through the frame cutter,
// answers the log-in phase (codes 3, 207, 202, 206, 6, 34, 30) and heartbeats, and queues reply
// frames in a bounded output buffer that FD_WRITE drains. Any bad input drops this connection.
class QuoteSession {
public:
    static constexpr size_t kMaxPendingOutput = 4u << 20;
    static constexpr int kMaxReadsPerEvent = 64;

    QuoteSession(QuoteServer& server, SOCKET s, std::string peer);
    ~QuoteSession();
    QuoteSession(const QuoteSession&) = delete;
    QuoteSession& operator=(const QuoteSession&) = delete;

    // False when the connection is to be dropped (the reason is logged).
    bool OnReadable();
    bool OnWritable();

    SOCKET Socket() const { return m_socket; }
    const std::string& Peer() const { return m_peer; }
    const std::string& PeerAddress() const { return m_peerAddress; }
    bool LoggedIn() const { return m_loggedIn; }
    bool IsPush() const { return m_push; }
    uint32_t LastActivity() const { return m_lastActivity; }
    size_t PendingOutput() const { return m_output.size() - m_outputSent; }

private:
    int HandleFrame(const wire::FrameHeader& header, const uint8_t* body, size_t length);
    int OnLogin(const uint8_t* body, size_t length);
    int OnDataServerLogin(const uint8_t* body, size_t length);
    int OnVersionOrPush(const uint8_t* body, size_t length);
    int OnFileRequest(const uint8_t* body, size_t length);
    int OnNameTable(const uint8_t* body, size_t length);
    int OnSecondCodes(const uint8_t* body, size_t length);
    int OnChangePassword(const uint8_t* body, size_t length);

    // Splits a reply into frames of at most 8192 body bytes: each frame gets prefix + a chunk
    // of data cut at a multiple of recordSize. At least one frame is sent.
    bool SendReply(uint8_t code, const uint8_t* prefix, size_t prefixLength, const uint8_t* data, size_t length,
                   size_t recordSize);
    bool SendError(const char* textUtf8);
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
    uint32_t m_lastActivity = 0;
    wire::FrameReceiver m_receiver;
    std::vector<uint8_t> m_output;
    size_t m_outputSent = 0;
};
