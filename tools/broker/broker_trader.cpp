// libbrokertrader.so: the broker trading library of this build. A thin client of the simulated
// broker served by vemo-quote-server (--broker-port): every request becomes one frame
// (broker_wire.h), every answer a block posted to the terminal as message 2566.
//
// The server list is the file named by $VEMO_BROKER_INI, else brokertrader.ini beside the library:
// lines "server=NAME,ADDRESS,PORT" (NAME GBK, ADDRESS an IPv4 number).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

#include "broker_link.h"
#include "broker_wire.h"
#include "trading/trader_api.h"

// Exports the C interface of the trading library and forwards it to the single BrokerLink in
// g_link. Initialize picks a server from the list file and starts the link; Finalize takes it
// down. A request turns its arguments into text fields and goes through Request, whose result says
// only whether the frame was accepted; the answer arrives later as a posted message. With no link,
// Request returns kNotLoggedIn and the session getters give empty texts. g_mutex guards g_link and
// g_tempFolder.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Server {
    std::string name;
    std::string address;
    uint16_t port = 0;
};

// Not recursive, and Request locks it, so a function that holds it must let go before it calls
// Request.
std::mutex g_mutex;
std::unique_ptr<BrokerLink> g_link;
std::string g_tempFolder;

std::string LibraryFolder()
{
    // The address of a function in this library makes dladdr name the file it was loaded from;
    // without a folder in that name the current directory is used.
    Dl_info info {};
    if (::dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) == 0 || !info.dli_fname)
        return ".";
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Read anew on each call, so an index stays valid only while the file is unchanged. A file that
// can't be opened gives an empty list, and reading stops at 32 servers.
std::vector<Server> ReadServers()
{
    const char* env = std::getenv("VEMO_BROKER_INI");
    // A variable that is set but empty counts as not set.
    const std::string path = env && *env ? std::string(env) : LibraryFolder() + "/brokertrader.ini";
    std::vector<Server> servers;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return servers;
    char line[512];
    while (servers.size() < 32 && std::fgets(line, sizeof(line), file)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The 7 erased below is the length of the prefix.
        if (text.rfind("server=", 0) != 0)
            continue;
        text.erase(0, 7);
        // Split at the first and last comma: "A,B,7001" has a = 1 and b = 3, giving "A", "B" and
        // 7001. With a single comma a equals b and the line is skipped. A comma is never the
        // second byte of a GBK character, so names don't break the split.
        const size_t a = text.find(','), b = text.rfind(',');
        if (a == std::string::npos || b == a)
            continue;
        const long port = std::strtol(text.c_str() + b + 1, nullptr, 10);
        // Checked before the cast to 16 bits, where 65537 would turn into 1.
        if (port <= 0 || port > 65535)
            continue;
        servers.push_back({text.substr(0, a), text.substr(a + 1, b - a - 1), uint16_t(port)});
    }
    std::fclose(file);
    return servers;
}

// A null buffer or a size of 0 is passed over, so callers may leave out results they don't want.
void CopyOut(char* out, size_t size, const std::string& text)
{
    if (out && size > 0)
        broker_wire::PutText(out, size, text);
}

// The lock is held through Send, so Finalize or a new Initialize can't destroy the link in the
// middle of it.
int Request(uint16_t op, const broker_wire::FieldWriter& fields = broker_wire::FieldWriter())
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_link)
        return trader_api::kNotLoggedIn;
    return g_link->Send(op, fields.Body());
}

std::string Number(double v)
{
    char text[40];
    // Ten significant digits without trailing zeros: 3520.0 gives "3520" and 0.1 + 0.2 gives
    // "0.3", free of binary rounding noise.
    std::snprintf(text, sizeof(text), "%.10g", v);
    return text;
}

// Reads at most max bytes, so an argument without a zero byte in that range is cut there; null
// gives an empty text.
std::string Text(const char* s, size_t max = 256) { return s ? std::string(s, strnlen(s, max)) : std::string(); }

}  // namespace

EXPORT int GetTraderDllVersion() { return trader_api::kVersion; }

EXPORT void GetNameOfTradeSystem(char* out) { CopyOut(out, trader_api::kNameSize, "Vemo 模拟期货交易"); }

EXPORT void GetShortNameOfTradeSystem(char* out) { CopyOut(out, trader_api::kShortNameSize, "VemoSim"); }

EXPORT int GetServerCount() { return int(ReadServers().size()); }

EXPORT void GetServerName(int index, char* out, int size)
{
    const std::vector<Server> servers = ReadServers();
    // An index out of range gives an empty name, and a size of 0 or less writes nothing.
    CopyOut(out, size > 0 ? size_t(size) : 0,
            index >= 0 && size_t(index) < servers.size() ? servers[size_t(index)].name : std::string());
}

// A result of 0 means the worker was started, not that the log-in succeeded; that outcome is
// posted as reply 9.
EXPORT int Initialize(uint32_t window, unsigned message, int serverIndex, const char* account, const char* password,
                      const char* /*consignIni*/)
{
    using Post = BrokerLink::PostFn;
    // Looked up among the symbols already loaded in the process, so the library needs no link-time
    // tie to the program that provides it.
    const auto post = reinterpret_cast<Post>(::dlsym(RTLD_DEFAULT, "VemoPostMessage"));
    if (!post)
        return trader_api::kInitFailed;
    const std::vector<Server> servers = ReadServers();
    // The account must not be empty, while an empty password is passed on for the broker to judge.
    if (serverIndex < 0 || size_t(serverIndex) >= servers.size() || !account || !password || !*account)
        return trader_api::kInitFailed;
    std::lock_guard<std::mutex> lock(g_mutex);
    // Destroys the old link, which joins its worker, before a new one exists, so two sessions
    // never post side by side. If the folder below can't be made, no link is left.
    g_link.reset();
    // Made once and kept for later log-ins. A new link numbers its files from 1 again and so
    // writes over those of the previous one.
    if (g_tempFolder.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vemo-broker-XXXXXX";
        // mkdtemp replaces the six X in place, so pattern holds the real folder name afterwards.
        if (!::mkdtemp(pattern.data()))
            return trader_api::kInitFailed;
        g_tempFolder = pattern;
    }
    const Server& server = servers[size_t(serverIndex)];
    g_link = std::make_unique<BrokerLink>(post, window, message, server.address, server.port, Text(account, 64),
                                          Text(password, 64), g_tempFolder);
    g_link->Start();
    return 0;
}

// The link is moved out under the lock but destroyed outside it: the destructor waits for the
// worker, and other calls meanwhile find no link instead of hanging on g_mutex. A second call
// finds null and does nothing.
EXPORT void Finalize()
{
    std::unique_ptr<BrokerLink> link;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        link = std::move(g_link);
    }
    link.reset();
}

// PostBlock allocates with malloc in this library, so the terminal gives blocks back here, where
// the matching free is used.
EXPORT void TraderDllFree(void* block) { std::free(block); }

// Empty until the first accepted log-in fills in the date.
EXPORT void GetTradeDate(char* out)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    CopyOut(out, trader_api::kTradeDateSize, g_link ? g_link->CurrentSession().tradeDate : std::string());
}

EXPORT void GetInvestor(char* name, char* account, char* password)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // One copy serves both texts, so name and account come from the same log-in answer. Before
    // that answer the name is empty and the account is the one given to Initialize.
    const BrokerLink::Session session = g_link ? g_link->CurrentSession() : BrokerLink::Session();
    CopyOut(name, trader_api::kInvestorSize, session.investorName);
    CopyOut(account, trader_api::kInvestorSize, session.account);
    if (password) {
        if (g_link)
            g_link->CopyPassword(password, trader_api::kInvestorSize);
        else
            password[0] = 0;
    }
}

EXPORT int QueryMoneyHistory(const char* start, const char* end)
{
    // Three exports share this request code and differ in the first field: "money", "statistics"
    // or "detail".
    return Request(broker_wire::kTextQuery, broker_wire::FieldWriter().Add("money").Add(Text(start)).Add(Text(end)));
}

EXPORT int QuerySettlementInfo(const char* date, int kind, int /*flag*/)
{
    return Request(broker_wire::kSettlement, broker_wire::FieldWriter().Add(Text(date, 16)).Add(std::to_string(kind)));
}

EXPORT int SettlementInfoConfirm() { return Request(broker_wire::kConfirm); }

EXPORT int QueryContract() { return Request(broker_wire::kContracts); }

// The fourth argument is the speculation flag, the fifth the direction (1 buy); the sixth is unused.
EXPORT int QueryMaxOrderVolume(const char* contract, const char* /*exchange*/, double price, int /*speculation*/,
                               int buy, int /*zero*/)
{
    return Request(broker_wire::kMaxVolume,
                   broker_wire::FieldWriter().Add(Text(contract, 8)).Add(Number(price)).Add(buy ? "1" : "0"));
}

// A result of 0 means the order was sent, and only then is orderRef filled in; on failure text
// gets the reason. What becomes of the order is told by later posts.
EXPORT int OrderInsert(const char* contract, const char* /*exchange*/, double price, int volume, int buy, int offset,
                       int speculation, char* orderRef, char* text)
{
    std::string ref;
    {
        // The block ends the lock before Request takes it again. The link may vanish in between,
        // which Request checks for itself.
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_link) {
            CopyOut(text, trader_api::kOrderTextSize, "未登录交易服务器。");
            return trader_api::kNotLoggedIn;
        }
        ref = g_link->NextOrderRef();
    }
    // The reference is already taken here, so a rejected order uses up a number and leaves a gap
    // in the sequence.
    if (volume <= 0 || offset < 0 || offset > 2 || !contract) {
        CopyOut(text, trader_api::kOrderTextSize, "委托参数错误。");
        return trader_api::kBadArgument;
    }
    const int rc = Request(broker_wire::kInsert, broker_wire::FieldWriter()
                                                     .Add(ref)
                                                     .Add(Text(contract, 8))
                                                     .Add(Number(price))
                                                     .Add(std::to_string(volume))
                                                     .Add(buy ? "1" : "0")
                                                     .Add(std::to_string(offset))
                                                     .Add(speculation ? "1" : "0"));
    if (rc != 0)
        CopyOut(text, trader_api::kOrderTextSize, rc == trader_api::kLinkDown ? "与交易服务器的连接已断开。" : "未登录交易服务器。");
    else
        CopyOut(orderRef, trader_api::kOrderRefSize, ref);
    return rc;
}

EXPORT int OrderAction(const CVemoOrderField* order, const char* reason)
{
    if (!order)
        return trader_api::kBadArgument;
    // The order is named to the broker by its reference alone. The field's size goes along because
    // it is a fixed array.
    return Request(broker_wire::kCancel,
                   broker_wire::FieldWriter().Add(broker_wire::FieldText(order->orderRef, sizeof(order->orderRef))).Add(Text(reason)));
}

EXPORT int QueryTradeStatistics(const char* start, const char* end)
{
    return Request(broker_wire::kTextQuery, broker_wire::FieldWriter().Add("statistics").Add(Text(start)).Add(Text(end)));
}

EXPORT int QueryTradingAccount(const char* date, int /*flag*/)
{
    return Request(broker_wire::kFunds, broker_wire::FieldWriter().Add(Text(date, 16)));
}

// The same request as QuerySinglePosition, with the contract field left empty.
EXPORT int QueryInvestorPosition() { return Request(broker_wire::kPositions, broker_wire::FieldWriter().Add("")); }

EXPORT int QuerySinglePosition(const char* contract, int /*direction*/, int /*hedge*/, int /*flag*/)
{
    return Request(broker_wire::kPositions, broker_wire::FieldWriter().Add(Text(contract, 8)));
}

EXPORT int QueryTrade() { return Request(broker_wire::kTrades); }

EXPORT int QueryOrder() { return Request(broker_wire::kOrders); }

// The reference isn't sent: this is the same request as QueryOrder, so a caller must pick its
// order from the replies.
EXPORT int QuerySingleOrder(const char* /*orderRef*/) { return Request(broker_wire::kOrders); }

EXPORT int ChangePassword(int kind, const char* oldPassword, const char* newPassword)
{
    // Both passwords are cut at 64 bytes, the same limit as in Initialize, so a new password is
    // sent in the same form at the next log-in.
    return Request(broker_wire::kPassword, broker_wire::FieldWriter()
                                               .Add(std::to_string(kind))
                                               .Add(Text(oldPassword, 64))
                                               .Add(Text(newPassword, 64)));
}

// The simulated exchange closes today's positions with close-today orders.
EXPORT int ProcessCloseToday(const char* exchange) { return exchange && std::strcmp(exchange, "FUTX") == 0 ? 1 : 0; }

EXPORT int QueryInvestorPositionDetail()
{
    // The empty fields hold the places of the start and end dates that the other text queries
    // send.
    return Request(broker_wire::kTextQuery, broker_wire::FieldWriter().Add("detail").Add("").Add(""));
}

EXPORT int QueryBrokerNotice() { return Request(broker_wire::kNotice); }

#ifndef VEMO_BROKER_NO_BANK
// With VEMO_BROKER_NO_BANK defined, the bank functions from here on aren't exported at all, so a
// lookup by name doesn't find them.
EXPORT int QueryBank() { return Request(broker_wire::kBanks); }

EXPORT int QueryBankBalance(const CVemoTransferBankField* bank, const char* /*bankAccount*/, const char* fundsPassword)
{
    if (!bank)
        return trader_api::kBadArgument;
    // The bank is identified by its bankId only; the bank account argument isn't sent.
    return Request(broker_wire::kBankBalance, broker_wire::FieldWriter()
                                                  .Add(broker_wire::FieldText(bank->bankId, sizeof(bank->bankId)))
                                                  .Add(Text(fundsPassword, 64)));
}

EXPORT int QueryBankTransferDetail(const CVemoTransferBankField* bank, const char* /*bankAccount*/)
{
    if (!bank)
        return trader_api::kBadArgument;
    return Request(broker_wire::kTransfers,
                   broker_wire::FieldWriter().Add(broker_wire::FieldText(bank->bankId, sizeof(bank->bankId))));
}

namespace {
int Transfer(uint16_t op, const CVemoTransferBankField* bank, const char* fundsPassword, double amount)
{
    // Written as a negation so that NaN is refused too: NaN <= 0 is false and would let it
    // through, while !(NaN > 0) is true.
    if (!bank || !(amount > 0))
        return trader_api::kBadArgument;
    return Request(op, broker_wire::FieldWriter()
                           .Add(broker_wire::FieldText(bank->bankId, sizeof(bank->bankId)))
                           .Add(Text(fundsPassword, 64))
                           .Add(Number(amount)));
}
}  // namespace

EXPORT int TransferBankToFuture(const CVemoTransferBankField* bank, const char* /*bankAccount*/,
                                const char* fundsPassword, double amount)
{
    // The direction of the money lies in the request code alone; the fields are the same both ways
    // and the amount is always positive.
    return Transfer(broker_wire::kToFutures, bank, fundsPassword, amount);
}

EXPORT int TransferFutureToBank(const CVemoTransferBankField* bank, const char* /*bankAccount*/,
                                const char* fundsPassword, double amount)
{
    return Transfer(broker_wire::kToBank, bank, fundsPassword, amount);
}
#endif
