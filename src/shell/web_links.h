#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The web menu (N25) and the start-up page: addresses from INI files open in the desktop's browser only
// when they are http or https URLs, through the desktop's URL opener (never a shell or a program name).
namespace web {

constexpr int kMaxWebEntries = 256;

struct WebLink {
    std::string nameGbk;  // the part before the first colon
    std::string address;  // the rest (GBK bytes)
    int tag = 0;          // n - 1 of "Web%d"
};

// "name:address"; nothing for an entry without a colon.
std::optional<WebLink> ParseWebEntry(std::string_view entry, int tag);
// [WEB] "Web1", "Web2", ... of the file while not empty (at most kMaxWebEntries).
std::vector<WebLink> ReadWebLinks(const std::string& settingIni);
// [WEB] "MenuName" (GBK), default "网站".
std::string ReadWebMenuName(const std::string& settingIni);

// "http://" or "https://" (any letter case), a host, and no blank, control byte or quote.
bool IsOpenableUrl(std::string_view address);
// Hands an openable address to the desktop; false (nothing started) for any other.
bool OpenWebAddress(std::string_view addressGbk);

}  // namespace web
