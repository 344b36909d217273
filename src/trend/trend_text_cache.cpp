/*
 * Serves Width and Draw from a four-way cache of laid-out texts keyed by font id, font generation
 * and text. Both go through Find, which returns a match or lays the text out over the least
 * recently used place. SetFont clears nothing: it raises the font's generation, so older slots
 * stop matching.
 */
#include "trend/trend_text_cache.h"

#include <cstring>

#include <QFontMetrics>
#include <QPainter>
#include <QTransform>

void TTrendTextCache::SetFont(int id, const QFont& font)
{
    FontState& f = m_fonts[size_t(Clamp(id))];
    // Ascent 0 marks a font not set yet, so a first call with a default QFont still gets through.
    if (f.font == font && f.ascent != 0)
        return;
    f.font = font;
    f.ascent = QFontMetrics(font).ascent();
    ++f.generation;
}

const TTrendTextCache::Slot& TTrendTextCache::Find(int id, const char* text)
{
    id = Clamp(id);
    const size_t n = strnlen(text, kMaxBytes);
    uint32_t h = 2166136261u ^ uint32_t(id);
    for (size_t i = 0; i < n; ++i)
        h = (h ^ uint8_t(text[i])) * 16777619u;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    // Four places per text: texts that share them keep their layouts (the least recently used
    // gives way).
    const FontState& f = m_fonts[size_t(id)];
    // Rounds down to a group of four, which needs a power-of-two table: h = 1030 gives 6, then
    // places 4 to 7.
    const size_t at = h & (m_slots.size() - 1) & ~size_t(kWays - 1);
    ++m_clock;
    size_t oldest = at;
    for (size_t k = at; k < at + kWays; ++k) {
        Slot& s = m_slots[k];
        // The zero at key[n] keeps "10" from matching a stored "100".
        if (s.font == id && s.generation == f.generation && std::strncmp(s.key, text, n) == 0 && s.key[n] == 0) {
            s.used = m_clock;
            return s;
        }
        if (s.used < m_slots[oldest].used)
            oldest = k;
    }
    Slot& slot = m_slots[oldest];
    slot.used = m_clock;
    slot.font = id;
    slot.generation = f.generation;
    std::memcpy(slot.key, text, n);
    slot.key[n] = 0;
    const QString s = QString::fromUtf8(text, qsizetype(n));
    slot.text = QStaticText(s);
    slot.text.setTextFormat(Qt::PlainText);
    slot.text.setPerformanceHint(QStaticText::AggressiveCaching);
    slot.text.prepare(QTransform(), f.font);
    slot.width = QFontMetrics(f.font).horizontalAdvance(s);
    return slot;
}

int TTrendTextCache::Width(int id, const char* text) { return Find(id, text).width; }

void TTrendTextCache::Draw(QPainter& p, int id, int x, int y, const char* text)
{
    const Slot& s = Find(id, text);
    // drawStaticText takes the top left corner, hence the ascent off the baseline.
    p.drawStaticText(x, y - m_fonts[size_t(Clamp(id))].ascent, s.text);
}
