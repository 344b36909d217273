/*
 * Turns typed GBK text into the smart keyboard's list. BuildMatchList clears both arrays and then
 * runs the command, indicator, page and instrument steps in that order, which is also the row
 * order. FindInstruments fills the match array from digit completions, then from a scan of the
 * markets' members, testing prefixes first and pinyin initials second. Instrument rows hold
 * positions in that match array, so the two must be rebuilt together. When an array is full,
 * further entries are dropped silently.
 */
#include "shell/smart_kb_match.h"

#include <cstdio>
#include <cstring>

#include "platform/gbk.h"
#include "platform/profile.h"

using market::NAMETBL;

namespace {

// First GB 2312 code of each initial's range, A..Z, then one past the last level-1 character (座,
// 0xD7F9). I, U and V own empty ranges.
constexpr uint16_t kInitialStarts[27] = {
    0xB0A1, 0xB0C5, 0xB2C1, 0xB4EE, 0xB6EA, 0xB7A2, 0xB8C1, 0xB9FE, 0xBBF7, 0xBBF7, 0xBFA6, 0xC0AC, 0xC2E8, 0xC4C3,
    0xC5B6, 0xC5BE, 0xC6DA, 0xC8BB, 0xC8F6, 0xCBFA, 0xCDDA, 0xCDDA, 0xCDDA, 0xCEF4, 0xD1B9, 0xD4D1, 0xD7FA,
};

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Field(const char* field, size_t size) { return market::FieldText(field, size); }

// With equal lengths, a prefix match covers the whole text.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

}  // namespace

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// An empty prefix matches any text, so callers must rule out empty input themselves.
bool StartsWithNoCase(std::string_view prefix, std::string_view text)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const uint8_t b = uint8_t(prefix[i]);
        // Both bytes compare exactly because a GBK trail byte can fall in the ASCII letter range,
        // where case folding would equate two different characters. A lead byte that ends the
        // prefix goes to the plain comparison below, so a half-typed character still matches.
        if (IsGbkLeadByte(b) && i + 1 < prefix.size()) {
            if (prefix[i] != text[i] || prefix[i + 1] != text[i + 1])
                return false;
            ++i;
            continue;
        }
        if (UpperAscii(prefix[i]) != UpperAscii(text[i]))
            return false;
    }
    return true;
}

// Accepts one or two letters followed by one to three digits and inserts a decade digit between
// them. The first typed digit is taken as the last digit of a year.
int CompleteContractYear(std::string_view text, int currentYear, char (&out)[8])
{
    out[0] = 0;
    if (text.empty() || text.size() > 5 || !IsAsciiLetter(text[0]))
        return 0;
    const size_t letters = (text.size() > 1 && IsAsciiLetter(text[1])) ? 2 : 1;
    const size_t digits = text.size() - letters;
    if (digits < 1 || digits > 3)
        return 0;
    for (size_t i = letters; i < text.size(); ++i) {
        if (!IsDigit(text[i]))
            return 0;
    }
    const int year = currentYear < 0 ? 0 : currentYear;
    // A year digit below the current one belongs to the next decade. In 2008, "SR105" has 1 < 8,
    // so the decade goes from 0 to 1 and gives "SR1105", while "SR905" keeps decade 0 and gives
    // "SR0905". The modulo wraps decade 9 to 0.
    int decade = (year / 10) % 10;
    if (text[letters] - '0' < year % 10)
        decade = (decade + 1) % 10;
    size_t n = 0;
    for (size_t i = 0; i < letters; ++i)
        out[n++] = text[i];
    // Five typed characters at most plus this digit and the NUL make seven bytes, which fits out.
    out[n++] = char('0' + decade);
    for (size_t i = letters; i < text.size(); ++i)
        out[n++] = text[i];
    out[n] = 0;
    return int(n);
}

void SmartKbMatcher::LoadLevel2Initials(const std::string& settingsFile)
{
    std::string letters[26];
    for (int i = 0; i < 26; ++i) {
        const char key[2] = {char('A' + i), 0};
        char value[512] = {};
        GetPrivateProfileString("PYLEVEL2", key, "", value, sizeof(value), settingsFile);
        letters[i] = value;
    }
    SetLevel2Initials(letters);
}

// Replaces the whole table, so characters from an earlier call do not linger. Each value is read
// as byte pairs; an odd last byte is ignored, and so are characters beyond kLevel2Slots.
void SmartKbMatcher::SetLevel2Initials(const std::string (&letters)[26])
{
    std::memset(m_level2, 0, sizeof(m_level2));
    m_level2Present = false;
    for (int letter = 0; letter < 26; ++letter) {
        const std::string& value = letters[letter];
        int slot = 0;
        for (size_t i = 0; i + 1 < value.size() && slot < kLevel2Slots; i += 2) {
            const uint8_t hi = uint8_t(value[i]), lo = uint8_t(value[i + 1]);
            // A skipped pair takes no slot, so the filled slots stay contiguous from 0.
            if (hi < 0xA0 || lo < 0xA0)
                continue;
            m_level2[letter][slot++] = uint16_t(hi << 8 | lo);
            m_level2Present = true;
        }
    }
}

// Tests one typed character against one unit built by MatchPinyinInitials, whose single-byte units
// are already upper-cased.
bool SmartKbMatcher::InitialMatches(char typed, const uint8_t* unit, int unitLength) const
{
    if (typed == '.')
        return true;
    if (IsAsciiLetter(typed) && unitLength == 2) {
        const int letter = UpperAscii(typed) - 'A';
        const uint16_t code = uint16_t(unit[0] << 8 | unit[1]);
        // The upper bound is the next letter's start, which is why the table has 27 entries. For
        // 'a' the range is 0xB0A1 to 0xB0C4; for 'I' both bounds are 0xBBF7, so nothing matches
        // here.
        if (code >= kInitialStarts[letter] && code < kInitialStarts[letter + 1])
            return true;
        // Full-width capitals sit in GB 2312 row 0xA3 from 0xC1 on, so a typed 'b' also matches
        // the full-width B, 0xA3C2.
        if (unit[0] == 0xA3 && unit[1] == 0xC1 + letter)
            return true;
        if (m_level2Present) {
            for (uint16_t c : m_level2[letter]) {
                if (c != 0 && c == code)
                    return true;
            }
        }
        return false;
    }
    // Reached by digits, punctuation and letters facing a single-byte unit. A double-byte unit
    // cannot match, since its lead byte lies outside ASCII and the caller has refused typed bytes
    // from 0x80 up.
    return UpperAscii(typed) == char(unit[0]);
}

// Splits the name into units, then slides the typed text along them, one typed character per unit.
bool SmartKbMatcher::MatchPinyinInitials(std::string_view name, std::string_view text) const
{
    if (name.empty() || text.empty())
        return false;
    bool anyLetter = false;
    for (char c : text) {
        if (uint8_t(c) >= 0x80)
            return false;
        anyLetter = anyLetter || IsAsciiLetter(c);
    }
    // Without this, a text of dots alone would match any name with enough units, and plain digits
    // would match in the middle of names.
    if (!anyLetter)
        return false;

    // Units of the name: double-byte characters, upper-cased ASCII letters, digits. A name field
    // is at most a few bytes, so a fixed array holds them.
    constexpr int kMaxUnits = 64;
    uint8_t units[kMaxUnits][2];
    uint8_t lengths[kMaxUnits];
    int count = 0;
    for (size_t i = 0; i < name.size() && count < kMaxUnits;) {
        const uint8_t b = uint8_t(name[i]);
        if (IsGbkLeadByte(b)) {
            if (i + 1 >= name.size())
                break;  // a lead byte without its trail byte
            units[count][0] = b;
            units[count][1] = uint8_t(name[i + 1]);
            lengths[count++] = 2;
            i += 2;
            continue;
        }
        // Spaces and punctuation produce no unit, so typed initials match across them.
        if (IsAsciiLetter(char(b)) || IsDigit(char(b))) {
            units[count][0] = uint8_t(UpperAscii(char(b)));
            units[count][1] = 0;
            lengths[count++] = 1;
        }
        ++i;
    }

    const int n = int(text.size());
    // A text longer than the unit list never enters the loop and so fails.
    for (int j = 0; j + n <= count; ++j) {
        int k = 0;
        while (k < n && InitialMatches(text[size_t(k)], units[j + k], lengths[j + k]))
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

void SmartKbMatcher::AddRow(uint16_t kind, int index)
{
    if (m_rowCount >= kMaxRows)
        return;
    // The index is stored in 16 bits; the indicator and page loops stop at 0xFFFF so that it does
    // not wrap.
    m_rows[m_rowCount++] = SmartKbRow{kind, uint16_t(index)};
}

void SmartKbMatcher::AddCommandRows(const ISmartKbSource& source, std::string_view text)
{
    const HOTKEY* table = source.HotKeys();
    if (!table)
        return;
    // Record indices in the order of their order keys.
    static constexpr struct {
        int first, last;
    } kRuns[] = {{0, 0}, {81, 81}, {1, 42}, {73, 73}, {43, 60}, {74, 74}, {61, 72}, {76, 80}, {75, 75}};
    // The runs cover records 0 to 81 once each, so the table must hold all 82.
    for (const auto& run : kRuns) {
        for (int i = run.first; i <= run.last; ++i) {
            const HOTKEY& hk = table[i];
            const std::string_view keys = Field(hk.keys, sizeof(hk.keys));
            // The typed text must be a prefix of the record's keys, and records with other flags
            // are left out.
            if (hk.flags == kHotKeyEnter && !keys.empty() && StartsWithNoCase(text, keys))
                AddRow(SmartKbRow::Command, i);
        }
    }
}

void SmartKbMatcher::AddIndicatorRows(const ISmartKbSource& source, std::string_view text)
{
    const int count = source.IndicatorCount();
    for (int i = 0; i < count && i <= 0xFFFF; ++i) {
        if (StartsWithNoCase(text, source.IndicatorName(i)))
            AddRow(SmartKbRow::Indicator, i);
    }
}

void SmartKbMatcher::AddPageRows(const ISmartKbSource& source, std::string_view text)
{
    const int count = source.PageCount();
    // Page 0 is listed without a file check, and the count itself is included because pages run
    // from 1. Typing ".1" matches 1, 10 to 19, 100 and so on, as far as those pages have files.
    for (int n = 0; n <= count && n <= 0xFFFF; ++n) {
        char label[16];
        const int len = std::snprintf(label, sizeof(label), ".%d", n);
        if (!StartsWithNoCase(text, std::string_view(label, size_t(len))))
            continue;
        if (n == 0 || source.PageHasFile(n))
            AddRow(SmartKbRow::Page, n);
    }
}

void SmartKbMatcher::AppendMatch(const NAMETBL& record)
{
    if (m_matchCount < kMaxMatches)
        m_matches[m_matchCount++] = record;
}

// Puts an exact hit at the top by shifting the others down one place. Of several exact hits, the
// last one found ends up first.
void SmartKbMatcher::InsertMatchFirst(const NAMETBL& record)
{
    if (m_matchCount >= kMaxMatches)
        return;
    std::memmove(&m_matches[1], &m_matches[0], sizeof(NAMETBL) * size_t(m_matchCount));
    m_matches[0] = record;
    ++m_matchCount;
}

bool SmartKbMatcher::FindInstruments(const ISmartKbSource& source, std::string_view text, int currentYear)
{
    m_matchCount = 0;
    if (text.empty())
        return false;

    // Typed-digit completion: 3 digits -> 600ddd, 000ddd; 4 digits -> 00dddd, 60dddd.
    bool allDigits = true;
    for (char c : text)
        allDigits = allDigits && IsDigit(c);
    if (allDigits && (text.size() == 3 || text.size() == 4)) {
        // "001" is looked up as 600001 and then 000001, "0001" as 000001 and then 600001. Market 1
        // is asked when market 0 has no such code.
        const char* prefixes[2] = {text.size() == 3 ? "600" : "00", text.size() == 3 ? "000" : "60"};
        for (const char* prefix : prefixes) {
            char code[8];
            std::snprintf(code, sizeof(code), "%s%.*s", prefix, int(text.size()), text.data());
            const NAMETBL* hit = source.FindCode(0, code);
            if (!hit)
                hit = source.FindCode(1, code);
            if (hit)
                AppendMatch(*hit);
        }
    }

    char completionBuf[8];
    const int completionLength = CompleteContractYear(text, currentYear, completionBuf);
    const std::string_view completion(completionBuf, size_t(completionLength));

    const int markets = source.MarketCount();
    for (int m = 0; m < markets; ++m) {
        const int members = source.MemberCount(m);
        for (int i = 0; i < members; ++i) {
            // The scan ends once the array is full, so market and member order decide which
            // matches are kept.
            if (m_matchCount >= kMaxMatches)
                return true;
            const char* second = nullptr;
            const NAMETBL* record = source.Member(m, i, &second);
            if (!record)
                continue;
            const std::string_view code = Field(record->code, sizeof(record->code));
            const std::string_view name = Field(record->name, sizeof(record->name));
            const std::string_view alt = second ? Field(second, sizeof(market::CODE2::code)) : std::string_view();
            const bool prefix = StartsWithNoCase(text, code) || StartsWithNoCase(text, name) ||
                                (second && StartsWithNoCase(text, alt)) ||
                                (completionLength > 0 && second && StartsWithNoCase(completion, alt));
            if (prefix) {
                if (EqualsNoCase(text, code) || (second && EqualsNoCase(text, alt)))
                    InsertMatchFirst(*record);
                else
                    AppendMatch(*record);
            } else if (MatchPinyinInitials(name, text)) {
                AppendMatch(*record);
            }
        }
    }
    return m_matchCount > 0;
}

bool SmartKbMatcher::BuildMatchList(const ISmartKbSource& source, std::string_view text, int currentYear)
{
    m_rowCount = 0;
    // Cleared here as well as in FindInstruments, because empty text returns before that call and
    // must leave both lists empty.
    m_matchCount = 0;
    if (text.empty())
        return false;
    AddCommandRows(source, text);
    AddIndicatorRows(source, text);
    AddPageRows(source, text);
    FindInstruments(source, text, currentYear);
    // Instruments come last, so they are the first to be cut when the other rows use up kMaxRows.
    for (int i = 0; i < m_matchCount; ++i)
        AddRow(SmartKbRow::Instrument, i);
    return m_rowCount > 0;
}
