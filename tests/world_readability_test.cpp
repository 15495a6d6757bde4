// What the player must always be able to see, on every world: the white of the shots
// and of the ship counter against the ground, and a wreck that hides the whole building
// it replaces. Checked on the sources of the shipped banks and missions, so a new
// palette or a redrawn tile cannot take it away unnoticed.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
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
        MissionImage mission;
        const SourceFault fault = compileMissionSource(
            sourceText("assets/missions/mission" + std::to_string(n) + ".txt"), mission);
        ASSERT_FALSE(fault) << fault.message;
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

// The wreck is drawn over the target's own block, with its mask: a see-through pixel
// would let the building show through its ruins.
TEST(WorldReadability, AWreckCoversItsWholeCell) {
    const std::vector<SourceSprite> bank = blocks();
    ASSERT_GE(bank.size(), 2u);
    const SourceSprite& wreck = bank[bank.size() - 2];
    EXPECT_EQ(wreck.width, 32);
    EXPECT_EQ(wreck.height, 32);
    size_t holes = 0;
    for (int8_t pixel : wreck.pixels) holes += pixel == kTransparent ? 1 : 0;
    EXPECT_EQ(holes, 0u) << "the wreck (" << wreck.name << ") lets the building show through";
}

}  // namespace
}  // namespace zk::tools
