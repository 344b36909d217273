#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "market/stkptr.h"

class QWidget;

// What the information views ask of the rest of the program: the request client (with the user's
// rights), the folders their files lie in, and the desktop's URL opener. The main window installs them;
// tests install fakes.
namespace info {

class IInfoRequests {
public:
    virtual ~IInfoRequests() = default;
    // False when no request was sent (no client, no right, nothing needed).
    virtual bool RequestF10Index(STKPTR stock, uint8_t kind, uint32_t tag) = 0;
    virtual bool RequestF10Text(STKPTR stock, uint8_t kind, const std::string& keyGbk, int32_t start,
                                int32_t length) = 0;
    // older 0: items newer than the newest of the column; 1: older than its oldest (column 0 = any).
    virtual bool RequestNewsIndex(int older, uint32_t column) = 0;
    virtual bool RequestNews(uint32_t id) = 0;
    virtual bool RequestNotes(int list) = 0;
    virtual bool RequestNoteText(int market, const std::string& name, uint16_t number) = 0;
};

void SetInfoRequests(IInfoRequests* requests);
IInfoRequests* InfoRequests();

// "<market folder>/base/<code><kind>.idx" / ".txt"; empty for an unknown instrument or unsafe code.
std::string F10IndexPath(STKPTR stock, int kind);
std::string F10TextPath(STKPTR stock, int kind);
// <user folder>data/info/<name> and data/notes/<name>; empty when the name fails the safe-name check.
std::string NewsTextPath(std::string_view fileName);
std::string NoteTextPath(std::string_view fileName);
std::string NoteListPath(int list);

// Opens a link of a text through the opener the main window installs (the desktop's URL opener, which
// takes http and https addresses only). Shows "链接地址太长。  " beyond 511 characters and
// "无法启动浏览器。  " when nothing was opened.
using UrlOpener = std::function<bool(std::string_view addressGbk)>;
void SetUrlOpener(UrlOpener opener);
bool OpenInfoLink(std::string_view addressGbk);

}  // namespace info
