// The reply handler against hostile bodies: every reply code with short, long and random bodies,
// frames out of order, names that are not plain: no crash (ASan / UBSan), nothing written outside
// the user and program folders, unknown codes refused.
#include <filesystem>
#include <random>

#include "market_fixture.h"

#include "market/market_data.h"
#include "market/market_slots.h"
#include "store-support/installed_stores.h"
#include "market/news_index.h"
#include "market/normal_clnt_queue.h"
#include "market/reply_handler.h"

namespace {

// Feeds TReplyHandler random bodies over a fixed set of reply codes, lengths and frame positions,
// then checks its return value and the files left on disk. The fixture installs a market with one
// instrument and sets up separate user and program folders, so that some bodies can name something
// that exists. One handler runs behind an idle queue and must leave no tick folder; a second,
// without a queue, must create it. They share one user folder, so the idle-queue run has to come
// first. The sender here only satisfies the queue: it reports success and sends nothing.
class NoSender : public IRequestSender {
public:
    int SendQueued(REQUEST&) override { return kSent; }
    void OnSendFailed() override {}
    void OnCompleted(const REQUEST&, uint8_t) override {}
};

class ReplyHandlerTest : public MarketFolder {
protected:
    void SetUp() override
    {
        MarketFolder::SetUp();
        // Cutting the last four characters of Cfg() leaves the folder above it. The result has to
        // keep its trailing separator, because names are appended to it directly.
        m_root = Cfg().substr(0, Cfg().size() - 4);
        m_prog = m_root + "prog/";
        std::filesystem::create_directories(m_prog);
        // Slot 0 gets a single instrument, cu2603, the same name the aimed bodies carry.
        m_store = &m_stores.Install(0, TestMarket("fut", "fut"), User(), 1,
                                    [](int, NAMETBL& name, REALREC&) { name = TestName("cu2603"); });
        m_news.Load(User());
    }
    void TearDown() override
    {
        m_stores.Clear();
        m_store = nullptr;
        MarketFolder::TearDown();
    }
    // Every regular file under the test's root that is outside the user and program folders.
    std::vector<std::string> StrayFiles() const
    {
        std::vector<std::string> out;
        for (auto it = std::filesystem::recursive_directory_iterator(m_root);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            const std::string p = it->path().string();
            // rfind(prefix, 0) != 0 means the path does not start with that prefix.
            if (it->is_regular_file() && p.rfind(User(), 0) != 0 && p.rfind(m_prog, 0) != 0 &&
                p.rfind(Cfg(), 0) != 0)
                out.push_back(p);
        }
        return out;
    }

    std::string m_root, m_prog;
    store_support::InstalledStores m_stores;
    TMarketData* m_store = nullptr;
    TNewsIndex m_news;
};

TEST_F(ReplyHandlerTest, HostileBodiesOfEveryCodeAreHandledSafely)
{
    const uint8_t codes[] = {1, 2, 6, 9, 10, 11, 12, 15, 16, 18, 20, 21, 30, 31, 33, 40, 41, 101, 102, 203, 204};
    const size_t lengths[] = {0, 1, 2, 3, 5, 6, 9, 10, 13, 17, 18, 19, 100, 129, 4096, 8192, 16384};
    // Pairs of count and index: a single frame, a series of three in order, then {2, 1}, a last
    // frame whose first one never came.
    const std::pair<uint16_t, uint16_t> frames[] = {{1, 0}, {3, 0}, {3, 1}, {3, 2}, {2, 1}};
    // The fixed seed makes a failing body come back on the next run.
    std::mt19937 rng(3);
    std::vector<uint8_t> body(16384);
    const auto feed = [&](TReplyHandler& handler, int rounds) {
        handler.SetUserPath(User());
        handler.SetProgramPath(m_prog);
        handler.SetNewsIndex(&m_news);
        for (int round = 0; round < rounds; ++round) {
            for (uint8_t code : codes) {
                for (size_t length : lengths) {
                    for (const auto& [count, index] : frames) {
                        for (auto& b : body)
                            b = uint8_t(rng());
                        if (rng() % 2 && length > 0) {  // aim at the known market and instrument
                            body[0] = code == 12 || code == 15 || code == 16 ? uint8_t(rng() % 3) : 0;
                            // The name takes 8 bytes from offset 1, or from offset 2 for code 12,
                            // so it needs up to 10 bytes: length 9 stays random, length 10 is
                            // aimed.
                            if (length > 9)
                                std::memcpy(body.data() + (code == 12 ? 2 : 1), "cu2603\0\0", 8);
                        }
                        wire::FrameHeader h;
                        h.code = code;
                        h.count = count;
                        h.index = index;
                        // For 16384 bytes the header says 8192, so header and real length disagree
                        // there.
                        h.length = uint16_t(std::min<size_t>(length, 8192));
                        SCOPED_TRACE(::testing::Message() << int(code) << " " << length << " " << index << "/" << count);
                        EXPECT_EQ(handler.HandleReply(h, body.data(), length), 0);
                    }
                }
            }
        }
        handler.Reset();
    };
    // With a request queue that waits for nothing, no file reply is written.
    NoSender sender;
    TRequestQueue queue(&sender);
    TReplyHandler asked(&queue);
    feed(asked, 1);
    EXPECT_FALSE(std::filesystem::exists(User() + "data/fut/tick"));
    // Without a queue to ask every file reply is taken: the writers are reached.
    TReplyHandler unchecked(nullptr);
    feed(unchecked, 3);
    EXPECT_EQ(StrayFiles(), std::vector<std::string>{});
    // Shows that the writers really ran; without it the check for stray files could pass with
    // nothing written.
    EXPECT_TRUE(std::filesystem::exists(User() + "data/fut/tick"));
    for (auto it = std::filesystem::recursive_directory_iterator(m_root);
         it != std::filesystem::recursive_directory_iterator(); ++it)
        EXPECT_NE(it->path().extension(), ".part") << it->path();
}

TEST_F(ReplyHandlerTest, UnknownCodesAreRefused)
{
    NoSender sender;
    TRequestQueue queue(&sender);
    TReplyHandler handler(&queue);
    const uint8_t body[32] = {};
    // None of these values is in the code list of the test above.
    for (int code : {0, 3, 4, 5, 7, 8, 13, 34, 77, 99, 100, 103, 200, 202, 205, 206, 207, 255}) {
        wire::FrameHeader h;
        h.code = uint8_t(code);
        EXPECT_LT(handler.HandleReply(h, body, sizeof body), 0) << code;
    }
}

}  // namespace
