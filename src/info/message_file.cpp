/*
 * Separates an optional link line from the body of a message, either from memory or from a file.
 */
#include "info/message_file.h"

#include "platform/files.h"

namespace info {

MessageText SplitLinkLine(std::string_view textGbk)
{
    MessageText m;
    const size_t eol = textGbk.find('\n');
    std::string_view first = textGbk.substr(0, eol);
    if (!first.empty() && first.back() == '\r')
        first.remove_suffix(1);
    // A line of just "URL:" also counts: it is removed from the body and the link stays empty.
    // Without a line end the whole text is the link line and the body is empty.
    if (first.size() > 3 && first.substr(0, 4) == "URL:") {
        m.link.assign(first.substr(4, kMaxLinkBytes));
        m.bodyGbk.assign(eol == std::string_view::npos ? std::string_view() : textGbk.substr(eol + 1));
    } else {
        m.bodyGbk.assign(textGbk);
    }
    return m;
}

bool ReadMessageFile(const std::string& path, MessageText& out)
{
    std::string bytes;
    if (!ReadWholeFile(path, kMaxMessageBytes, bytes))
        return false;
    out = SplitLinkLine(bytes);
    return true;
}

}  // namespace info
