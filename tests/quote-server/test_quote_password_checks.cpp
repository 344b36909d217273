// The password checks' worker pool: answers as queued calls on the application thread, the bounds
// per address and in total, the order by priority, and checks dropped unanswered.
#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/messages.h"
#include "quote_password_checks.h"
#include "server_fixture.h"

namespace {

constexpr UINT kAnswer = 0x0400 + 1;

class Answers final : public IMessageTarget {
public:
    Answers() { hwnd = RegisterMessageTarget(this); }
    ~Answers() override { UnregisterMessageTarget(hwnd); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == kAnswer) {
            order.push_back(uint64_t(wParam));
            got[uint64_t(wParam)] = int(lParam);
        }
        return 0;
    }
    // Runs the event loop until n answers came, at most ms milliseconds.
    bool WaitFor(size_t n, int ms = 30000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (got.size() < n && std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return got.size() >= n;
    }
    HWND hwnd = 0;
    std::vector<uint64_t> order;
    std::map<uint64_t, int> got;
};

QuoteAccounts::Record RecordOf(const char* password)
{
    QuoteAccounts accounts;
    EXPECT_TRUE(accounts.SetPassword("demo", password));
    return accounts.Find("demo");
}

TEST(QuotePasswordChecks, AnswersRightWrongAndUnknownNames)
{
    qstest::App();
    Answers answers;
    QuotePasswordChecks checks;
    checks.Start(answers.hwnd, kAnswer);
    const QuoteAccounts::Record demo = RecordOf("secret");
    const uint64_t right = checks.Submit("10.0.0.1", 0, demo, "secret");
    const uint64_t wrong = checks.Submit("10.0.0.1", 0, demo, "secreT");
    const uint64_t unknown = checks.Submit("10.0.0.1", 0, QuoteAccounts::Record {}, "");
    ASSERT_TRUE(right && wrong && unknown);
    ASSERT_TRUE(answers.WaitFor(3));
    EXPECT_EQ(answers.got[right], QuotePasswordChecks::kRight);
    EXPECT_EQ(answers.got[wrong], QuotePasswordChecks::kWrong);
    EXPECT_EQ(answers.got[unknown], QuotePasswordChecks::kWrong);
    EXPECT_EQ(checks.Waiting(), 0u);
}

TEST(QuotePasswordChecks, BoundedPerAddressAndInTotalAndTheLowPriorityGoesFirst)
{
    qstest::App();
    Answers answers;
    QuotePasswordChecks checks;
    checks.Start(answers.hwnd, kAnswer);
    const QuoteAccounts::Record demo = RecordOf("secret");
    std::vector<uint64_t> tickets;
    // Checks ahead, so that those of the address below cannot be done before its share is tried.
    for (int i = 0; i < 100; ++i)
        tickets.push_back(checks.Submit("10.0.1." + std::to_string(i / 4), 1, demo, "wrong"));
    for (size_t i = 0; i < QuotePasswordChecks::kMaxPerAddress; ++i)
        tickets.push_back(checks.Submit("10.0.0.1", 3, demo, "wrong"));
    EXPECT_EQ(checks.Submit("10.0.0.1", 0, demo, "secret"), 0u);  // the address's share is taken
    EXPECT_EQ(std::count(tickets.begin(), tickets.end(), 0u), 0);
    // Fill the queue from other addresses until it refuses (bounded).
    for (int i = 0; i < 4 * int(QuotePasswordChecks::kMaxWaiting); ++i) {
        const uint64_t t = checks.Submit("10.0.2." + std::to_string(i / 4), 3, demo, "wrong");
        if (!t)
            break;
        tickets.push_back(t);
    }
    EXPECT_LE(checks.Waiting(), QuotePasswordChecks::kMaxWaiting);
    // A check of lower priority number still gets in, ahead of the waiting ones.
    const uint64_t good = checks.Submit("10.0.0.9", 0, demo, "secret");
    ASSERT_NE(good, 0u);
    const uint64_t forgotten = tickets[tickets.size() / 2];
    checks.Forget(forgotten);
    ASSERT_TRUE(answers.WaitFor(tickets.size()));  // all but the forgotten one, and the good one
    EXPECT_EQ(answers.got.count(forgotten), 0u);
    EXPECT_EQ(answers.got[good], QuotePasswordChecks::kRight);
    size_t position = 0;
    while (position < answers.order.size() && answers.order[position] != good)
        ++position;
    EXPECT_LT(position, tickets.size() / 4);  // ahead of the most that waited before it
    // At most one was pushed out for it, the newest of the highest priority number.
    int busy = 0;
    for (const auto& [ticket, answer] : answers.got) {
        if (answer == QuotePasswordChecks::kBusy) {
            ++busy;
            EXPECT_EQ(ticket, tickets.back());
        } else if (ticket != good) {
            EXPECT_EQ(answer, QuotePasswordChecks::kWrong);
        }
    }
    EXPECT_LE(busy, 1);
    EXPECT_EQ(checks.Waiting(), 0u);
}

TEST(QuotePasswordChecks, StopDropsTheWaitingChecksUnanswered)
{
    qstest::App();
    Answers answers;
    QuotePasswordChecks checks;
    checks.Start(answers.hwnd, kAnswer);
    const QuoteAccounts::Record demo = RecordOf("secret");
    int submitted = 0;
    for (int i = 0; i < 64; ++i)
        submitted += checks.Submit("10.0.2." + std::to_string(i), 0, demo, "wrong") != 0;
    checks.Stop();
    EXPECT_EQ(checks.Submit("10.0.0.1", 0, demo, "secret"), 0u);
    // The workers are joined: every answer there will be is posted already.
    answers.WaitFor(size_t(submitted), 300);
    EXPECT_LT(answers.got.size(), size_t(submitted));
    EXPECT_EQ(checks.Waiting(), 0u);
}

}  // namespace
