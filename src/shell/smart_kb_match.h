#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/hot_keys.h"
#include "market/cache_records.h"

// What the smart keyboard searches: commands (the hot-key table), indicators, pages and the
// instruments of the per-market blocks. The main window supplies the live sources; tests fake them.
class ISmartKbSource {
public:
    virtual ~ISmartKbSource() = default;

    // The 82 hot-key records, or null.
    virtual const HOTKEY* HotKeys() const = 0;

    // Indicators numbered from 0 across all groups, in library order.
    virtual int IndicatorCount() const = 0;
    virtual std::string_view IndicatorName(int number) const = 0;         // GBK
    virtual std::string_view IndicatorDescription(int number) const = 0;  // GBK

    // Pages 1..PageCount (page 0 is the default page).
    virtual int PageCount() const = 0;
    virtual bool PageHasFile(int page) const = 0;
    virtual std::string PageTitle(int page) const = 0;  // GBK

    // The per-market blocks: markets 0..MarketCount-1, members in file order.
    virtual int MarketCount() const = 0;
    virtual int MemberCount(int market) const = 0;
    // The member's instrument record (null to skip it) and its 7-byte second code (null when the
    // market has none).
    virtual const market::NAMETBL* Member(int market, int member, const char** secondCode) const = 0;
    // Exact code lookup in one market (case-insensitive, no fall-back), null when absent.
    virtual const market::NAMETBL* FindCode(int market, std::string_view code) const = 0;
};

// One row of the smart keyboard's list.
struct SmartKbRow {
    enum Kind : uint16_t { Command = 0, Instrument = 1, Indicator = 2, Page = 3 };
    uint16_t kind;
    uint16_t index;  // hot-key record index, match-list position, indicator number or page number
};

// The matching rules of the smart keyboard on raw GBK bytes: code and name prefixes, pinyin
// initials of GB 2312 names, typed-digit and contract-year completions. The row list, the match
// list and the level-2 table are fixed arrays: a keystroke allocates nothing per instrument.
class SmartKbMatcher {
public:
    static constexpr int kMaxRows = 1024;
    static constexpr int kMaxMatches = 512;
    static constexpr int kLevel2Slots = 16;

    // Level-2 initials from [PYLEVEL2] of the given settings file (SETTING.INI).
    void LoadLevel2Initials(const std::string& settingsFile);
    // The same from the 26 values "A".."Z" (GBK); used by LoadLevel2Initials and tests.
    void SetLevel2Initials(const std::string (&letters)[26]);
    bool Level2Present() const { return m_level2Present; }

    // Rebuilds the rows for the typed text (GBK): commands, indicators, pages, then instruments.
    // currentYear is the local calendar year (the contract-year completion). True when any row.
    bool BuildMatchList(const ISmartKbSource& source, std::string_view text, int currentYear);
    // Fills the instrument match list only. True when it is not empty.
    bool FindInstruments(const ISmartKbSource& source, std::string_view text, int currentYear);

    // The initials test: the typed text matches consecutive characters anywhere in the name.
    bool MatchPinyinInitials(std::string_view name, std::string_view text) const;

    int RowCount() const { return m_rowCount; }
    const SmartKbRow& Row(int i) const { return m_rows[i]; }
    int MatchCount() const { return m_matchCount; }
    const market::NAMETBL& Match(int i) const { return m_matches[i]; }

private:
    void AddRow(uint16_t kind, int index);
    void AddCommandRows(const ISmartKbSource& source, std::string_view text);
    void AddIndicatorRows(const ISmartKbSource& source, std::string_view text);
    void AddPageRows(const ISmartKbSource& source, std::string_view text);
    void AppendMatch(const market::NAMETBL& record);
    void InsertMatchFirst(const market::NAMETBL& record);
    bool InitialMatches(char typed, const uint8_t* unit, int unitLength) const;

    int m_rowCount = 0;
    int m_matchCount = 0;
    SmartKbRow m_rows[kMaxRows] = {};
    market::NAMETBL m_matches[kMaxMatches] = {};
    uint16_t m_level2[26][kLevel2Slots] = {};  // big-endian code of each character, 0 = empty
    bool m_level2Present = false;
};

// ASCII-case-insensitive prefix test on GBK text: a double-byte character compares exactly.
bool StartsWithNoCase(std::string_view prefix, std::string_view text);
bool IsAsciiLetter(char c);
// The contract-year completion of a typed text ("SR105" -> "SR1105" in 2008); empty when none.
// Writes at most 7 bytes and a NUL into out; returns the length.
int CompleteContractYear(std::string_view text, int currentYear, char (&out)[8]);
