#pragma once

#include <string>

class BrokerBook;

// The simulated broker's books on disk: one text file, replaced atomically on every save. Lines:
//   vemo-broker 1
//   date yyyymmdd
//   account NAME BALANCE BANK CONFIRMED-DATE NEXT-REF NEXT-SYSID INVESTOR-NAME-HEX
//   long|short NAME CODE TODAY YESTERDAY TODAY-COST YESTERDAY-COST
//   order NAME HEX(192-byte order record)      trade NAME HEX(96-byte trade record)
//   transfer NAME SERIAL DATE TIME KIND AMOUNT
// A line that does not parse is skipped (counted); a missing file is an empty book.
namespace broker_store {

constexpr size_t kMaxFileBytes = 64u << 20;

bool Save(const std::string& path, const BrokerBook& book);
// The file's text of the book (what Save writes).
std::string Text(const BrokerBook& book);
// False when the file exists but cannot be read or is not a broker file.
bool Load(const std::string& path, BrokerBook& book, int& skippedLines);

}  // namespace broker_store
