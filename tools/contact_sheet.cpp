// contact-sheet: every sprite of a bank on one picture with its index beside it,
// drawn by the game's own blitter, so the sheet shows exactly what the game draws.

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include "game/display/blitter.h"
#include "game/display/text.h"
#include "game/display/video.h"
#include "game/images/ilbm.h"
#include "kit/picture/png_io.h"
#include "tools/commands.h"
#include "tools/tool_support.h"

namespace zk::tools {

namespace {

// Lays the whole bank out in sheet coordinates first, then renders the sheet a band of 150 lines
// at a time, because the page is shorter than most sheets can be. Each band is drawn into the
// video memory and read back into an RGB image, where the palette turns colour numbers into
// colours. Options, bank, palette and font are all loaded before the layout, since label size and
// cell positions depend on them. Game-font labels go through the same bands, the built-in digits
// are written straight onto the finished image, and scaling comes last.
constexpr int kSheetWidth = 320;       // one page wide
constexpr int kBand = kPlayAreaLines;  // the blitter draws lines 0..149 only
constexpr int kMargin = 4;
constexpr int kLabelGap = 2;
constexpr int kCellGap = 6;

constexpr uint32_t kBackground = 0x202028;
constexpr uint32_t kCheckDark = 0x2E2E36;  // transparent pixels inside a sprite
constexpr uint32_t kCheckLight = 0x3A3A44;
constexpr uint32_t kLabel = 0xE8E8E8;

// The roles every mission's palette keeps, in colours that read well on a sheet.
constexpr std::array<uint32_t, 16> kRoleColours = {
    0x000000,  // 0 black: space, shadows, outlines
    0x1A1A2E,  // 1 dark detail
    0x3B5323,  // 2 terrain, dark
    0xFF6A4D,  // 3 accent
    0x5E7F3A,  // 4 terrain, mid
    0x6FA8FF,  // 5 the player's ship
    0x4F8C8C,  // 6 terrain or metal mid-tone
    0xF0F0E8,  // 7 white-ish: text, shots, stars
    0xA8E8F0,  // 8 highlights, glass, ice
    0x2848A0,  // 9 water
    0x2A1E14,  // 10 dark detail
    0x24283A,  // 11 dark detail
    0x9CB060,  // 12 terrain, light
    0xC02828,  // 13 enemy red
    0xFFE040,  // 14 yellow
    0xE84020,  // 15 fire
};

// A 3 x 5 digit font for sheets made without the game's font; row bits 4, 2, 1 are
// the columns from the left.
constexpr std::array<std::array<uint8_t, 5>, 10> kDigits = {{
    {7, 5, 5, 5, 7},
    {2, 6, 2, 2, 7},
    {7, 1, 7, 4, 7},
    {7, 1, 3, 1, 7},
    {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7},
    {7, 1, 2, 2, 2},
    {7, 5, 7, 5, 7},
    {7, 5, 7, 1, 7},
}};

// Positions are on the whole sheet, not in a band; contactSheet subtracts bandTop when it draws.
struct Cell {
    int index = 0;
    int x = 0, y = 0;  // the sprite's top-left pixel on the sheet
    int width = 0, height = 0;
    int labelX = 0, labelY = 0;
    bool silhouette = false;  // too wide for drawSprite: only its mask is drawn
};

// An empty palette means kRoleColours, an empty font the built-in digits.
struct Options {
    std::string bank, out, palette, font;
    int scale = 1;
};

// Flags may stand before, between or after the file names. A flag that lacks its value matches
// neither of the first two branches and is refused by the "--" test, so contactSheet prints the
// usage.
std::optional<Options> parseOptions(const Args& args) {
    Options o;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--scale" && i + 1 < args.size()) {
            // One character is accepted: "4" gives 4, while "12" gives 0 and a letter gives a
            // number above 8, both refused by the range test below.
            o.scale = args[i + 1].size() == 1 ? args[i + 1][0] - '0' : 0;
            if (o.scale < 1 || o.scale > 8) return std::nullopt;
            ++i;
        } else if ((args[i] == "--font" || args[i] == "--palette") && i + 1 < args.size()) {
            (args[i] == "--font" ? o.font : o.palette) = args[i + 1];
            ++i;
        } else if (args[i].starts_with("--")) {
            return std::nullopt;
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() < 2 || positional.size() > 3) return std::nullopt;
    if (positional.size() == 3) {
        // The palette can be the third file name or the value of --palette; giving both is
        // refused, so neither silently wins.
        if (!o.palette.empty()) return std::nullopt;
        o.palette = positional[2];
    }
    o.bank = positional[0];
    o.out = positional[1];
    return o;
}

// The 16 colours of a PNG's palette, or of the "CMAP" of a picture or mission file as
// the game finds it.
std::optional<std::string> loadSheetPalette(const std::string& path,
                                            std::array<uint32_t, 16>& palette) {
    // The comparison is case-sensitive: a name ending in ".PNG" takes the game-file path below.
    if (std::filesystem::path(path).extension() == ".png") {
        std::string problem;
        auto image = readPalettePicture(path, &problem);
        if (!image) return problem;
        // A PNG with fewer than 16 colours leaves the rest black instead of mixing in the role
        // colours already in the array.
        palette.fill(0);
        for (size_t i = 0; i < std::min<size_t>(16, image->palette.size()); ++i)
            palette[i] = image->palette[i];
        return std::nullopt;
    }
    std::string problem;
    auto bytes = readDataFile(path, &problem);
    if (!bytes) return problem;
    const std::string name = std::filesystem::path(path).filename().string();
    GameRig rig;
    // The game opens files by bare name, so the bytes are handed over under the name that
    // loadPalette is then given.
    rig.machine->dos.provideFile(name, std::move(*bytes));
    Game& game = *rig.game;
    auto stopped = rig.run([&] {
        loadPalette(game, name);
        const auto at = static_cast<size_t>(findTag(game, "CMAP") + 4);
        // Three bytes a colour, red first: entry 2 comes from c[6], c[7] and c[8], and the bytes
        // 10 20 30 (hex) become 0x102030.
        const uint8_t* c = game.images.fileBuffer.data() + at;
        for (size_t i = 0; i < 16; ++i)
            palette[i] = uint32_t{c[3 * i]} << 16 | uint32_t{c[3 * i + 1]} << 8 | c[3 * i + 2];
    });
    // A stop that printed nothing gets a message here. Otherwise the game's own fault is passed
    // on, or an empty result when the run succeeded.
    if (stopped && rig.printed.empty()) return "\"" + name + "\": no CMAP chunk";
    return stopped;
}

// Fills rows from left to right in index order. An empty bank yields no cells and a height of 8,
// the two margins.
std::vector<Cell> layOut(const SpriteBank& bank, int labelWidth, int labelHeight,
                         int* sheetHeight) {
    std::vector<Cell> cells;
    int x = kMargin, y = kMargin, rowHeight = 0;
    for (int i = 0; i < bank.spriteCount; ++i) {
        const SpriteRecord r = bank.record(i);
        Cell c;
        c.index = i;
        // Record widths count groups of 8 pixels, so width 3 is 24 pixels. The cell stops at 7
        // groups: a record of width 9 gets 56 pixels and is marked as a silhouette.
        c.width = 8 * std::min<int>(r.width, 7);
        c.height = r.height;
        c.silhouette = r.width > 6;
        const int cellWidth = labelWidth + kLabelGap + c.width;
        // The first test keeps a new row from wrapping before it holds a cell. With labels 7 wide
        // and sprites 24 wide a cell takes 33 pixels and the step is 39: the eighth starts at 277
        // and ends at 310, the ninth would end at 349 and wraps.
        if (x > kMargin && x + cellWidth > kSheetWidth - kMargin) {
            x = kMargin;
            y += rowHeight + kCellGap;
            rowHeight = 0;
        }
        c.labelX = x;
        c.labelY = y;
        c.x = x + labelWidth + kLabelGap;
        c.y = y;
        // The label counts too, so a sprite lower than its number does not let the next row run
        // into it.
        rowHeight = std::max({rowHeight, c.height, labelHeight});
        x += cellWidth + kCellGap;
        cells.push_back(c);
    }
    *sheetHeight = y + rowHeight + kMargin;
    return cells;
}

// Bit k of the colour fills plane k, eight pixels to a byte: colour 15 sets all four planes,
// colour 0 clears them.
void fillPlayArea(Vga& vga, uint8_t colour) {
    for (int k = 0; k < 4; ++k) {
        const uint8_t v = (colour >> k) & 1 ? 0xFF : 0x00;
        for (uint16_t at = 0; at < kPlayAreaBytes; ++at) vga.pokePlane(k, at, v);
    }
}

bool crosses(int top, int height, int bandTop) {
    return top < bandTop + kBand && top + height > bandTop;
}

}  // namespace

int contactSheet(const Args& args) {
    const std::string command = "contact-sheet";
    auto options = parseOptions(args);
    if (!options) {
        return usage(command, "IN.spr OUT.png [PALETTE-SOURCE] [--font kravn.fnt] [--scale 1-8]");
    }

    std::string problem;
    auto bytes = readDataFile(options->bank, &problem);
    if (!bytes) return fail(command, problem);
    GameRig rig;
    Game& game = *rig.game;
    SpriteBank& bank = game.shipsBank;
    problem = parseSpriteBank(*bytes, bank);
    if (!problem.empty()) return fail(command, options->bank + ": " + problem);

    std::array<uint32_t, 16> palette = kRoleColours;
    if (!options->palette.empty()) {
        if (auto fault = loadSheetPalette(options->palette, palette)) return fail(command, *fault);
    }
    const bool gameFont = !options->font.empty();
    if (gameFont) {
        auto font = readDataFile(options->font, &problem);
        if (!font) return fail(command, problem);
        // The font goes in under one fixed name, whatever the user's file is called, so that
        // loadSmallFont finds it.
        rig.machine->dos.provideFile("kravn.fnt", std::move(*font));
        if (auto stopped = rig.run([&] { loadSmallFont(game, "kravn.fnt"); }))
            return fail(command, options->font + ": " + *stopped);
    }

    // Labels are as wide as the highest index: 120 sprites end at 119, so 3 digits, 24 pixels in
    // the game's font or 11 in the built-in one. The max keeps an empty bank from measuring "-1".
    const int digits = static_cast<int>(std::to_string(std::max(0, bank.spriteCount - 1)).size());
    const int labelWidth = gameFont ? 8 * digits : 4 * digits - 1;
    const int labelHeight = gameFont ? 8 : 5;
    int height = 0;
    const std::vector<Cell> cells = layOut(bank, labelWidth, labelHeight, &height);

    RgbImage sheet;
    sheet.width = kSheetWidth;
    sheet.height = height;
    sheet.pixels.assign(static_cast<size_t>(kSheetWidth) * static_cast<size_t>(height),
                        kBackground);
    auto at = [&](int x, int y) -> uint32_t& {
        return sheet.pixels[static_cast<size_t>(y) * kSheetWidth + static_cast<size_t>(x)];
    };

    // Each band of the sheet is drawn on the page twice, once over colour 0 and once
    // over colour 15: where the two agree the sprite drew its own pixel, where they
    // differ the background shows through.
    Vga& vga = game.machine.vga;
    // The second pass overwrites the video memory, so the first must be kept here to compare with.
    std::vector<uint8_t> overBlack(static_cast<size_t>(kSheetWidth) * kBand);
    for (int bandTop = 0; bandTop < height; bandTop += kBand) {
        const int lines = std::min(kBand, height - bandTop);
        auto drawBand = [&](uint8_t background) {
            fillPlayArea(vga, background);
            for (const Cell& c : cells) {
                if (!crosses(c.y, c.height, bandTop)) continue;
                const auto x = static_cast<int16_t>(c.x);
                const auto y = static_cast<int16_t>(c.y - bandTop);
                if (c.silhouette)
                    drawSilhouette(game, bank, c.index, x, y);
                else
                    drawSprite(game, bank, c.index, x, y);
            }
        };
        drawBand(0);
        for (int y = 0; y < lines; ++y)
            for (int x = 0; x < kSheetWidth; ++x)
                overBlack[static_cast<size_t>(y * kSheetWidth + x)] =
                    static_cast<uint8_t>(vga.pixel(0, x, y));
        drawBand(15);
        for (const Cell& c : cells) {
            // Only the lines of the cell that lie in this band are copied; a neighbouring band
            // supplies the others.
            for (int y = std::max(c.y, bandTop); y < std::min(c.y + c.height, bandTop + lines);
                 ++y) {
                for (int x = c.x; x < c.x + c.width; ++x) {
                    // A sprite pixel of colour 5 reads 5 both times and takes palette entry 5; a
                    // transparent one reads 0 and then 15 and becomes part of a check of 2 x 2
                    // pixels.
                    const int a = overBlack[static_cast<size_t>((y - bandTop) * kSheetWidth + x)];
                    const int b = vga.pixel(0, x, y - bandTop);
                    at(x, y) = a == b ? palette[static_cast<size_t>(a)]
                                      : ((x / 2 + y / 2) % 2 ? kCheckLight : kCheckDark);
                }
            }
        }
        if (gameFont) {
            // The sprites have been read back by now, so the page can be cleared for text. Only
            // colour 15 is copied, which leaves the sheet unchanged around the digits.
            fillPlayArea(vga, 0);
            for (const Cell& c : cells) {
                if (!crosses(c.labelY, labelHeight, bandTop)) continue;
                drawText(game, std::to_string(c.index), static_cast<int16_t>(c.labelX),
                         static_cast<int16_t>(c.labelY - bandTop), 15);
            }
            for (int y = 0; y < lines; ++y)
                for (int x = 0; x < kSheetWidth; ++x)
                    if (vga.pixel(0, x, y) == 15) at(x, y + bandTop) = kLabel;
        }
    }
    if (!gameFont) {
        for (const Cell& c : cells) {
            const std::string label = std::to_string(c.index);
            // Digits are 4 pixels apart and 3 wide, which leaves one blank column between them and
            // none after the last, hence the 4 * digits - 1 above.
            for (size_t d = 0; d < label.size(); ++d) {
                const auto& glyph = kDigits[static_cast<size_t>(label[d] - '0')];
                for (int r = 0; r < 5; ++r)
                    for (int col = 0; col < 3; ++col)
                        if (glyph[static_cast<size_t>(r)] & (4 >> col))
                            at(c.labelX + 4 * static_cast<int>(d) + col, c.labelY + r) = kLabel;
            }
        }
    }

    // Each sheet pixel becomes a k x k block by integer division: at scale 3, pixel (7, 4) of the
    // big picture comes from (2, 1).
    if (options->scale > 1) {
        const auto k = static_cast<size_t>(options->scale);
        RgbImage big;
        big.width = sheet.width * options->scale;
        big.height = sheet.height * options->scale;
        big.pixels.resize(static_cast<size_t>(big.width) * static_cast<size_t>(big.height));
        for (size_t y = 0; y < static_cast<size_t>(big.height); ++y)
            for (size_t x = 0; x < static_cast<size_t>(big.width); ++x)
                big.pixels[y * static_cast<size_t>(big.width) + x] =
                    sheet.pixels[(y / k) * kSheetWidth + x / k];
        sheet = std::move(big);
    }
    if (!writePngRgb(options->out, sheet, &problem)) return fail(command, problem);
    return 0;
}

}  // namespace zk::tools
