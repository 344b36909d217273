#pragma once

#include <array>
#include <cstdint>

#include <QFont>
#include <QStaticText>

class QPainter;

// The texts the intraday chart draws paint after paint (axis labels, times, title, quote line),
// laid out once per font and drawn from their QStaticText: only a text not seen before in its
// slot is laid out (and allocates).
class TTrendTextCache {
public:
    static constexpr int kFonts = 4;
    static constexpr int kMaxBytes = 63;
    static constexpr size_t kWays = 4;

    // Font `id` (0 .. kFonts - 1) becomes `font`; its texts are laid out anew.
    void SetFont(int id, const QFont& font);
    const QFont& Font(int id) const { return m_fonts[Clamp(id)].font; }
    int Ascent(int id) const { return m_fonts[Clamp(id)].ascent; }
    // Width of a UTF-8 text (cut at kMaxBytes) in font id.
    int Width(int id, const char* text);
    // Draws the text with its baseline at y; the painter's pen and font are the caller's.
    void Draw(QPainter& p, int id, int x, int y, const char* text);

private:
    struct Slot {
        int font = -1;
        uint32_t generation = 0;
        char key[kMaxBytes + 1] = {};
        QStaticText text;
        int width = 0;
        uint64_t used = 0;
    };
    struct FontState {
        QFont font;
        int ascent = 0;
        uint32_t generation = 1;
    };
    static int Clamp(int id) { return id < 0 ? 0 : id >= kFonts ? kFonts - 1 : id; }
    const Slot& Find(int id, const char* text);

    std::array<FontState, kFonts> m_fonts;
    std::array<Slot, 1024> m_slots;
    uint64_t m_clock = 0;
};
