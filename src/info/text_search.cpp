/*
 * Searches decoded text, either one GBK string or a ring of sections supplied by a callback.
 */
#include "info/text_search.h"

#include "platform/text.h"

namespace info {

int FindInGbk(std::string_view textGbk, const QString& needle, int from)
{
    if (needle.isEmpty())
        return -1;
    return int(GbkToQString(textGbk).indexOf(needle, from, Qt::CaseInsensitive));
}

SearchHit FindAcross(int sectionCount, const std::function<QString(int)>& textOf, const QString& needle, int section,
                     int from)
{
    if (needle.isEmpty() || sectionCount <= 0)
        return {};
    section = section < 0 || section >= sectionCount ? 0 : section;
    // The start section is visited twice. With 3 sections, starting in 1 at 50, the order is 1
    // from 50, then 2, 0, and 1 again, where only hits before 50 count.
    for (int step = 0; step <= sectionCount; ++step) {
        const int k = (section + step) % sectionCount;
        const int start = step == 0 ? from : 0;
        const QString text = textOf(k);
        const qsizetype at = text.indexOf(needle, start, Qt::CaseInsensitive);
        if (at >= 0 && (step < sectionCount || at < from))
            return SearchHit{k, int(at)};
    }
    return {};
}

}  // namespace info
