// Cutting and expanding a recorded stream of compressed quote frames (code 8, 64 records of 128
// bytes a frame), read in 4096-byte pieces through the terminal's frame receiver. The figure is
// MB/s of expanded output; each iteration also runs the reference over the same frames: zlib's own
// uncompress for zlib frames, memcpy of the output for LCompressLite frames. The ratio is taken
// from the fastest run of each.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/lcompress_lite.h"
#include "market/frame_receiver.h"
#include "market/wire_compressor.h"
#include "market/wire_frame.h"

namespace {

// Builds each codec's stream once, outside the timed loops, then measures how quickly it turns
// back into records. Recorded takes frames from QuoteRecords in ascending order, compresses them,
// puts headers on them, and keeps the stream, the bodies and the plain records side by side.
// BM_CutAndExpand plays the stream through CutAndExpand and then times the reference over the
// stored bodies or records, while BM_LCompressLiteAlone decompresses the bodies with no headers or
// receiver involved. A frame expands to 64 * 128 = 8192 bytes, so one pass over 400 frames yields
// 3,276,800.
constexpr int kFrames = 400;
constexpr int kRecordsPerFrame = 64;
constexpr size_t kRecord = 128;
constexpr size_t kReadPiece = 4096;

// Quote records as the push stream carries them: 256 instruments in turn, prices walking by ticks,
// volumes growing, bid/ask around the last price.
std::vector<uint8_t> QuoteRecords(int frame)
{
    // Generator, prices and volumes carry over between calls, so frames must be requested in order
    // from 0. Frame 0 resets prices and volumes but not the generator, so the second recording
    // made in a run holds different numbers from the first.
    static std::mt19937 rng(11);
    static uint32_t prices[256];
    static float volumes[256];
    if (frame == 0)
        for (int i = 0; i < 256; ++i) {
            prices[i] = 3000 + uint32_t(i) * 97;
            volumes[i] = 0;
        }
    std::vector<uint8_t> out(kRecordsPerFrame * kRecord, 0);
    for (int r = 0; r < kRecordsPerFrame; ++r) {
        // Four frames make one round of the instruments: frame 5 starts at 320 % 256 = 64.
        const int i = (frame * kRecordsPerFrame + r) % 256;
        uint8_t* q = out.data() + size_t(r) * kRecord;
        q[0] = i < 128 ? 0 : 3;
        q[2] = uint8_t(i);
        // One letter, six digits and the terminator fill the eight bytes exactly, ending where the
        // time begins at offset 12.
        std::snprintf(reinterpret_cast<char*>(q + 4), 8, "%c%06d", i < 128 ? '6' : 'C', 1000 + i);
        const uint32_t time = (2026u << 20) | (12u << 16) | (31u << 11) | (10u << 6) | uint32_t(frame % 60);
        std::memcpy(q + 12, &time, 4);
        // A step of -2 to +2, cast to int before subtracting because unsigned arithmetic would
        // wrap. An instrument comes up 100 times per recording, so the lowest start, 3000, cannot
        // fall below 2800 and the subtractions below cannot wrap either.
        prices[i] = uint32_t(int(prices[i]) + int(rng() % 5) - 2);
        volumes[i] += float(rng() % 40);
        const uint32_t fields[5] = {prices[i] - 20, prices[i] - 8, prices[i] + 30, prices[i] - 40, prices[i]};
        std::memcpy(q + 16, fields, sizeof fields);
        std::memcpy(q + 36, &volumes[i], 4);
        const float amount = volumes[i] * float(prices[i]);
        std::memcpy(q + 40, &amount, 4);
        for (int level = 0; level < 3; ++level) {
            const uint32_t bid = prices[i] - uint32_t(level + 1), ask = prices[i] + uint32_t(level + 1);
            const float size = float(rng() % 200);
            std::memcpy(q + 52 + 4 * level, &bid, 4);
            std::memcpy(q + 64 + 4 * level, &size, 4);
            std::memcpy(q + 76 + 4 * level, &ask, 4);
            std::memcpy(q + 88 + 4 * level, &size, 4);
        }
    }
    return out;
}

struct Recording {
    std::vector<uint8_t> stream;                // the frames as they came off the wire
    std::vector<std::vector<uint8_t>> bodies;   // each frame's compressed body
    std::vector<std::vector<uint8_t>> outputs;  // each frame's expanded body
    size_t outputBytes = 0;
};

const Recording& Recorded(bool zlib)
{
    static Recording recordings[2];
    Recording& r = recordings[zlib ? 1 : 0];
    // A filled stream marks the recording as built, so later calls from either benchmark share it.
    if (!r.stream.empty())
        return r;
    wire::LiteCompressor lite;
    for (int f = 0; f < kFrames; ++f) {
        std::vector<uint8_t> records = QuoteRecords(f);
        std::vector<uint8_t> body;
        if (zlib)
            wire::CompressZlib(records.data(), records.size(), body);
        else
            lite.Compress(records.data(), records.size(), body);
        wire::FrameHeader h;
        h.code = 8;
        // The field has 16 bits, so a compressed body must stay within 65,535 bytes.
        h.length = uint16_t(body.size());
        h.flag = 1;
        uint8_t header[wire::kHeaderSize];
        wire::WriteHeader(h, header);
        r.stream.insert(r.stream.end(), header, header + sizeof header);
        r.stream.insert(r.stream.end(), body.begin(), body.end());
        // Has to come before records is moved from, two lines down.
        r.outputBytes += records.size();
        r.bodies.push_back(std::move(body));
        r.outputs.push_back(std::move(records));
    }
    return r;
}

// The terminal's path: reads of 4096 bytes into the receiver, every whole frame expanded.
size_t CutAndExpand(wire::FrameReceiver& rx, const Recording& r)
{
    size_t expanded = 0;
    size_t at = 0;
    while (at < r.stream.size()) {
        // A piece can end inside a frame; the receiver holds that tail until later pieces complete
        // it. The loop relies on Process leaving free space, since n = 0 would not advance it.
        const size_t n = std::min({kReadPiece, r.stream.size() - at, rx.FreeSize()});
        std::memcpy(rx.FreeSpace(), r.stream.data() + at, n);
        rx.Commit(n);
        at += n;
        const auto status = rx.Process([&](const wire::FrameHeader&, const uint8_t* body, size_t length) {
            benchmark::DoNotOptimize(body);
            expanded += length;
            return 0;
        });
        // Zero cannot equal the recorded output size, so a failure in the untimed pass stops the
        // program.
        if (status != wire::FrameReceiver::Status::Ok)
            return 0;
    }
    return expanded;
}

void CheckOrDie(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "bench_wire: %s\n", what);
        std::abort();
    }
}

void BM_CutAndExpand(benchmark::State& state)
{
    const bool zlib = state.range(0) == 1;
    state.SetLabel(zlib ? "zlib frames vs uncompress" : "LCompressLite frames vs memcpy");
    const Recording& r = Recorded(zlib);
    auto rx = std::make_unique<wire::FrameReceiver>(true);
    // The same receiver replays the stream in each iteration, which works because a complete pass
    // ends on a frame boundary with no tail left over.
    CheckOrDie(CutAndExpand(*rx, r) == r.outputBytes, "the stream does not expand whole");
    std::vector<uint8_t> scratch(wire::kMaxExpanded);
    double best = 1e9;
    double bestReference = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const size_t n = CutAndExpand(*rx, r);
        benchmark::DoNotOptimize(n);
        const auto t1 = std::chrono::steady_clock::now();
        for (size_t f = 0; f < r.bodies.size(); ++f) {
            if (zlib) {
                uint32_t out = 0;
                core::ZlibUncompress(r.bodies[f].data(), uint32_t(r.bodies[f].size()), scratch.data(),
                                     uint32_t(scratch.size()), out);
            } else {
                std::memcpy(scratch.data(), r.outputs[f].data(), r.outputs[f].size());
            }
            benchmark::DoNotOptimize(scratch.data());
            // Makes the writes to scratch count as observed; otherwise copies overwritten by the
            // next frame could be optimised away.
            benchmark::ClobberMemory();
        }
        const auto t2 = std::chrono::steady_clock::now();
        const double measured = std::chrono::duration<double>(t1 - t0).count();
        best = std::min(best, measured);
        bestReference = std::min(bestReference, std::chrono::duration<double>(t2 - t1).count());
        // Only the receiver's part is reported as iteration time, which needs UseManualTime at
        // registration; the reference loop shows up in the counters alone.
        state.SetIterationTime(measured);
    }
    const double mb = double(r.outputBytes) / 1e6;
    state.counters["MB_per_s"] = mb / best;
    state.counters["ref_MB_per_s"] = mb / bestReference;
    // Above 1 the receiver path is slower than its reference: 3 ms against 2 ms gives 1.5.
    state.counters["time_vs_ref"] = best / bestReference;
    state.counters["ratio_stream"] = double(r.stream.size()) / double(r.outputBytes);
}
BENCHMARK(BM_CutAndExpand)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

// The decompressor alone on the same LCompressLite frames, for the record.
void BM_LCompressLiteAlone(benchmark::State& state)
{
    const Recording& r = Recorded(false);
    LCompressLite lite;
    std::vector<uint8_t> out(wire::kMaxExpanded);
    for (auto _ : state) {
        for (const auto& body : r.bodies) {
            uint32_t n = 0;
            lite.Decompress(body.data(), uint32_t(body.size()), out.data(), uint32_t(out.size()), n);
            benchmark::DoNotOptimize(out.data());
        }
    }
    // Counts expanded bytes over the whole run, so this rate is an average, unlike the
    // fastest-pass MB_per_s above.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(r.outputBytes));
}
BENCHMARK(BM_LCompressLiteAlone)->Unit(benchmark::kMillisecond);

}  // namespace
