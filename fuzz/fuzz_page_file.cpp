// Page files and blocks.ini in: the first byte picks the reader, the rest is the file.
//
//   0 a page file (.ppg, every version): a page that reads must write and read back the same
//   1 blocks.ini (both forms) against a registry of two markets
//
// No crash, no hang, no read past the bytes; a damaged page is refused, never half built.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "market/block_group.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "views/page_file.h"

namespace {

class TwoMarkets final : public blocks::IMarketDirectory {
public:
    int MarketSlotCount() const override { return 2; }
    bool IsMarketLoaded(int m) const override { return m == 0 || m == 1; }
    std::string MarketFolder(int m) const override { return m == 0 ? "SHFE" : m == 1 ? "DCE" : ""; }
    std::string MarketName(int m) const override { return MarketFolder(m); }
    int InstrumentCount(int m) const override { return IsMarketLoaded(m) ? 3 : 0; }
    int ClassCount(int m) const override { return IsMarketLoaded(m) ? 2 : 0; }
    std::string ClassName(int, int c) const override { return c ? "B" : "A"; }
    bool Instrument(int m, int i, uint8_t& cls, std::string& code) const override
    {
        if (!IsMarketLoaded(m) || i < 0 || i >= 3)
            return false;
        cls = uint8_t(i % 2);
        code = std::string(1, char('a' + i)) + "0";
        return true;
    }
    int FindMarketByName(std::string_view n) const override { return n == "SHFE" ? 0 : n == "DCE" ? 1 : -1; }
    int FindInstrumentInMarketByCode(int m, std::string_view code) const override
    {
        if (!IsMarketLoaded(m) || code.size() != 2 || code[1] != '0' || code[0] < 'a' || code[0] > 'c')
            return -1;
        return code[0] - 'a';
    }
    bool ParseInstrument(std::string_view text, blocks::StockKey& key) const override
    {
        if (text.size() < 3 || (text[0] != '0') || (text[1] != '0' && text[1] != '1'))
            return false;
        const int m = text[1] - '0';
        const int i = FindInstrumentInMarketByCode(m, text.substr(2));
        return i >= 0 && blocks::ResolveKey(this, m, i, key);
    }
};

const std::string& Scratch()
{
    static const std::string folder = [] {
        std::random_device rd;
        std::string f = (std::filesystem::temp_directory_path() / ("vemo_fuzz_pages_" + std::to_string(rd()))).string() + "/";
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TwoMarkets directory;
    static const bool ready = [] {
        SetMessageBoxHandler([](HWND, const std::string&, const std::string&, UINT) { return IDOK; });
        views::SetPageEnvironment({Scratch(), Scratch()});
        blocks::SetMarketDirectory(&directory);
        return true;
    }();
    (void)ready;
    if (size < 1)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        TPageContent page;
        if (views::ReadPage(bytes, page) != PageReadResult::Ok)
            return 0;
        // What was read writes a sound page; from the second reading on, reading and writing
        // change nothing (the first may still settle keys and block ids).
        TPageContent second, third;
        const std::string w1 = views::WritePage(page.name, *page.top);
        if (views::ReadPage(w1, second) != PageReadResult::Ok)
            std::abort();
        const std::string w2 = views::WritePage(second.name, *second.top);
        if (views::ReadPage(w2, third) != PageReadResult::Ok || views::WritePage(third.name, *third.top) != w2)
            std::abort();
        return 0;
    }
    const std::string user = Scratch() + "blocks.ini";
    if (!WriteFileAtomic(user, bytes))
        return 0;
    TBlockGroup group(Scratch() + "none.ini", user, &directory);
    if (group.BlockCount() > TBlockGroup::kMaxBlocks)
        std::abort();
    return 0;
}
