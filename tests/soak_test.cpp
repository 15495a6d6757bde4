// The soak's own judgement: what it counts in the attract mode, and that a game which
// stops by itself is a finding rather than a quiet pass.

#include "tools/soak/soak.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/test_support.h"
#include "tests/whole_game_support.h"

namespace zk {
namespace {

TEST(Soak, AttractModeAloneCyclesWithFlatMemory) {
    soak::SoakOptions options;
    options.dataDir = test::builtDataDirectory();
    options.totalMs = 4 * 60'000;
    options.attractMs = options.totalMs;
    const soak::SoakReport report = soak::runSoak(options);
    EXPECT_TRUE(report.passed()) << report.findings.front();
    ASSERT_EQ(report.samples.size(), 6u);  // minutes 0 to 4, and the end
    const soak::SoakSample& end = report.samples.back();
    // A title and its demo take about 74 s: four demos begun in four minutes, and never
    // a game with no key pressed.
    EXPECT_EQ(end.demos, 4);
    EXPECT_EQ(end.games, 0);
    EXPECT_GT(end.flips, 6000u);
    EXPECT_EQ(report.exitCode, 0);
    EXPECT_GT(end.peakResidentKb, 0);
}

TEST(Soak, AGameThatStopsByItselfIsAFinding) {
    // Without "cfg" the game refuses to start: exit code 1, long before the soak's end.
    const auto dir = test::freshDirectory();
    for (const auto& entry : std::filesystem::directory_iterator(test::builtDataDirectory())) {
        if (entry.path().filename() != "cfg")
            std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
    }
    soak::SoakOptions options;
    options.dataDir = dir;
    options.totalMs = 60'000;
    const soak::SoakReport report = soak::runSoak(options);
    EXPECT_EQ(report.exitCode, 1);
    ASSERT_FALSE(report.passed());
    EXPECT_EQ(report.findings.front(), "the game ended with exit code 1");
}

}  // namespace
}  // namespace zk
