#pragma once

#include <string>
#include <string_view>

// A message text the server hands out (sysmsg.txt, update.txt, rtmsg.txt ...): GBK text whose first
// line may be "URL:<address>", the address of the window's "查看" button.
namespace info {

constexpr size_t kMaxLinkBytes = 511;
constexpr size_t kMaxMessageBytes = 1u << 20;

struct MessageText {
    std::string bodyGbk;
    std::string link;  // at most kMaxLinkBytes bytes; empty when the text has no link line
};

// Splits off a first line that begins with "URL:" (exact case).
MessageText SplitLinkLine(std::string_view textGbk);
// The file's text (at most kMaxMessageBytes); false when it cannot be read.
bool ReadMessageFile(const std::string& path, MessageText& out);

}  // namespace info
