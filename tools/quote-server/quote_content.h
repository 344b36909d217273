#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LiveInstrument;
namespace sim {
struct SimWorld;
}

// The information the quote server hands out besides prices: news, exchange notes, F10 and
// info-mine texts, ex-rights events, advice notes and the message files. Everything is made up
// from the seed and the trading days, so the same world always gives the same bytes. Texts are
// GBK. Record layouts: docs/protocol.md.
namespace content {

constexpr int kNewsItems = 120;
constexpr uint32_t kFirstNewsItem = 1001;
constexpr int kNoteLists = 5;
constexpr int kNotesPerList = 12;

struct NewsItem {
    uint32_t id = 0;
    uint32_t column = 0;  // 1..4
    uint32_t stamp = 0;   // packed time
    std::string title;    // GBK, at most 79 bytes
};

// Every news item, ascending by id.
std::vector<NewsItem> NewsItems(const sim::SimWorld& world);
// 92-byte news entries: the items above `reference` (older false; reference 0: the newest) or below
// it (older true), at most `limit`, ascending; column 0 takes every column.
std::vector<uint8_t> NewsEntries(const sim::SimWorld& world, bool older, uint32_t column, uint32_t reference,
                                 int limit);
// The text of an item; false for an unknown item.
bool NewsText(const sim::SimWorld& world, uint32_t id, std::string& text);

// notes<list>.ls2: 108-byte note records; empty for a list outside 0..4.
std::vector<uint8_t> NoteList(const sim::SimWorld& world, int list);
// The note "n<list>_<number>.txt"; false for any other name.
bool NoteText(const sim::SimWorld& world, const std::string& name, std::string& text);

// "<code><kind>.idx" (256-byte records) and "<code><kind>.txt"; kind 1 F10 sections, 2 info-mine.
std::vector<uint8_t> BaseIndex(const sim::SimWorld& world, const LiveInstrument& ins, int kind);
std::string BaseText(const sim::SimWorld& world, const LiveInstrument& ins, int kind);
// "<code>.Txt": the short profile.
std::string Profile(const LiveInstrument& ins);
// Ex-rights records of 36 bytes, a multiple of three of them (108-byte units), ascending; stocks only.
std::vector<uint8_t> ExRights(const sim::SimWorld& world, const LiveInstrument& ins);
// 108-byte advice records.
std::vector<uint8_t> Advice(const sim::SimWorld& world, const LiveInstrument& ins);

std::string SystemMessages(const sim::SimWorld& world);
// kind 3: the slow-network notice; other kinds: the real-time message of the day.
std::string RealTimeMessage(const sim::SimWorld& world, uint32_t kind);

}  // namespace content
