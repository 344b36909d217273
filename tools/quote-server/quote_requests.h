#pragma once

#include <cstddef>
#include <cstdint>

class QuoteLive;

// Where the request handlers put their answers (the session's output).
class QuoteReplySink {
public:
    virtual ~QuoteReplySink() = default;
    // A reply cut into frames: each frame holds prefix + a chunk of data cut at a multiple of
    // recordSize (0: anywhere). At least one frame is sent.
    virtual bool SendReply(uint8_t code, const uint8_t* prefix, size_t prefixLength, const uint8_t* data,
                           size_t length, size_t recordSize) = 0;
    // Code 2 with a text (UTF-8 here, GBK on the wire) answering a request of requestCode.
    virtual bool SendText(uint8_t requestCode, const char* textUtf8) = 0;
};

// The answers to the requests of a logged-in request connection, from the live simulated market.
// Body layouts of requests and replies: docs/protocol.md, "Requests and replies".
class QuoteRequests {
public:
    enum Result { kHandled, kUnknown, kBadBody, kFailed };

    explicit QuoteRequests(QuoteLive& live) : m_live(live) {}

    // kUnknown: not a request of this table; kBadBody: its body length is wrong (the peer is
    // dropped); kFailed: the sink refused the reply.
    Result Handle(uint8_t code, const uint8_t* body, size_t length, QuoteReplySink& out);

private:
    Result Bars(const uint8_t* body, QuoteReplySink& out);
    Result Snapshot(const uint8_t* body, QuoteReplySink& out);
    Result Detail(const uint8_t* body, QuoteReplySink& out);
    Result InstrumentFile(uint8_t code, const uint8_t* body, size_t length, QuoteReplySink& out);
    Result Trend(const uint8_t* body, QuoteReplySink& out);
    Result News(const uint8_t* body, size_t length, QuoteReplySink& out);
    Result Notes(const uint8_t* body, size_t length, QuoteReplySink& out);
    Result Base(uint8_t code, const uint8_t* body, QuoteReplySink& out);
    Result Sort(const uint8_t* body, QuoteReplySink& out);
    Result Messages(uint8_t code, const uint8_t* body, QuoteReplySink& out);

    QuoteLive& m_live;
};
