/*
 * Turns the text of an indicator source into compiled indicators inside a CVmIndexManager.
 * ReadSource goes line by line in two modes: outside a formula a line is a KEY: value pair that
 * sets the current group or fills the pending indicator, and inside one it is collected raw until
 * END. END compiles the indicator and moves it into the current group, so GROUP, INDICATOR, its
 * settings and FORMULA must come in that order. The helpers in detail do the trimming, case
 * folding and number checks.
 */
#pragma once

// Reader of the indicator source files of resources/indicators (format in
// resources/indicators/README.md). Texts are UTF-8 in the files and GBK in
// the library.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "formula/vm_index.h"
#include "formula/vm_index_manager.h"
#include "platform/gbk.h"

namespace indexlib {

// Where and why reading stopped. Lines count from 1; a fault found at the end of the text carries
// the number of the last line read.
struct SourceError {
    std::string file;
    int line = 0;
    std::string message;
};

namespace detail {

inline std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return std::string();
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters pass through unchanged.
inline std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

// The whole text must be a number: "12" passes, while "12x" and empty text fail. out is written
// even on failure.
inline bool Number(const std::string& text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0';
}

}  // namespace detail

// Parses one source file's text into the library (groups appended or
// merged by name); false with err filled at the first fault. Every
// indicator is compiled and must compile.
inline bool ReadSource(const std::string& fileName, const std::string& text, CVmIndexManager& library,
                       SourceError& err)
{
    using namespace detail;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    CVmIndexGroup* group = nullptr;
    // Holds the unfinished indicator from INDICATOR to END, so an early return frees it; non-null
    // also means that a FORMULA is still owed.
    std::unique_ptr<CVmIndex> index;
    bool inFormula = false;
    std::string formula;
    auto fail = [&](const std::string& message) {
        err = {fileName, lineNo, message};
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        if (inFormula) {
            // Tested on the trimmed, upper-cased line, so an indented "end" closes the formula
            // too, and a formula can't hold a line of just that word.
            if (Upper(Trim(raw)) == "END") {
                inFormula = false;
                // Converted before compiling, so the byte position in an error message counts GBK
                // bytes, not bytes of the source file.
                const std::string gbk = Utf8ToGbk(formula);
                if (!index->Compile(gbk.c_str(), true))
                    return fail(std::string(index->name) + ": " + index->errorMessage + " at byte " +
                                std::to_string(index->errorPosition));
                index->flags |= CVmIndex::SystemIndicator;
                // release() empties index, which lets the next INDICATOR line pass its check.
                group->Add(index.release());
            } else {
                formula += raw;
                formula += '\n';
            }
            continue;
        }
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        // Splits at the first colon only, so a value may itself contain colons, as in "FORMULA:
        // A:B".
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            return fail("expected KEY: value");
        const std::string key = Upper(Trim(line.substr(0, colon)));
        const std::string value = Trim(line.substr(colon + 1));
        if (key == "GROUP") {
            const std::string name = Utf8ToGbk(value);
            // The length is checked after conversion, in GBK bytes: a name of 15 two-byte
            // characters takes 30 and fits, 16 take 32 and fail.
            if (name.empty() || name.size() > 31)
                return fail("group name must have 1 to 31 bytes");
            group = library.FindGroup(name.c_str());
            if (!group) {
                group = new CVmIndexGroup(name.c_str());
                library.AddGroup(group);
            }
        } else if (key == "INDICATOR") {
            if (!group)
                return fail("INDICATOR before GROUP");
            if (index)
                return fail("INDICATOR before the FORMULA of the previous one");
            if (value.empty() || value.size() > 15)
                return fail("indicator name must have 1 to 15 bytes");
            if (library.FindIndex(value.c_str()))
                return fail("indicator " + value + " defined twice");
            index = std::make_unique<CVmIndex>();
            std::snprintf(index->name, sizeof(index->name), "%s", value.c_str());
        } else if (!index) {
            return fail(key + " outside an indicator");
        } else if (key == "DESCRIPTION") {
            const std::string gbk = Utf8ToGbk(value);
            if (gbk.size() > 511)
                return fail("description longer than 511 bytes");
            std::snprintf(index->description, sizeof(index->description), "%s", gbk.c_str());
        } else if (key == "PLACEMENT") {
            double p = 0;
            if (!Number(value, p) || (p != 0 && p != 1 && p != 2))
                return fail("PLACEMENT is 0, 1 or 2");
            // Clears the old placement bits first, so a repeated PLACEMENT replaces the earlier
            // one; 1 followed by 2 would otherwise combine to 3.
            index->flags = (index->flags & ~uint32_t(CVmIndex::PlacementMask)) | uint32_t(p);
        } else if (key == "PARAM") {
            std::istringstream words(value);
            std::string name, v[4];
            words >> name >> v[0] >> v[1] >> v[2] >> v[3];
            CVmIndexParam param{};
            // Order is default, min, max, step, and only the step may be missing. "N 12 1 100"
            // gives 12, 1, 100 and the preset step 1.
            double d[4] = {0, 0, 0, 1};
            for (int i = 0; i < 4; ++i) {
                if (v[i].empty() && i == 3)
                    break;
                if (!Number(v[i], d[i]))
                    return fail("PARAM name default min max [step]");
            }
            if (name.empty() || name.size() > 15 || d[1] > d[0] || d[0] > d[2])
                return fail("PARAM needs a name of 1 to 15 bytes and min <= default <= max");
            std::snprintf(param.name, sizeof(param.name), "%s", name.c_str());
            param.defaultValue = param.value = d[0];
            param.min = d[1];
            param.max = d[2];
            param.step = d[3];
            if (!index->AddParam(param))
                return fail("parameter repeated or more than 16");
        } else if (key == "NOTES") {
            std::string notes = value;
            // Turns each typed backslash-n into a line break. The replacement holds no backslash,
            // so searching from the start again still ends.
            for (size_t at; (at = notes.find("\\n")) != std::string::npos;)
                notes.replace(at, 2, "\r\n");
            index->SetNotes(Utf8ToGbk(notes).c_str());
        } else if (key == "FORMULA") {
            inFormula = true;
            // Text after the colon becomes the first formula line; assigning also drops the
            // formula of the previous indicator.
            formula = value.empty() ? std::string() : value + "\n";
        } else {
            return fail("unknown key " + key);
        }
    }
    // Catches a text that ends inside a formula or after an INDICATOR that never reached one.
    if (inFormula || index)
        return fail("indicator without FORMULA ... END");
    return true;
}

}  // namespace indexlib
