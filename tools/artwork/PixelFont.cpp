/*
 * Draws text in a bitmap font of seven-row glyphs, at an integer scale, either at full height or
 * as six-row captions that leave out one row of each glyph. Glyphs are found by searching a table;
 * a character missing from it leaves a blank three columns wide. Each character advances by its
 * width plus one column of spacing, times the scale. textWidth uses the same advance less the
 * final gap, so it measures exactly what drawText lays down.
 */
#include "tools/artwork/PixelFont.h"

#include <cstring>

namespace artwork {
namespace {

struct Glyph {
    char character;
    // Seven rows, '#' for ink; all rows of a glyph are equally wide.
    const char* rows[kGlyphRows];
    // The row left out in the six-row caption cut: where possible one that
    // repeats its neighbour, so that no stroke or diagonal is lost.
    int captionDroppedRow = 2;
};

// Entries without a fourth value drop row 2 in captions. For 'E' that row "#...." repeats row 1,
// so nothing is lost. M, N, X and Y name another row because their row 2 carries part of a
// diagonal.
const Glyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {'J', {"..###", "...#.", "...#.", "...#.", "#..#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}, 4},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}, 1},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}, 0},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}, 1},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
    {'l', {"##.", ".#.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {'n', {".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#"}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
    {'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"}},
    {'v', {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'\'', {"#", "#", ".", ".", ".", ".", "."}},
    {' ', {"...", "...", "...", "...", "...", "...", "..."}},
};

// Search is linear and the first match wins; null when the character has no entry, for example
// 'a'.
const Glyph* findGlyph(char c) {
    for (const Glyph& glyph : kGlyphs) {
        if (glyph.character == c) return &glyph;
    }
    return nullptr;
}

int glyphWidth(char c) {
    const Glyph* glyph = findGlyph(c);
    // Width is read from the first row because all rows of a glyph are equally wide; an unknown
    // character counts as 3, the same as a space.
    return glyph ? static_cast<int>(std::strlen(glyph->rows[0])) : 3;
}

void drawGlyph(Canvas& canvas, const Glyph& glyph, int x, int y, Rgb color, int scale, LetterHeight height) {
    // outputRow advances only for rows actually drawn, so dropping a caption row closes the gap
    // instead of leaving a blank line.
    int outputRow = 0;
    for (int row = 0; row < kGlyphRows; ++row) {
        if (height == LetterHeight::Caption && row == glyph.captionDroppedRow) continue;
        const char* line = glyph.rows[row];
        for (int column = 0; line[column] != '\0'; ++column) {
            // Only '#' inks, and each ink cell becomes a scale-by-scale block; '.' leaves the
            // canvas as it was, so text lies over the background.
            if (line[column] != '#') continue;
            for (int dy = 0; dy < scale; ++dy) {
                for (int dx = 0; dx < scale; ++dx)
                    canvas.set(x + column * scale + dx, y + outputRow * scale + dy, color);
            }
        }
        ++outputRow;
    }
}

}  // namespace

int textWidth(const std::string& text, int scale) {
    int width = 0;
    for (char c : text) width += (glyphWidth(c) + 1) * scale;
    // The last character's spacing column is taken off: "AB" at scale 2 gives (6 + 6) * 2 - 2 =
    // 22. An empty string gives 0.
    return text.empty() ? 0 : width - scale;
}

void drawText(Canvas& canvas, const std::string& text, int x, int y, Rgb color, int scale, LetterHeight height) {
    for (char c : text) {
        if (const Glyph* glyph = findGlyph(c)) drawGlyph(canvas, *glyph, x, y, color, scale, height);
        // The advance happens even for an unknown character, which leaves a gap in place of a
        // glyph.
        x += (glyphWidth(c) + 1) * scale;
    }
}

}  // namespace artwork
