#include "tools/font_source.h"

#include <vector>

#include "tools/source_text.h"

namespace zk::tools {

namespace {

constexpr int kGlyphs = 256;
constexpr int kRows = 8;

SourceFault fault(int line, std::string message) {
    return SourceFault{line, std::move(message)};
}

}  // namespace

// Rows go into font as they are read, so after a fault it holds a partial font and must not be
// used.
SourceFault compileFontSource(std::string_view text, std::array<uint8_t, kFontFileSize>& font) {
    font.fill(0);
    int glyph = -1;     // the glyph being read
    int rows = 0;       // of it so far
    int glyphLine = 0;  // its "glyph" line
    // Called wherever a glyph can end: at a blank line, at the next header and at the end of the
    // text. Before the first header glyph is -1 and there is nothing to complain of.
    auto unfinished = [&]() -> SourceFault {
        if (glyph >= 0 && rows < kRows)
            return fault(glyphLine, "glyph " + std::to_string(glyph) + " has " +
                                        std::to_string(rows) + " rows; a glyph has 8");
        return {};
    };

    const std::vector<std::string_view> lines = sourceLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        const std::string_view line = lines[i];
        // The 8 lines after a "glyph" line are its rows, even those that start with
        // '#' like a comment: a row may well begin with a set pixel.
        const bool inRows = glyph >= 0 && rows < kRows;
        // A blank line inside a glyph is a fault, not a gap to skip. The test for an empty line
        // comes first because line[0] needs a character.
        if (line.empty() || (!inRows && line[0] == '#')) {
            if (SourceFault f = unfinished()) return f;
            continue;
        }
        const std::vector<std::string_view> w = words(line);
        if (w[0] == "glyph") {
            if (SourceFault f = unfinished()) return f;
            if (w.size() < 2) return fault(lineNo, "\"glyph\" needs a code");
            const long code = decimal(w[1]);
            if (code < 0)
                return fault(lineNo, "the code \"" + std::string(w[1]) + "\" is not a number");
            const int expected = glyph + 1;
            // Tested before the comparison below: after glyph 255 expected is 256, and the message
            // about order would then ask for a glyph that cannot exist. It also keeps the index
            // into font below 2048.
            if (expected >= kGlyphs)
                return fault(lineNo,
                             "glyph " + std::to_string(code) + " after the last glyph, 255");
            if (code != expected)
                return fault(lineNo, "glyph " + std::to_string(expected) +
                                         " expected here, found glyph " + std::to_string(code) +
                                         " (glyphs go in order, 0 to 255)");
            glyph = expected;
            rows = 0;
            glyphLine = lineNo;
            continue;
        }
        if (glyph < 0) return fault(lineNo, "a row of pixels before the first \"glyph\" line");
        if (rows == kRows)
            return fault(lineNo,
                         "a ninth row for glyph " + std::to_string(glyph) + "; a glyph has 8 rows");
        // Characters are checked before the width, so a stray one is reported with its column even
        // when it also makes the row too long.
        for (size_t c = 0; c < line.size(); ++c)
            if (line[c] != '#' && line[c] != '.')
                return fault(lineNo, "unexpected " + describeChar(line[c]) + " in column " +
                                         std::to_string(c + 1) +
                                         " (pixels are '#' set or '.' clear)");
        if (line.size() != 8)
            return fault(
                lineNo, "the row is " + std::to_string(line.size()) + " pixels wide; a glyph is 8");
        uint8_t bits = 0;
        // Column 0 is bit 0x80 and column 7 is bit 0x01: "#..#...." gives 0x80 | 0x10 = 0x90.
        for (size_t c = 0; c < 8; ++c)
            if (line[c] == '#') bits = static_cast<uint8_t>(bits | (0x80 >> c));
        // Row 2 of glyph 65 lands at 65 * 8 + 2 = 522.
        font[static_cast<size_t>(glyph * kRows + rows)] = bits;
        ++rows;
    }
    if (SourceFault f = unfinished()) return f;
    // A text without glyphs ends here too: glyph is still -1, so glyph 0 is named as missing.
    if (glyph < kGlyphs - 1)
        return fault(0, "glyph " + std::to_string(glyph + 1) +
                            " is missing; the font has 256 glyphs, 0 to 255");
    return {};
}

SourceFault decompileFont(std::span<const uint8_t> fontFile, std::string& text) {
    text.clear();
    // This check keeps the indexing below in range; the last byte read is 255 * 8 + 7 = 2047.
    if (fontFile.size() != kFontFileSize)
        return fault(0,
                     "a font file is 2048 bytes, this one is " + std::to_string(fontFile.size()));
    for (int g = 0; g < kGlyphs; ++g) {
        if (g > 0) text += '\n';
        text += "glyph " + std::to_string(g);
        // The label is for the human reader, as compiling ignores the words after the code. Codes
        // outside 32..126 get none.
        if (g == ' ')
            text += " space";
        else if (g > ' ' && g < 0x7F)
            text += std::string(" ") + static_cast<char>(g);
        text += '\n';
        for (int r = 0; r < kRows; ++r) {
            const uint8_t bits = fontFile[static_cast<size_t>(g * kRows + r)];
            for (int c = 0; c < 8; ++c) text += (bits & (0x80 >> c)) ? '#' : '.';
            text += '\n';
        }
    }
    return {};
}

}  // namespace zk::tools
