/*
 * Turns a BrokerBook into line-based text and back. Text writes an account's own line before the
 * positions, orders, trades and transfers that name it, and Load depends on that order, because it
 * takes such a line only once its account is known. Strings that may be empty pass through Word
 * and Unword, and raw records through Hex and Unhex, so a field is not lost when a line is split
 * at blanks. The functions share no state beyond the book they are given.
 */
#include "broker_store.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "broker_book.h"
#include "platform/files.h"

namespace broker_store {

namespace {

// Writes two lowercase digits per byte, high half first: the bytes 0x0A 0xFF become "0aff". Empty
// input gives "-", so the field still counts as a word when the line is read back with >>.
std::string Hex(const void* data, size_t size)
{
    static const char* const kDigits = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = static_cast<const uint8_t*>(data)[i];
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out.empty() ? "-" : out;
}

// The length must match exactly, so a record saved with another struct size is refused. When a
// pair fails to parse, the bytes before it are already in out; callers keep out only on true.
bool Unhex(const std::string& text, void* out, size_t size)
{
    if (text.size() != size * 2)
        return false;
    for (size_t i = 0; i < size; ++i) {
        unsigned v = 0;
        if (std::sscanf(text.c_str() + 2 * i, "%2x", &v) != 1)
            return false;
        static_cast<uint8_t*>(out)[i] = uint8_t(v);
    }
    return true;
}

// An empty string would vanish between two blanks and shift the fields after it, so "-" stands in
// for it.
std::string Word(const std::string& s) { return s.empty() ? "-" : s; }
std::string Unword(const std::string& s) { return s == "-" ? std::string() : s; }

}  // namespace

bool Save(const std::string& path, const BrokerBook& book) { return WriteFileAtomic(path, Text(book)); }

std::string Text(const BrokerBook& book)
{
    std::ostringstream out;
    // 17 significant digits let any double read back unchanged; the stream's default of 6 would
    // turn 1234567.89 into 1.23457e+06.
    out.precision(17);
    out << "vemo-broker 1\ndate " << Word(book.TradeDate()) << "\n";
    for (const auto& [name, a] : book.Accounts()) {
        out << "account " << name << ' ' << a.balance << ' ' << a.bank << ' ' << Word(a.confirmedDate) << ' '
            << a.nextRef << ' ' << a.nextSysId << ' ' << Hex(a.investorName.data(), a.investorName.size()) << "\n";
        for (int s = 0; s < 2; ++s)
            for (const auto& [code, p] : s == 0 ? a.longs : a.shorts)
                out << (s == 0 ? "long " : "short ") << name << ' ' << code << ' ' << p.today << ' ' << p.yesterday
                    << ' ' << p.todayCost << ' ' << p.yesterdayCost << "\n";
        // The record's memory is written as it lies, so these lines depend on the struct's layout;
        // after a change of its size Load skips them.
        for (const CVemoOrderField& o : a.orders)
            out << "order " << name << ' ' << Hex(&o, sizeof(o)) << "\n";
        for (const Trade_Lite& t : a.trades)
            out << "trade " << name << ' ' << Hex(&t, sizeof(t)) << "\n";
        for (const BrokerBook::TransferRecord& t : a.transfers)
            out << "transfer " << name << ' ' << Word(t.serial) << ' ' << Word(t.date) << ' ' << Word(t.time) << ' '
                << t.kind << ' ' << t.amount << "\n";
    }
    return std::move(out).str();
}

bool Load(const std::string& path, BrokerBook& book, int& skippedLines)
{
    // Set before the early returns, so the caller never reads a stale count.
    skippedLines = 0;
    if (!FileExists(path))
        return true;
    std::string bytes;
    if (!ReadWholeFile(path, kMaxFileBytes, bytes))
        return false;
    std::istringstream in(bytes);
    std::string line;
    // An empty file fails here too, since there is no first line to read.
    if (!std::getline(in, line) || line != "vemo-broker 1")
        return false;
    auto& accounts = book.MutableAccounts();
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, name;
        words >> kind;
        // Stays false for an unknown kind, a missing name or an account not yet read, so those
        // lines are counted as skipped.
        bool ok = false;
        if (kind == "date") {
            std::string date;
            ok = bool(words >> date);
            if (ok)
                book.SetTradeDate(Unword(date));
        } else if (words >> name && !name.empty()) {
            if (kind == "account") {
                BrokerBook::Account a;
                std::string confirmed, investor;
                ok = bool(words >> a.balance >> a.bank >> confirmed >> a.nextRef >> a.nextSysId >> investor);
                if (ok) {
                    a.confirmedDate = Unword(confirmed);
                    if (investor != "-") {
                        // Two digits make a byte, so 10 digits give 5 bytes. An odd count is
                        // rounded down here and then fails the length check in Unhex: 7 digits
                        // give 3 bytes, which would need 6.
                        a.investorName.resize(investor.size() / 2);
                        ok = investor.size() <= 128 && Unhex(investor, a.investorName.data(), a.investorName.size());
                    }
                }
                // A second account line with the same name replaces the whole account, with the
                // positions and records read for it so far.
                if (ok)
                    accounts[name] = std::move(a);
            } else if (accounts.count(name)) {
                BrokerBook::Account& a = accounts[name];
                if (kind == "long" || kind == "short") {
                    std::string code;
                    BrokerBook::Position p;
                    ok = bool(words >> code >> p.today >> p.yesterday >> p.todayCost >> p.yesterdayCost) &&
                         p.today >= 0 && p.yesterday >= 0 && code.size() < 8;
                    if (ok)
                        (kind == "long" ? a.longs : a.shorts)[code] = p;
                } else if (kind == "order" || kind == "trade") {
                    std::string hex;
                    ok = bool(words >> hex);
                    if (ok && kind == "order") {
                        CVemoOrderField o;
                        // Lines beyond kMaxOrders are dropped and counted as skipped; trades below
                        // have the same limit.
                        ok = Unhex(hex, &o, sizeof(o)) && a.orders.size() < BrokerBook::kMaxOrders;
                        if (ok)
                            a.orders.push_back(o);
                    } else if (ok) {
                        Trade_Lite t;
                        ok = Unhex(hex, &t, sizeof(t)) && a.trades.size() < BrokerBook::kMaxOrders;
                        if (ok)
                            a.trades.push_back(t);
                    }
                } else if (kind == "transfer") {
                    BrokerBook::TransferRecord t;
                    ok = bool(words >> t.serial >> t.date >> t.time >> t.kind >> t.amount);
                    if (ok) {
                        t.serial = Unword(t.serial);
                        t.date = Unword(t.date);
                        t.time = Unword(t.time);
                        a.transfers.push_back(t);
                    }
                }
            }
        }
        // Blank lines are ignored without being counted.
        if (!ok && !line.empty())
            ++skippedLines;
    }
    // Loading is not a change that needs saving, so the flag is cleared even when lines were
    // skipped.
    book.SetDirty(false);
    return true;
}

}  // namespace broker_store
