// What the player must always be able to see, on every world: the white of the shots
// and of the ship counter against the ground, enemy shots that no one takes for stars,
// a wreck that hides the building it replaces and reads over black, and paths that join.
// Checked on the sources of the shipped banks and missions, so a new palette or a redrawn
// tile cannot take it away unnoticed.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mission_source.h"
#include "tools/sprite_source.h"

namespace zk::tools {
namespace {

std::string sourceText(const std::string& relative) {
    std::ifstream in(std::string(ZANDORK_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<SourceSprite> blocks() {
    std::vector<SourceSprite> sprites;
    const SourceFault fault = parseSpriteSource(sourceText("assets/blocks.sprites.txt"), sprites);
    EXPECT_FALSE(fault) << fault.message;
    return sprites;
}

// Shipped mission n, compiled from its source; a fault fails the test that asked.
MissionImage shippedMission(int n) {
    MissionImage mission;
    const SourceFault fault = compileMissionSource(
        sourceText("assets/missions/mission" + std::to_string(n) + ".txt"), mission);
    EXPECT_FALSE(fault) << "mission " << n << ": " << fault.message;
    return mission;
}

// A cell the player must wreck: it has hit points, or it is linked to one that has.
bool isTargetCell(const MissionImage& mission, size_t c) {
    return static_cast<int8_t>(mission.cellHitPoints[c]) > 0 || mission.cellLink[c] != 0;
}

double luma(const MissionImage& mission, int colour) {
    const uint8_t* rgb = &mission.palette[static_cast<size_t>(3 * colour)];
    return 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
}

// Shots, the ship counter and the text are drawn in colour 7 with nothing round them:
// nine pixels of ten of the ground a map shows must be well darker than it.
TEST(WorldReadability, ShotsStandOutAgainstTheGroundOfEveryWorld) {
    const std::vector<SourceSprite> bank = blocks();
    ASSERT_FALSE(bank.empty());
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("mission " + std::to_string(n));
        const MissionImage mission = shippedMission(n);
        const double white = luma(mission, 7);
        EXPECT_GE(white, 200.0) << "colour 7 is the white of the shots";
        size_t shown = 0;
        size_t close = 0;
        for (uint8_t block : mission.cellBlock) {
            if (block == 255 || block >= bank.size()) continue;
            for (int8_t pixel : bank[block].pixels) {
                if (pixel == kTransparent) continue;
                ++shown;
                if (luma(mission, pixel) > white - 60) ++close;
            }
        }
        ASSERT_GT(shown, 0u);
        EXPECT_LE(static_cast<double>(close) / static_cast<double>(shown), 0.10)
            << close << " of " << shown << " ground pixels are nearly as light as the shots";
    }
}

// Blocks that some mission makes a target of (a cell with hit points or a link): the
// wreck is drawn over each of them when it falls.
std::vector<uint8_t> targetBlocks() {
    std::vector<uint8_t> blocks;
    for (int n = 1; n <= 10; ++n) {
        const MissionImage mission = shippedMission(n);
        for (size_t c = 0; c < mission.cellBlock.size(); ++c) {
            const uint8_t block = mission.cellBlock[c];
            const bool target = isTargetCell(mission, c);
            if (target && block != 255 &&
                std::find(blocks.begin(), blocks.end(), block) == blocks.end())
                blocks.push_back(block);
        }
    }
    return blocks;
}

bool groundShadeOrBlack(int8_t pixel) {
    switch (pixel) {
        case kTransparent:
        case 0:
        case 1:
        case 10:
        case 11:  // black and the dark detail
        case 2:
        case 4:
        case 12:  // ground
            return true;
        default:
            return false;
    }
}

// The wreck is drawn over the target's own block, with its mask: where it is see-through
// the ground round the target (or the black round a gun over a chasm) shows, but never a
// lit roof or a glowing core of the building it replaces. Its own rim holds no ground,
// which would float as a square of sand or snow wherever a gun over black falls.
TEST(WorldReadability, AWreckShowsNothingOfTheBuildingAndNoGroundOverBlack) {
    const std::vector<SourceSprite> bank = blocks();
    ASSERT_GE(bank.size(), 2u);
    const SourceSprite& wreck = bank[bank.size() - 2];
    ASSERT_EQ(wreck.width, 32);
    ASSERT_EQ(wreck.height, 32);
    const std::vector<uint8_t> targets = targetBlocks();
    ASSERT_FALSE(targets.empty());
    for (uint8_t block : targets) {
        ASSERT_LT(block, bank.size());
        const SourceSprite& target = bank[block];
        size_t shows = 0;
        for (size_t i = 0; i < wreck.pixels.size() && i < target.pixels.size(); ++i)
            if (wreck.pixels[i] == kTransparent && !groundShadeOrBlack(target.pixels[i])) ++shows;
        EXPECT_EQ(shows, 0u) << "the wreck lets " << shows << " pixels of block "
                             << static_cast<int>(block) << " (" << target.name << ") show through";
    }
    size_t ground = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int8_t pixel = wreck.pixels[static_cast<size_t>(32 * y + x)];
            const bool rim = std::min({x, y, 31 - x, 31 - y}) < 2;
            if (rim && (pixel == 2 || pixel == 4 || pixel == 12)) ++ground;
        }
    EXPECT_EQ(ground, 0u) << "the wreck's rim has " << ground << " pixels of ground";
}

std::vector<SourceSprite> ships() {
    std::vector<SourceSprite> sprites;
    const SourceFault fault = parseSpriteSource(sourceText("assets/ships.sprites.txt"), sprites);
    EXPECT_FALSE(fault) << fault.message;
    return sprites;
}

size_t maskSize(const SourceSprite& sprite) {
    size_t n = 0;
    for (int8_t pixel : sprite.pixels) n += pixel == kTransparent ? 0 : 1;
    return n;
}

bool holdsSolidSquare(const SourceSprite& sprite, int side) {
    for (int y = 0; y + side <= sprite.height; ++y)
        for (int x = 0; x + side <= sprite.width; ++x) {
            bool solid = true;
            for (int j = 0; j < side && solid; ++j)
                for (int i = 0; i < side && solid; ++i)
                    solid = sprite.pixels[static_cast<size_t>((y + j) * sprite.width + x + i)] !=
                            kTransparent;
            if (solid) return true;
        }
    return false;
}

// Enemy shots and stars are both drawn white; over black space or a night sea the shot's
// shadow is lost too. So only their masks tell them apart: the star is the smallest dot
// of the bank, and every enemy shot a solid body of at least 3 x 3.
TEST(WorldReadability, EnemyShotsAreNeverMistakenForStars) {
    const std::vector<SourceSprite> bank = ships();
    ASSERT_GE(bank.size(), 23u);
    const SourceSprite& star = bank.back();
    const size_t starSize = maskSize(star);
    EXPECT_GE(starSize, 1u);
    EXPECT_FALSE(holdsSolidSquare(star, 2)) << "the star is a dot, not a block";
    for (size_t i = 0; i + 1 < bank.size(); ++i) {
        if (maskSize(bank[i]) == 0) continue;
        EXPECT_GT(maskSize(bank[i]), starSize)
            << "sprite " << i << " (" << bank[i].name << ") is as small as a star";
    }
    struct Shot {
        int first, last;
        const char* what;
    };
    for (const Shot& shot : {Shot{16, 16, "aimed missile"}, Shot{17, 20, "four-frame shot"},
                             Shot{21, 21, "ball"}, Shot{22, 22, "dash"}}) {
        for (int i = shot.first; i <= shot.last; ++i) {
            SCOPED_TRACE(std::string(shot.what) + ", sprite " + std::to_string(i));
            EXPECT_TRUE(holdsSolidSquare(bank[static_cast<size_t>(i)], 3));
            EXPECT_GE(maskSize(bank[static_cast<size_t>(i)]), 4 * starSize + 5);
        }
    }
}

// The colour a thing is mostly painted in, leaving out black and the dark detail (its
// outline and shading) and, for map blocks, the terrain shades it stands on; -1 when that
// leaves less than a tenth of the thing (plain ground has no colour of its own).
int mainColour(const std::vector<const SourceSprite*>& things, bool onGround) {
    std::array<size_t, 16> count{};
    size_t shown = 0;
    for (const SourceSprite* thing : things)
        for (int8_t pixel : thing->pixels) {
            if (pixel == kTransparent) continue;
            ++shown;
            const bool dark = pixel == 0 || pixel == 1 || pixel == 10 || pixel == 11;
            const bool ground = pixel == 2 || pixel == 4 || pixel == 12;
            if (!dark && !(onGround && ground)) ++count[static_cast<size_t>(pixel)];
        }
    const auto most = std::max_element(count.begin(), count.end());
    if (shown == 0 || *most * 10 < shown) return -1;
    return static_cast<int>(most - count.begin());
}

double distance(const MissionImage& mission, int a, int b) {
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
        const double d = mission.palette[static_cast<size_t>(3 * a + k)] -
                         mission.palette[static_cast<size_t>(3 * b + k)];
        sum += d * d;
    }
    return std::sqrt(sum);
}

// In every world the ship, each target and each piece of decor are painted in colours of
// their own: a teal crystal beside a teal gun, or a roof in the ship's blue, hides what
// the player must find. Compared by index and, for different indices, by how far apart
// the mission's palette puts them. The landing pad, where the flight starts, is neither.
TEST(WorldReadability, ShipTargetsAndDecorNeverShareTheirMainColour) {
    const std::vector<SourceSprite> bank = blocks();
    const std::vector<SourceSprite> fleet = ships();
    ASSERT_GE(bank.size(), 2u);
    ASSERT_GE(fleet.size(), 8u);
    std::vector<const SourceSprite*> ship;
    for (size_t i = 0; i < 8; ++i) ship.push_back(&fleet[i]);
    const int shipColour = mainColour(ship, false);
    ASSERT_GE(shipColour, 0);
    const uint8_t pad = static_cast<uint8_t>(bank.size() - 1);
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("mission " + std::to_string(n));
        const MissionImage mission = shippedMission(n);
        std::vector<uint8_t> targets, decor;
        for (size_t c = 0; c < mission.cellBlock.size(); ++c) {
            const uint8_t block = mission.cellBlock[c];
            if (block == 255 || block == pad || block >= bank.size()) continue;
            const bool target = isTargetCell(mission, c);
            std::vector<uint8_t>& into = target ? targets : decor;
            if (std::find(into.begin(), into.end(), block) == into.end()) into.push_back(block);
        }
        struct Painted {
            std::string what;
            int colour;
        };
        std::vector<Painted> actors{{"the ship", shipColour}};
        for (uint8_t block : targets) {
            const int colour = mainColour({&bank[block]}, true);
            if (colour >= 0) actors.push_back({"target block " + std::to_string(block), colour});
        }
        auto apart = [&](const Painted& a, const Painted& b) {
            EXPECT_TRUE(a.colour != b.colour && distance(mission, a.colour, b.colour) >= 40.0)
                << a.what << " (colour " << a.colour << ") and " << b.what << " (colour "
                << b.colour << ") look alike";
        };
        for (size_t i = 1; i < actors.size(); ++i) apart(actors[0], actors[i]);
        for (uint8_t block : decor) {
            const int colour = mainColour({&bank[block]}, true);
            if (colour < 0) continue;
            const Painted piece{"decor block " + std::to_string(block), colour};
            for (const Painted& actor : actors) apart(actor, piece);
        }
    }
}

// A player should be able to name a world from one screen: each world shows at least one
// piece of decor (its landmark) that no other world's map uses.
TEST(WorldReadability, EveryWorldOwnsALandmark) {
    const std::vector<SourceSprite> bank = blocks();
    ASSERT_GE(bank.size(), 2u);
    const uint8_t pad = static_cast<uint8_t>(bank.size() - 1);
    std::vector<std::vector<uint8_t>> decor(10);
    for (int n = 1; n <= 10; ++n) {
        const MissionImage mission = shippedMission(n);
        for (size_t c = 0; c < mission.cellBlock.size(); ++c) {
            const uint8_t block = mission.cellBlock[c];
            const bool target = isTargetCell(mission, c);
            if (block == 255 || block == pad || target) continue;
            std::vector<uint8_t>& own = decor[static_cast<size_t>(n - 1)];
            if (std::find(own.begin(), own.end(), block) == own.end()) own.push_back(block);
        }
    }
    for (size_t n = 0; n < decor.size(); ++n) {
        const bool owns = std::any_of(decor[n].begin(), decor[n].end(), [&](uint8_t block) {
            for (size_t other = 0; other < decor.size(); ++other)
                if (other != n && std::find(decor[other].begin(), decor[other].end(), block) !=
                                      decor[other].end())
                    return false;
            return true;
        });
        EXPECT_TRUE(owns) << "mission " << n + 1 << " shows no decor of its own";
    }
}

// The pieces of the paths that wind across the maps, and the edges of its cell each piece
// leaves by: its top (n), right (e), bottom (s) or left (w). A bridge carries two paths.
struct PathPiece {
    uint8_t block;
    char kind;  // t track, l trail, w river, v lava
    std::string_view edges;
};
constexpr std::array kPathPieces{
    PathPiece{7, 't', "ns"},   PathPiece{30, 't', "ns"},   PathPiece{47, 't', "nse"},
    PathPiece{48, 't', "nw"},  PathPiece{49, 't', "es"},   PathPiece{8, 't', "ns"},
    PathPiece{31, 't', "ns"},  PathPiece{12, 'l', "ns"},   PathPiece{17, 'l', "nse"},
    PathPiece{50, 'l', "nw"},  PathPiece{3, 'w', "ns"},    PathPiece{4, 'w', "ew"},
    PathPiece{5, 'w', "ne"},   PathPiece{6, 'w', "ws"},    PathPiece{8, 'w', "ew"},
    PathPiece{123, 'v', "ns"}, PathPiece{124, 'v', "ew"},  PathPiece{125, 'v', "ne"},
    PathPiece{126, 'v', "ws"}, PathPiece{122, 'v', "nse"},
};
// Where a path may end: at a building or a landmark it leads to, or where the ground
// ends (a shore, a jetty, a rim, a cliff).
bool pathMayEndAt(const MissionImage& mission, size_t c) {
    const uint8_t block = mission.cellBlock[c];
    if (isTargetCell(mission, c) || (block >= 37 && block <= 46)) return true;
    for (int edge : {14, 15, 18, 28, 29, 127, 128})
        if (block == edge) return true;
    return false;
}
bool leaves(uint8_t block, char kind, char edge) {
    return std::any_of(kPathPieces.begin(), kPathPieces.end(), [&](const PathPiece& p) {
        return p.block == block && p.kind == kind && p.edges.find(edge) != std::string_view::npos;
    });
}

// A path that stops at the edge of a meadow or a canopy reads as a tile laid wrong: every
// end of every piece meets the same path in the next cell, the map's border, or something
// the path leads to. And no path runs ruler-straight: a map with a track or a trail shows
// it bending, and every map has a fork or a junction (a fork, a bridge, a crossing).
TEST(WorldReadability, PathsJoinBendAndMeet) {
    struct Step {
        char edge, opposite;
        int dr, dc;
    };
    constexpr std::array kSteps{Step{'n', 's', -1, 0}, Step{'s', 'n', 1, 0}, Step{'e', 'w', 0, 1},
                                Step{'w', 'e', 0, -1}};
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("mission " + std::to_string(n));
        const MissionImage mission = shippedMission(n);
        std::string kinds, bent;
        bool meets = false;
        for (int r = 0; r < 32; ++r) {
            for (int c = 0; c < 10; ++c) {
                const uint8_t block = mission.cellBlock[static_cast<size_t>(r * 10 + c)];
                for (int junction : {8, 17, 31, 47, 113, 119, 122})
                    if (block == junction) meets = true;
                for (const PathPiece& piece : kPathPieces) {
                    if (piece.block != block) continue;
                    if (kinds.find(piece.kind) == std::string::npos) kinds += piece.kind;
                    if (piece.edges != "ns" && piece.edges != "ew") bent += piece.kind;
                    for (const Step& step : kSteps) {
                        if (piece.edges.find(step.edge) == std::string_view::npos) continue;
                        const int nr = r + step.dr, nc = c + step.dc;
                        if (nr < 0 || nr >= 32 || nc < 0 || nc >= 10) continue;
                        const size_t next = static_cast<size_t>(nr * 10 + nc);
                        EXPECT_TRUE(leaves(mission.cellBlock[next], piece.kind, step.opposite) ||
                                    pathMayEndAt(mission, next))
                            << "the path (" << piece.kind << ") of block " << int{block}
                            << " at column " << c << ", row " << r << " stops at block "
                            << int{mission.cellBlock[next]} << " on its " << step.edge << " edge";
                    }
                }
            }
        }
        for (char kind : {'t', 'l'}) {
            if (kinds.find(kind) == std::string::npos) continue;
            EXPECT_NE(bent.find(kind), std::string::npos)
                << "the " << (kind == 't' ? "track" : "trail") << " never bends";
        }
        EXPECT_TRUE(meets) << "no fork, bridge or crossing";
    }
}

}  // namespace
}  // namespace zk::tools
