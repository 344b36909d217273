// Trading paths. BM_OrderRoundTrip: OrderInsert through the real libbrokertrader.so to the simulated
// broker of a vemo-quote-server child on loopback, until the handler has applied the accepted push
// (21) and the fill (22, 21); median and 99th percentile over 2 000 orders (a buy opening, then a
// sell closing today, round the contracts). BM_BareTcpRoundTrip, the reference: a request of the insert frame's
// size and a reply of the three answers' size over loopback TCP to an echo thread, the same number of
// times. BM_ReplyHandling: 10 000 order and trade replies (accepted, fill, filled) applied to the
// record arrays; BM_MemcpyAppend, its reference: a 192-byte copy and an array append per reply.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <QTimer>

#include "broker/broker_session.h"
#include "core/earray.h"
#include "platform/gbk.h"
#include "platform/socket.h"
#include "trading/trade_engine.h"
#include "trading/trade_texts.h"

namespace {

using Clock = std::chrono::steady_clock;
// Both round-trip benchmarks use this count, so their percentiles rest on the same number of
// samples.
constexpr int kOrders = 2000;
// 12 + 14 + 40 = 66 bytes. The echo thread and the client size their buffers from this constant
// and the next, so neither side waits for bytes the other doesn't send.
constexpr size_t kRequestBytes = 12 + 7 * 2 + 40;             // the insert frame
// 36 + 192 + 96 + 192 = 516 bytes, sent as one block rather than as three answers.
constexpr size_t kReplyBytes = 3 * 12 + 192 + 96 + 192;        // 21, 22, 21

// Sorts the caller's samples in place and reads by index without interpolating: 2000 samples give
// the median at index 1000 and the 99th percentile at index 1980. The vector must not be empty.
void Percentiles(benchmark::State& state, std::vector<double>& us)
{
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
}

void BM_OrderRoundTrip(benchmark::State& state)
{
    trading_test::EnsureApp();
    // Declared before the terminal side, so the broker is destroyed after it and outlives the
    // session that talks to it.
    broker_test::BrokerProcess broker;
    // Quotes that change often: each change offers new depth to the alternating orders.
    if (!broker.Start(0, {"--rate", "1000"}).empty()) {
        state.SkipWithError("the broker did not start");
        return;
    }
    trading_test::BoxRecorder boxes;
    broker_test::TerminalSide side;
    if (!side.Bind(broker.BrokerPort()) || !side.LogIn()) {
        state.SkipWithError("no log-in");
        return;
    }
    // Each contract's quote offers its own depth: the orders go round all of them (open, close today).
    const std::vector<CContractInfo> contracts = side.engine->Contracts();
    const TTraderDll& dll = trading::TraderDll();
    // The GUI thread sleeps until the next posted reply (the timer bounds each wait).
    QTimer wake;
    wake.start(50);
    // The condition is tested before the clock, so one that already holds returns without
    // processing an event. WaitForMoreEvents may block with nothing queued; the 50 ms timer then
    // wakes it, so the 10 second limit is still checked.
    auto waitUntil = [](const auto& done) {
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (Clock::now() > end)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    };
    std::vector<double> us;
    for (auto _ : state) {
        // The percentiles describe one pass of orders; with Iterations(1) the benchmark's own time
        // is that of the whole pass.
        us.clear();
        for (int i = 0; i < kOrders; ++i) {
            char ref[trader_api::kOrderRefSize] = {};
            char text[trader_api::kOrderTextSize] = {};
            const bool buy = i % 2 == 0;
            // i / 2 keeps a buy and the sell after it on the same contract: orders 0 and 1 use
            // contract 0, orders 2 and 3 contract 1, wrapping at the end of the list.
            const CContractInfo& contract = contracts[size_t(i / 2) % contracts.size()];
            // The clock starts before the insert call, so the time spent inside the call counts
            // towards the round trip.
            const auto start = Clock::now();
            if (dll.OrderInsert(contract.code, contract.exchange, 0, 1, buy, buy ? 0 : 2, 1, ref, text) != 0) {
                state.SkipWithError("insert refused");
                return;
            }
            // The reference is read only after the insert has succeeded; it is what ties the
            // record awaited below to this order.
            const std::string key(trading::FieldText(ref));
            const CVemoOrderField* order = nullptr;
            const bool done = waitUntil([&] {
                // Only the last record is compared, which is enough because the next order is sent
                // after this one has filled. The record is looked up again on each check, so no
                // pointer into the array is kept while events change it.
                const int at = side.engine->Orders().Count() - 1;
                order = at >= 0 && trading::FieldText(side.engine->Orders()[at].orderRef) == key
                            ? &side.engine->Orders()[at]
                            : nullptr;
                return order && order->orderStatus == order_state::kAllTraded;
            });
            if (!done) {
                state.SkipWithError("no fill");
                return;
            }
            us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
    }
    Percentiles(state, us);
}
BENCHMARK(BM_OrderRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

// A stream socket may deliver a block in pieces, say 400 and then 116 of 516 bytes, so this reads
// until the full size has arrived. A closed connection or an error gives false, with the buffer
// possibly partly filled.
bool ReadFull(SOCKET s, char* data, size_t size)
{
    while (size > 0) {
        const int n = sock::Recv(s, data, int(size), 0);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The sending counterpart of ReadFull: it continues after a partial send and gives false once the
// socket accepts no more.
bool SendFull(SOCKET s, const char* data, size_t size)
{
    while (size > 0) {
        const int n = sock::Send(s, data, int(size), 0);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

void BM_BareTcpRoundTrip(benchmark::State& state)
{
    sock::Address address;
    // Port 0 lets the system choose a free port; after the bind, LocalPort tells which one, and
    // the address is resolved again with it for the client.
    sock::Resolve("127.0.0.1", 0, sock::kAfUnspec, address);
    const SOCKET listener = sock::Open(address.family, sock::kSockStream, 0);
    sock::Bind(listener, address);
    // Listening starts before the thread and the connect, so the connection can queue even if the
    // echo thread hasn't reached Accept yet.
    sock::Listen(listener, 1);
    sock::Resolve("127.0.0.1", sock::LocalPort(listener), sock::kAfUnspec, address);
    std::thread echo([listener] {
        const SOCKET s = sock::Accept(listener, nullptr);
        std::vector<char> request(kRequestBytes), reply(kReplyBytes, 'r');
        while (ReadFull(s, request.data(), request.size()) && SendFull(s, reply.data(), reply.size())) {
        }
        closesocket(s);
    });
    const SOCKET client = sock::Open(address.family, sock::kSockStream, 0);
    sock::Connect(client, address, 2000);
    std::vector<char> request(kRequestBytes, 'q'), reply(kReplyBytes);
    std::vector<double> us;
    for (auto _ : state) {
        us.clear();
        for (int i = 0; i < kOrders; ++i) {
            const auto start = Clock::now();
            if (!SendFull(client, request.data(), request.size()) || !ReadFull(client, reply.data(), reply.size())) {
                state.SkipWithError("loopback failed");
                break;
            }
            us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
    }
    // Closing the client ends the echo thread's ReadFull and with it its loop. Joining first would
    // wait forever, as the thread would still be reading.
    closesocket(client);
    echo.join();
    closesocket(listener);
    // A failure in the first exchange leaves no samples, and Percentiles needs at least one.
    if (!us.empty())
        Percentiles(state, us);
}
BENCHMARK(BM_BareTcpRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr int kReplies = 10000;

// The replies of 3 333 orders: accepted (21), its fill (22), filled (21); blocks are kept, not freed.
struct ReplySet {
    std::vector<CVemoOrderField> orders;
    std::vector<Trade_Lite> trades;
    std::vector<std::pair<WPARAM, LPARAM>> replies;
    ReplySet()
    {
        // The replies hold addresses of elements in these two vectors, so neither may reallocate.
        // The loop stores 6666 orders and 3333 trades, within the reserve. A copied ReplySet would
        // still point into the original's records.
        orders.reserve(kReplies);
        trades.reserve(kReplies);
        // Adds three replies at a time while they fit: the last round goes from 9996 to 9999.
        for (int i = 0; replies.size() + 3 <= size_t(kReplies); ++i) {
            CVemoOrderField o {};
            char ref[16];
            std::snprintf(ref, sizeof(ref), "%12d", i + 1);
            trading::PutField(o.orderRef, sizeof(o.orderRef), ref);
            trading::PutField(o.code, sizeof(o.code), "SR2701");
            trading::PutField(o.orderSysId, sizeof(o.orderSysId), ref);
            o.direction = '0';
            o.openClose = '0';
            o.submitStatus = '3';
            o.orderStatus = '3';
            o.volume = 1;
            o.volumeLeft = 1;
            o.limitPrice = 4000;
            orders.push_back(o);
            Trade_Lite t {};
            trading::PutField(t.code, sizeof(t.code), "SR2701");
            std::memcpy(t.orderRef, o.orderRef, sizeof(t.orderRef));
            std::memcpy(t.orderSysId, o.orderSysId, sizeof(t.orderSysId));
            t.direction = '0';
            t.openClose = '0';
            t.price = 4000;
            t.volume = 1;
            trades.push_back(t);
            o.orderStatus = '0';
            o.volumeTraded = 1;
            o.volumeLeft = 0;
            orders.push_back(o);
            // The accepted state is the last but one record and the filled state the last;
            // push_back copied o, so changing it afterwards left the accepted record as it was.
            replies.push_back({21, LPARAM(&orders[orders.size() - 2])});
            replies.push_back({22, LPARAM(&trades.back())});
            replies.push_back({21, LPARAM(&orders.back())});
        }
    }
};

// Assigns only the three entries below; an engine path that needs another one needs it added here.
TTraderDll BenchBinding()
{
    TTraderDll d {};
    d.GetTraderDllVersion = [] { return 8; };
    d.TraderDllFree = [](void*) {};
    d.ProcessCloseToday = [](const char* exchange) { return std::strcmp(exchange, "FUTX") == 0 ? 1 : 0; };
    return d;
}

void BM_ReplyHandling(benchmark::State& state)
{
    const ReplySet set;
    TTraderDll dll = BenchBinding();
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh engine for each iteration, built off the clock, so every pass applies the
        // replies to empty arrays rather than updating the orders of the pass before.
        TTradeEngine engine(dll, "");
        state.ResumeTiming();
        for (const auto& [w, l] : set.replies)
            engine.OnTradeReply(w, l);
        benchmark::DoNotOptimize(engine.Orders().Count());
    }
    // The inverted rate is time divided by replies, in seconds: an iteration of 1 ms over 9999
    // replies gives about 1.0e-7, which the console shows as about 100n.
    state.counters["ns_per_reply"] =
        benchmark::Counter(double(set.replies.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReplyHandling);

void BM_MemcpyAppend(benchmark::State& state)
{
    // Built the same way as in BM_ReplyHandling, so both per-reply counters divide by the same
    // 9999 replies.
    const ReplySet set;
    for (auto _ : state) {
        state.PauseTiming();
        EArray<CVemoOrderField> array(128);
        state.ResumeTiming();
        CVemoOrderField record;
        for (const auto& [w, l] : set.replies) {
            std::memcpy(&record, reinterpret_cast<const void*>(l), sizeof(record));
            array.Add(record);
        }
        benchmark::DoNotOptimize(array.Count());
    }
    state.counters["ns_per_reply"] =
        benchmark::Counter(double(set.replies.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_MemcpyAppend);

}  // namespace
