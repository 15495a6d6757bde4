// The attract mode's recording, played by the game itself from a fresh start: it must
// keep showing the game off, so a change to mission 1 or to the rules that spoils it
// is found here.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "whole_game_support.h"

namespace zk::test {
namespace {

TEST(Demo, FliesItsWholeLengthSafelyAndWrecksTargets) {
    const auto data = builtDataDirectory();
    const std::vector<uint8_t> demo = readFile(data / "demo");
    ASSERT_GT(demo.size(), 1000u) << "the demo should last half a minute or more";
    // One frame per byte: the first acts on no byte, the next ones on the bytes in
    // order, and the last byte, Quit, ends the demo in the frame that reads it.
    const long long length = static_cast<long long>(demo.size());

    const auto dir = freshDirectory();
    const auto trace = dir / "trace.jsonl";
    // No key: the title waits, then the demo plays until the flip limit.
    const auto run = runCommand(
        std::string(ZANDORK_HEADLESS) + " --fps 0 --data " + shellQuote(data.string()) +
        " --flips " + std::to_string(length + 400) + " --trace " + shellQuote(trace.string()));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<TraceLine> frames;
    std::string after;  // the screen that follows the demo
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        TraceLine t{line};
        if (t.screen() == "demo") {
            frames.push_back(t);
        } else if (!frames.empty()) {
            after = t.screen();
            break;
        }
    }
    ASSERT_EQ(static_cast<long long>(frames.size()), length) << "the demo ended early or late";
    EXPECT_EQ(after, "title");

    const TraceLine& half = frames[static_cast<size_t>(length / 2) - 1];
    EXPECT_EQ(half.num("ships"), 20) << "a ship was lost in the demo's first half";
    // A building of several cells falls in one frame: count the frames that wreck.
    // They fall all through the demo, not all at its start.
    int wrecks = 0;
    long long lastWreck = 0;
    long long longestWithout = 0;
    for (size_t i = 1; i < static_cast<size_t>(length); ++i) {
        if (frames[i].num("targetsLeft") >= frames[i - 1].num("targetsLeft")) continue;
        ++wrecks;
        longestWithout = std::max(longestWithout, static_cast<long long>(i) - lastWreck);
        lastWreck = static_cast<long long>(i);
    }
    EXPECT_GE(wrecks, 5) << "the demo wrecks too few targets";
    EXPECT_LE(longestWithout, 10 * 35)
        << "the demo goes " << longestWithout << " frames without wrecking a target";
    EXPECT_GE(lastWreck, length - 6 * 35) << "the demo goes on long after its last target fell";

    // Never still: the ship moves (across, or the map under it) at least every three
    // seconds from the first frame to the last. Firing on the spot is standing still.
    long long lastMove = 0;
    long long stillest = 0;
    for (size_t i = 1; i < static_cast<size_t>(length); ++i) {
        const TraceLine& a = frames[i - 1];
        const TraceLine& b = frames[i];
        if (a.player("x") == b.player("x") && a.num("viewLine") == b.num("viewLine")) continue;
        stillest = std::max(stillest, static_cast<long long>(i) - lastMove - 1);
        lastMove = static_cast<long long>(i);
    }
    stillest = std::max(stillest, length - 1 - lastMove);
    EXPECT_LE(stillest, 3 * 35) << "the demo stands still for " << stillest << " frames";
}

}  // namespace
}  // namespace zk::test
