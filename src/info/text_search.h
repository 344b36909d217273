#pragma once

#include <functional>
#include <string_view>

#include <QString>

// Finds a text in GBK texts by their decoded characters, so a hit never starts or ends inside a
// double-byte character.
namespace info {

struct SearchHit {
    int section = -1;  // -1: not found
    int position = 0;  // in characters of the decoded text
};

// The first hit at or after `from` in the decoded text; -1 when none. Case-insensitive for letters.
int FindInGbk(std::string_view textGbk, const QString& needle, int from);
// The next hit from (section, from) on, through the following sections and round to the start;
// textOf gives a section's decoded text.
SearchHit FindAcross(int sectionCount, const std::function<QString(int)>& textOf, const QString& needle, int section,
                     int from);

}  // namespace info
