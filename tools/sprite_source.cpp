#include "tools/sprite_source.h"

#include <map>

#include "tools/source_text.h"

namespace zk::tools {

namespace {

constexpr int kMaxWidthBytes = 7;  // the widest record the silhouettes can draw
// The height is stored in a single byte of the record, which can hold no more than this.
constexpr int kMaxHeight = 255;

// Unknown characters give -2 because -1 is already kTransparent. Lower-case digits are accepted on
// input, though formatSpriteSource prints capitals.
int colourOfChar(char c) {
    if (c == '.') return kTransparent;
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -2;
}

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

// The list ends at 56 because kMaxWidthBytes is 7 and 7 * 8 = 56; the two have to change together.
std::string widthRule() {
    return "a sprite is 8, 16, 24, 32, 40, 48 or 56 pixels wide";
}

SourceFault fault(int line, std::string message) {
    return SourceFault{line, std::move(message)};
}

}  // namespace

// A small state machine over the lines: a "sprite" line opens a block, rows fill current, and a
// blank line, a comment, the next "sprite" line or the end of the text closes it. Finished blocks
// wait in byIndex, so they may come in any order in the source. On a fault, sprites is left empty.
SourceFault parseSpriteSource(std::string_view text, std::vector<SourceSprite>& sprites) {
    sprites.clear();
    std::map<int, SourceSprite> byIndex;
    SourceSprite current;
    bool open = false;  // rows may follow

    // Does nothing when no block is open, so runs of blank lines are harmless. A block without
    // rows is faulted at its own "sprite" line rather than where it ended.
    auto close = [&]() -> SourceFault {
        if (!open) return {};
        open = false;
        if (current.height == 0)
            return fault(current.line, "sprite " + std::to_string(current.index) + " has no rows");
        byIndex.emplace(current.index, std::move(current));
        current = SourceSprite{};
        return {};
    };

    const std::vector<std::string_view> lines = sourceLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        const std::string_view line = lines[i];
        if (isBlankOrComment(line)) {
            if (SourceFault f = close()) return f;
            continue;
        }
        const std::vector<std::string_view> w = words(line);
        // w[0] exists because blank lines were dealt with above.
        if (w[0] == "sprite") {
            // The previous block must be stored before the duplicate check below, or a sprite
            // repeated straight after itself would go unnoticed.
            if (SourceFault f = close()) return f;
            if (w.size() < 2) return fault(lineNo, "\"sprite\" needs an index");
            // decimal() gives -1 for anything but one to nine digits, so an accepted index also
            // fits an int.
            const long index = decimal(w[1]);
            if (index < 0)
                return fault(lineNo, "the index \"" + std::string(w[1]) + "\" is not a number");
            if (index >= kMaxSprites)
                return fault(lineNo, "index " + std::to_string(index) +
                                         " is too high: a bank holds sprites 0 to " +
                                         std::to_string(kMaxSprites - 1));
            if (auto it = byIndex.find(static_cast<int>(index)); it != byIndex.end())
                return fault(lineNo, "sprite " + std::to_string(index) +
                                         " is defined twice (first at line " +
                                         std::to_string(it->second.line) + ")");
            current = SourceSprite{};
            current.index = static_cast<int>(index);
            current.line = lineNo;
            if (w.size() >= 3) {
                for (char c : w[2])
                    if (!isNameChar(c))
                        return fault(lineNo, "the name \"" + std::string(w[2]) + "\" holds " +
                                                 describeChar(c) +
                                                 "; names use letters, digits, '-' and '_'");
                current.name = std::string(w[2]);
            }
            if (w.size() > 3)
                return fault(lineNo, "unexpected \"" + std::string(w[3]) + "\" after the name");
            open = true;
            continue;
        }

        // A row of pixels.
        if (!open)
            return fault(lineNo, byIndex.empty()
                                     ? "a row of pixels before the first \"sprite\" line"
                                     : "a row of pixels outside a sprite (a blank or comment "
                                       "line ends a sprite)");
        // Characters are checked before the width, so a stray blank inside a row is reported as
        // such and not as a wrong length.
        for (size_t c = 0; c < line.size(); ++c) {
            if (colourOfChar(line[c]) == -2)
                return fault(lineNo, "unexpected " + describeChar(line[c]) + " in column " +
                                         std::to_string(c + 1) +
                                         " (pixels are '.' or a colour 0-9, A-F)");
        }
        const int length = static_cast<int>(line.size());
        // The first row fixes the width for the sprite. 16 passes; 60 fails because 60 % 8 is 4,
        // and 64 fails because it makes 8 bytes.
        if (current.height == 0) {
            if (length % 8 != 0 || length / 8 > kMaxWidthBytes)
                return fault(lineNo, "the row is " + std::to_string(length) + " pixels wide; " +
                                         widthRule());
            current.width = length;
        } else if (length != current.width) {
            return fault(lineNo, "the row is " + std::to_string(length) +
                                     " pixels wide, the rows above are " +
                                     std::to_string(current.width));
        }
        // Tested before the row is added: row 255 is accepted and row 256 refused.
        if (current.height == kMaxHeight)
            return fault(lineNo, "sprite " + std::to_string(current.index) + " is taller than " +
                                     std::to_string(kMaxHeight) + " rows");
        for (char c : line) current.pixels.push_back(static_cast<int8_t>(colourOfChar(c)));
        ++current.height;
    }
    // The last sprite may have no blank line after it, so it is closed here.
    if (SourceFault f = close()) return f;

    if (byIndex.empty()) return fault(0, "the source holds no sprites");
    // The map is ordered by key, so its last entry has the highest index. With sprites 0, 1 and 3
    // the loop stops at 2. Gaps are refused because buildSpriteBank numbers sprites by their
    // position in the list.
    const int highest = byIndex.rbegin()->first;
    for (int index = 0; index <= highest; ++index) {
        if (!byIndex.count(index))
            return fault(0, "sprite " + std::to_string(index) +
                                " is missing (every index from 0 "
                                "to the highest, " +
                                std::to_string(highest) + ", must be present)");
    }
    for (auto& [index, sprite] : byIndex) sprites.push_back(std::move(sprite));
    return {};
}

// The record is a height byte, a width byte in units of 8 pixels, then five planes of w * h bytes:
// the mask and four colour planes. A sprite 16 pixels wide and 10 high takes 2 + 5 * 20 = 102
// bytes. The caller must supply width * height pixels and a width that is a multiple of 8.
std::vector<uint8_t> encodeSpriteRecord(const SourceSprite& sprite) {
    const size_t w = static_cast<size_t>(sprite.width / 8);
    const size_t h = static_cast<size_t>(sprite.height);
    std::vector<uint8_t> record(2 + 5 * w * h, 0);
    record[0] = static_cast<uint8_t>(h);
    record[1] = static_cast<uint8_t>(w);
    uint8_t* mask = record.data() + 2;
    for (size_t r = 0; r < h; ++r) {
        for (size_t c = 0; c < 8 * w; ++c) {
            const int8_t colour = sprite.pixels[r * 8 * w + c];
            // Transparent pixels leave zeros in every plane; formatSpriteSource refuses a record
            // where they do not.
            if (colour == kTransparent) continue;
            const size_t at = r * w + c / 8;
            // The leftmost pixel is the top bit: column 10 lands in byte 1 of its row with bit
            // 0x80 >> 2 = 0x20.
            const auto bit = static_cast<uint8_t>(0x80 >> (c % 8));
            mask[at] |= bit;
            // Colour bit k goes to plane k + 1, counting the mask as plane 0. Colour 5 sets planes
            // 1 and 3; colour 0 sets the mask alone, which is what tells it from transparent.
            for (size_t k = 0; k < 4; ++k)
                if (colour & (1 << k)) mask[(k + 1) * w * h + at] |= bit;
        }
    }
    return record;
}

SourceFault buildSpriteBank(const std::vector<SourceSprite>& sprites, SpriteBank& bank) {
    bank = SpriteBank{};
    if (sprites.empty()) return fault(0, "the source holds no sprites");
    if (sprites.size() > static_cast<size_t>(kMaxSprites))
        return fault(0, "a bank holds at most " + std::to_string(kMaxSprites) + " sprites");
    // Records keyed by their bytes held as a string: comparing vectors of bytes, GCC 12
    // at -O3 warns falsely (-Wstringop-overread).
    std::map<std::string, size_t> stored;
    std::vector<uint8_t> data;
    for (size_t i = 0; i < sprites.size(); ++i) {
        std::vector<uint8_t> record = encodeSpriteRecord(sprites[i]);
        // emplace keeps the earlier entry when the bytes are already known, so it->second is the
        // offset of the first copy. Two identical 102-byte records and a different third get
        // offsets 0, 0 and 102.
        auto [it, added] = stored.emplace(std::string(record.begin(), record.end()), data.size());
        if (added) data.insert(data.end(), record.begin(), record.end());
        // Checked after each sprite, so the fault names the one that crossed the limit and the
        // 16-bit casts below lose nothing.
        if (it->second > 0xFFFF || data.size() > 0xFFFF)
            return fault(sprites[i].line, "the bank's data area grows past 65535 bytes at sprite " +
                                              std::to_string(sprites[i].index) + " (" +
                                              std::to_string(data.size()) + " bytes so far)");
        bank.offsets[i] = static_cast<uint16_t>(it->second);
    }
    bank.spriteCount = static_cast<uint16_t>(sprites.size());
    bank.dataSize = static_cast<uint16_t>(data.size());
    bank.data = std::move(data);
    return {};
}

// bankFile is assigned only once both stages have succeeded; on a fault it keeps its former
// contents.
SourceFault compileSpriteSource(std::string_view text, std::vector<uint8_t>& bankFile) {
    std::vector<SourceSprite> sprites;
    if (SourceFault f = parseSpriteSource(text, sprites)) return f;
    SpriteBank bank;
    if (SourceFault f = buildSpriteBank(sprites, bank)) return f;
    bankFile = serialiseSpriteBank(bank);
    return {};
}

SourceFault formatSpriteSource(const SpriteBank& bank, std::string& text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    text.clear();
    for (int i = 0; i < bank.spriteCount; ++i) {
        const SpriteRecord record = bank.record(i);
        const std::string which = "sprite " + std::to_string(i);
        if (record.height == 0 || record.width == 0) return fault(0, which + " has no pixels");
        if (record.width > kMaxWidthBytes)
            return fault(0, which + " is " + std::to_string(record.width) +
                                " bytes wide; the source holds 1 to 7");
        const size_t w = record.width;
        // The blank line closes the previous block when the text is parsed again.
        if (i > 0) text += '\n';
        text += which + '\n';
        for (size_t r = 0; r < record.height; ++r) {
            for (size_t c = 0; c < 8 * w; ++c) {
                const size_t at = r * w + c / 8;
                const auto bit = static_cast<uint8_t>(0x80 >> (c % 8));
                // The colour is gathered before the mask is looked at, so stray colour bits under
                // a transparent pixel are noticed. Bits in planes 0 and 2 give 1 + 4 = 5.
                int colour = 0;
                for (int k = 0; k < 4; ++k)
                    if (record.plane(k)[at] & bit) colour |= 1 << k;
                if (record.mask[at] & bit) {
                    text += kDigits[colour];
                } else if (colour != 0) {
                    // Row and column count from 0 here, unlike the columns in parser messages,
                    // which count from 1.
                    return fault(0, which + ", row " + std::to_string(r) + ", column " +
                                        std::to_string(c) +
                                        ": a transparent pixel has colour bits, which the "
                                        "blitter would mix into the background");
                } else {
                    text += '.';
                }
            }
            text += '\n';
        }
    }
    return {};
}

SourceFault decompileSpriteBank(std::span<const uint8_t> bankFile, std::string& text) {
    SpriteBank bank;
    std::string problem = parseSpriteBank(bankFile, bank);
    if (!problem.empty()) return fault(0, problem);
    return formatSpriteSource(bank, text);
}

}  // namespace zk::tools
