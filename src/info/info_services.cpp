/*
 * Joins the information views to the rest of the program through an installed request client and
 * URL opener, and builds the paths of their files. The path functions return an empty string when
 * a name is unknown or rejected, so callers have to test for it. The client and opener are
 * process-wide state that may be unset, which InfoRequests reports as null and OpenInfoLink as a
 * failure.
 */
#include "info/info_services.h"

#include <cstring>

#include "market/cache_records.h"
#include "market/market_data.h"
#include "market/market_env.h"
#include "market/market_slots.h"
#include "info/message_file.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/paths.h"

namespace info {
namespace {

// Not owned: whoever installs the client must keep it alive, or set null before it goes.
IInfoRequests* g_requests = nullptr;

UrlOpener& Opener()
{
    static UrlOpener opener;
    return opener;
}

std::string F10Path(STKPTR stock, int kind, const char* ext)
{
    TMarketData* store = stock.IsNone() ? nullptr : market::StoreAt(stock.market);
    if (!store)
        return {};
    const market::NAMETBL* name = store->Name(stock.index);
    // The code may fill its array without a NUL, hence the bounded length. Code 600000 with kind 2
    // gives the name 6000002 before the extension.
    const std::string code = name ? std::string(name->code, strnlen(name->code, sizeof name->code)) : std::string();
    if (code.empty() || !IsSafePathPart(code))
        return {};
    return store->InstrumentFile("base", code + std::to_string(kind), ext);
}

std::string UserFile(const char* folder, std::string_view fileName)
{
    // The name becomes part of a path, so it is checked before the folder is put in front of it.
    if (!IsSafePathPart(fileName))
        return {};
    return market::UserFolder() + folder + GbkToUtf8(fileName);
}

}  // namespace

void SetInfoRequests(IInfoRequests* requests) { g_requests = requests; }
IInfoRequests* InfoRequests() { return g_requests; }

std::string F10IndexPath(STKPTR stock, int kind) { return F10Path(stock, kind, ".idx"); }
std::string F10TextPath(STKPTR stock, int kind) { return F10Path(stock, kind, ".txt"); }
std::string NewsTextPath(std::string_view fileName) { return UserFile("data/info/", fileName); }
std::string NoteTextPath(std::string_view fileName) { return UserFile("data/notes/", fileName); }
std::string NoteListPath(int list)
{
    return market::UserFolder() + "data/notes/notes" + std::to_string(list) + ".ls2";
}

void SetUrlOpener(UrlOpener opener) { Opener() = std::move(opener); }

bool OpenInfoLink(std::string_view addressGbk)
{
    if (addressGbk.size() > kMaxLinkBytes) {
        MessageBox(0, "链接地址太长。  ", "错误", MB_OK | MB_ICONWARNING | MB_TOPMOST);
        return false;
    }
    // Calling an empty std::function throws, so the opener is tested first; unset and refusing
    // openers end in the same message.
    if (!Opener() || !Opener()(addressGbk)) {
        MessageBox(0, "无法启动浏览器。  ", "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
        return false;
    }
    return true;
}

}  // namespace info
