// The whole map of a mission as one picture, drawn by the game's own loader into the
// background store, optionally marked up with what each cell does.
#include <array>
#include <cstdint>
#include <string>

#include "game/display/sprite_bank.h"
#include "game/display/video.h"
#include "game/gameplay/mission_map.h"
#include "kit/picture/png_io.h"
#include "tools/commands.h"
#include "tools/mission_source.h"
#include "tools/tool_support.h"

namespace zk::tools {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 1024;
constexpr int kCell = 32;

constexpr uint32_t kSingleTarget = 0xFFFFFF;
constexpr uint32_t kLinkedTarget = 0xFFE040;
constexpr uint32_t kTurret = 0xFF6060;
constexpr uint32_t kMissile = 0xFFA000;
constexpr uint32_t kRelease = 0x40E0FF;
constexpr uint32_t kFault = 0xFF00FF;

// A 3 x 5 font, enough for the marks: each glyph five rows of three bits.
struct Glyph {
    char c;
    std::array<uint8_t, 5> rows;
};
constexpr Glyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 3, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'-', {0, 0, 7, 0, 0}}, {'E', {7, 4, 6, 4, 7}},
    {'M', {5, 7, 7, 5, 5}}, {'!', {2, 2, 2, 0, 2}},
};

struct Canvas {
    RgbImage& image;

    void put(int x, int y, uint32_t c) {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
        image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) +
                     static_cast<size_t>(x)] = c;
    }
    void fill(int x, int y, int w, int h, uint32_t c) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) put(x + i, y + j, c);
    }
    // Text at twice the font's size on a black plate, so it reads on any tile.
    void text(int x, int y, const std::string& s, uint32_t c) {
        fill(x - 1, y - 1, static_cast<int>(s.size()) * 8 + 1, 12, 0x000000);
        for (size_t k = 0; k < s.size(); ++k) {
            for (const Glyph& g : kGlyphs) {
                if (g.c != s[k]) continue;
                for (int row = 0; row < 5; ++row)
                    for (int col = 0; col < 3; ++col)
                        if (g.rows[static_cast<size_t>(row)] & (4 >> col))
                            fill(x + static_cast<int>(k) * 8 + 2 * col, y + 2 * row, 2, 2, c);
            }
        }
    }
    static int textWidth(const std::string& s) { return static_cast<int>(s.size()) * 8 - 2; }
    // An arrow from the cell's middle in direction (dx, dy), each -1, 0 or 1, with a black
    // shadow so it reads on light tiles too.
    void arrow(int cx, int cy, int dx, int dy, uint32_t c) {
        stroke(cx + 1, cy + 1, dx, dy, 0x000000);
        stroke(cx - 1, cy - 1, dx, dy, 0x000000);
        stroke(cx, cy, dx, dy, c);
        stroke(cx + (dy != 0), cy + (dx != 0 && dy == 0), dx, dy, c);
    }
    void stroke(int cx, int cy, int dx, int dy, uint32_t c) {
        const int length = (dx && dy) ? 11 : 14;
        for (int t = 0; t <= length; ++t) put(cx + dx * t, cy + dy * t, c);
        const int tx = cx + dx * length, ty = cy + dy * length;
        // The head: the backward direction turned 45 degrees either way.
        const int a = -dx, b = -dy;
        auto unit = [](int v) { return (v > 0) - (v < 0); };
        for (int t = 1; t <= 3; ++t) {
            put(tx + unit(a - b) * t, ty + unit(a + b) * t, c);
            put(tx + unit(a + b) * t, ty + unit(b - a) * t, c);
        }
    }
};

int cellX(int cell) {
    return ((cell - 1) % 10) * kCell;
}
int cellY(int cell) {
    return ((cell - 1) / 10) * kCell;
}

void drawOverlay(RgbImage& out, const MissionImage& im, const std::vector<MissionFault>& faults) {
    Canvas canvas{out};
    auto hp = [&](int c) {
        return static_cast<int8_t>(im.cellHitPoints[static_cast<size_t>(c - 1)]);
    };
    auto link = [&](int c) { return static_cast<int>(im.cellLink[static_cast<size_t>(c - 1)]); };
    // The group a target cell belongs to: its master when linked, else itself.
    auto group = [&](int c) { return hp(c) > 0 ? (link(c) ? link(c) : c) : 0; };
    auto sameGroup = [&](int a, int b) {
        return b >= 1 && b <= kMissionCells && group(b) == group(a);
    };

    // Target outlines, drawn along the edges of each group so a building reads as one.
    for (int c = 1; c <= kMissionCells; ++c) {
        if (!group(c)) continue;
        const uint32_t colour = link(c) ? kLinkedTarget : kSingleTarget;
        const int x = cellX(c), y = cellY(c);
        const int column = (c - 1) % 10;
        if (!sameGroup(c, c - 10)) canvas.fill(x, y, kCell, 1, colour);
        if (!sameGroup(c, c + 10)) canvas.fill(x, y + kCell - 1, kCell, 1, colour);
        if (column == 0 || !sameGroup(c, c - 1)) canvas.fill(x, y, 1, kCell, colour);
        if (column == 9 || !sameGroup(c, c + 1)) canvas.fill(x + kCell - 1, y, 1, kCell, colour);
    }
    for (int c = 1; c <= kMissionCells; ++c) {
        if (hp(c) > 0 && (link(c) == 0 || link(c) == c))
            canvas.text(cellX(c) + 2, cellY(c) + 2, std::to_string(hp(c)),
                        link(c) ? kLinkedTarget : kSingleTarget);
    }

    // Turrets and missiles.
    static const int kDx[8] = {-1, 1, -1, 1, 0, 0, -1, 1};
    static const int kDy[8] = {-1, -1, 1, 1, -1, 1, 0, 0};
    for (int c = 1; c <= kMissionCells; ++c) {
        const uint8_t dirs = im.cellShotDirs[static_cast<size_t>(c - 1)];
        for (int b = 0; b < 8; ++b)
            if (dirs & (1 << b))
                canvas.arrow(cellX(c) + 16, cellY(c) + 16, kDx[b], kDy[b], kTurret);
        if (im.cellMissile[static_cast<size_t>(c - 1)])
            canvas.text(cellX(c) + kCell - 3 - Canvas::textWidth("M"), cellY(c) + 2, "M", kMissile);
    }

    // Cells that release a flying enemy: the later record for a cell wins, as in the game.
    std::array<int, kMissionCells + 1> releases{};
    for (const FlightRecord& r : im.records)
        if (r.cell >= 1 && r.cell <= kMissionCells)
            releases[r.cell] = static_cast<int8_t>(r.bytes[0]);
    for (int c = 1; c <= kMissionCells; ++c) {
        if (releases[static_cast<size_t>(c)] <= 4) continue;
        const int x = cellX(c), y = cellY(c);
        for (int t = 2; t < kCell - 2; t += 4) {  // a dashed frame
            canvas.fill(x + t, y + 2, 2, 1, kRelease);
            canvas.fill(x + t, y + kCell - 3, 2, 1, kRelease);
            canvas.fill(x + 2, y + t, 1, 2, kRelease);
            canvas.fill(x + kCell - 3, y + t, 1, 2, kRelease);
        }
        // Appended, not "E" + std::to_string(): GCC 12 at -O3 warns falsely on that.
        canvas.text(x + 4, y + kCell - 14,
                    std::string("E").append(std::to_string(releases[static_cast<size_t>(c)])),
                    kRelease);
    }

    // Whatever the checker finds wrong, framed so it cannot be missed.
    for (const MissionFault& f : faults) {
        if (f.cell < 1 || f.cell > kMissionCells) continue;
        const int x = cellX(f.cell), y = cellY(f.cell);
        canvas.fill(x + 1, y + 1, kCell - 2, 1, kFault);
        canvas.fill(x + 1, y + kCell - 2, kCell - 2, 1, kFault);
        canvas.fill(x + 1, y + 1, 1, kCell - 2, kFault);
        canvas.fill(x + kCell - 2, y + 1, 1, kCell - 2, kFault);
        canvas.text(x + kCell - 3 - Canvas::textWidth("!"), y + kCell - 13, "!", kFault);
    }
}

}  // namespace

int renderMission(const Args& argsIn) {
    const std::string command = "render-mission";
    Args args;
    bool overlay = false;
    for (const std::string& a : argsIn) {
        if (a == "--overlay")
            overlay = true;
        else
            args.push_back(a);
    }
    if (!checkArgs(command, args, 3, 3, "MISSION blocks.spr OUT.png [--overlay]")) return 2;
    std::string fault;
    auto mission = readMissionOrSource(args[0], &fault);
    if (!mission) return fail(command, fault);
    auto bankFile = readBankOrSource(args[1], &fault);
    if (!bankFile) return fail(command, fault);

    GameRig rig;
    Game& game = *rig.game;
    const std::string bankFault = parseSpriteBank(*bankFile, game.blocksBank);
    if (!bankFault.empty()) return fail(command, "\"" + args[1] + "\": " + bankFault);
    // The loader reads the mission by the name the game gives it.
    rig.machine->dos.provideFile(missionFileName(1), *mission);
    if (auto stopped = rig.run([&] { loadMission(game, 1); }))
        return fail(command, "\"" + args[0] + "\": " + *stopped);

    RgbImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.pixels.resize(static_cast<size_t>(kWidth) * kHeight);
    std::array<uint32_t, 16> colours{};
    for (size_t i = 0; i < 16; ++i) {
        uint32_t rgb = 0;
        for (size_t k = 0; k < 3; ++k) {
            const uint32_t v = game.palette.targetPalette[3 * i + k] & 0x3F;
            rgb = rgb << 8 | (v << 2 | v >> 4);
        }
        colours[i] = rgb;
    }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.pixels[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)] =
                colours[static_cast<size_t>(game.machine.vga.pixel(kBackgroundStore, x, y) & 15)];

    if (overlay)
        drawOverlay(image, readMissionImage(*mission), checkMissionFile(*mission, std::nullopt));
    if (!writePngRgb(args[2], image, &fault)) return fail(command, fault);
    return 0;
}

}  // namespace zk::tools
