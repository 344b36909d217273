#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "market/reply_handler_quotes.h"
#include "market/wire_compressor.h"

class QuoteLive;
struct LiveInstrument;

// The quote record of push frames (code 8) and of replies 9 and 102 (reply::BuildQuoteRecord's
// layout) of an instrument at server time `time` (packed) and second; and its day-values record.
using reply::kQuoteRecordSize;
void BuildQuoteRecord(const LiveInstrument& ins, uint32_t time, int second, uint8_t* out);
void BuildDayValuesRecord(const LiveInstrument& ins, uint32_t time, uint8_t* out);

enum class PushCompression { Zlib, Lite, Plain, Mixed };

// The push stream of one connection: its subscription (code 100 replaces it) and the code-8
// frames of the records that moved since they were last sent, the instruments taken in turn.
class QuotePush {
public:
    static constexpr int kMaxKeys = 256;
    static constexpr size_t kSubscribeBody = 774;
    static constexpr int kRecordsPerFrame = 64;

    // Code 100: 0 market, 1 flag, 2-3 count, 4-771 keys (market u8, index u16). False when the body
    // is not 774 bytes or the count is above 256. Unknown keys are kept (they never move).
    bool Subscribe(const uint8_t* body, size_t length);
    // Appends whole code-8 frames to `frames`: every subscribed record once after a subscription
    // (each after its day-values record, sent again on a new trading day), then the ones that
    // moved, at most `budget` records. The number of quote records appended.
    int Collect(const QuoteLive& live, int budget, PushCompression mode, std::vector<uint8_t>& frames);
    size_t Count() const { return m_keys.size(); }

private:
    struct Key {
        uint8_t market;
        uint16_t index;
        uint32_t sentSerial;
        bool sent;
        uint32_t sentDay;  // the trading day whose day values were sent
    };
    void Flush(PushCompression mode, std::vector<uint8_t>& frames);
    // Room for one more record in the frame being filled (flushes a full one).
    uint8_t* Append(PushCompression mode, std::vector<uint8_t>& frames);

    std::vector<Key> m_keys;
    size_t m_cursor = 0;
    bool m_snapshot = false;
    uint32_t m_frameCount = 0;
    std::vector<uint8_t> m_records;
    std::vector<uint8_t> m_packed;
    wire::LiteCompressor m_lite;
};
