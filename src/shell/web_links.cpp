/*
 * Reads name and address pairs for a menu from an INI file and opens an address in the desktop's
 * browser. ReadWebLinks does not judge addresses; the check runs when OpenWebAddress is called,
 * first on the raw bytes and then on the parsed QUrl, so a listed link can still be refused.
 */
#include "shell/web_links.h"

#include <cstdio>

#include <QDesktopServices>
#include <QUrl>

#include "platform/gbk.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace web {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && GbkCompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

}  // namespace

std::optional<WebLink> ParseWebEntry(std::string_view entry, int tag)
{
    // Only the first colon splits, so an address keeps its own: "Name:host:80" gives "Name" and
    // "host:80".
    const size_t colon = entry.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    WebLink link;
    link.nameGbk = std::string(entry.substr(0, colon));
    link.address = std::string(entry.substr(colon + 1));
    link.tag = tag;
    return link;
}

std::vector<WebLink> ReadWebLinks(const std::string& settingIni)
{
    std::vector<WebLink> links;
    for (int n = 1; n <= kMaxWebEntries; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "Web%d", n);
        const std::string entry = ReadProfileString("WEB", key, "", settingIni);
        if (entry.empty())
            break;
        // An entry without a colon is skipped but still uses up its number: if Web2 has none, Web1
        // and Web3 get tags 0 and 2.
        if (auto link = ParseWebEntry(entry, n - 1))
            links.push_back(std::move(*link));
    }
    return links;
}

std::string ReadWebMenuName(const std::string& settingIni)
{
    return ReadProfileString("WEB", "MenuName", Utf8ToGbk("网站").c_str(), settingIni);
}

bool IsOpenableUrl(std::string_view address)
{
    size_t hostStart = 0;
    if (StartsWithNoCase(address, "http://"))
        hostStart = 7;
    else if (StartsWithNoCase(address, "https://"))
        hostStart = 8;
    else
        return false;
    for (const char c : address) {
        // Unsigned, or GBK bytes from 0x80 up would be negative where char is signed and fail the
        // blank test.
        const auto b = uint8_t(c);
        if (b <= 0x20 || b == 0x7F || c == '"' || c == '\\')
            return false;
    }
    const size_t hostEnd = address.find_first_of("/?#", hostStart);
    const std::string_view host = address.substr(hostStart, hostEnd == std::string_view::npos ? hostEnd : hostEnd - hostStart);
    return !host.empty() && host.front() != ':' && host.front() != '@';
}

bool OpenWebAddress(std::string_view addressGbk)
{
    if (!IsOpenableUrl(addressGbk))
        return false;
    // Scheme and host are tested again as Qt parsed them, since the QUrl and not the raw text is
    // what gets opened.
    const QUrl url(GbkToQString(addressGbk), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
        url.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

}  // namespace web
