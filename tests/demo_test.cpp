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
    ASSERT_GT(demo.size(), 1000u) << "the demo should last most of a minute";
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
    int wrecks = 0;
    for (size_t i = 1; i < static_cast<size_t>(length); ++i)
        wrecks += frames[i].num("targetsLeft") < frames[i - 1].num("targetsLeft") ? 1 : 0;
    EXPECT_GE(wrecks, 5) << "the demo wrecks too few targets";
}

}  // namespace
}  // namespace zk::test
