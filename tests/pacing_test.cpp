// Pacing: pages shown for whole refreshes of the modelled display, the pace a window
// picks for a monitor, and the report of how long each page was shown.

#include "kit/run/pacing.h"

#include <gtest/gtest.h>

#include <random>

#include "game/display/video.h"
#include "machine/costs.h"
#include "test_support.h"
#include "whole_game_support.h"

namespace zk {
namespace {

// Watches the display as a host does: at every retrace, the pages it has taken.
class Watcher : public Host {
  public:
    void onRefresh(Machine& m) override { report.onRefresh(m.now(), m.flipsLatched()); }
    PaceReport report;
};

struct Adapter {
    const char* name;
    bool ega;
    int refreshes;  // per page, as the pace near 35 fps gives them
    double fps;
};

void PrintTo(const Adapter& a, std::ostream* os) {
    *os << a.name;
}

class PacedFlips : public ::testing::TestWithParam<Adapter> {};

TEST_P(PacedFlips, AThousandPagesEachShownForTheSameWholeRefreshes) {
    const Adapter a = GetParam();
    test::Rig rig(a.ega);
    Machine& m = *rig.machine;
    Watcher watcher;
    m.attachHost(&watcher);
    const double hz = 1e9 / static_cast<double>(m.vga.refreshPeriodNs());
    ASSERT_EQ(refreshesPerFrame(hz), a.refreshes);
    m.setRefreshesPerFlip(a.refreshes);
    // Frames of any length that fits the pace: a few milliseconds to nearly its whole.
    std::mt19937 random(12);
    const int64_t budget = a.refreshes * m.vga.refreshPeriodNs() - 200'000;
    const int64_t start = m.now();
    for (int i = 0; i < 1001; ++i) {
        m.spend(std::uniform_int_distribution<int64_t>(1'000'000, budget)(random));
        setDisplayStart(*rig.game, static_cast<uint16_t>(i % 2 ? 8000 : 0));
        // The program goes on once its page is up, never while the last one is shown.
        EXPECT_EQ(m.vga.displayedStart(), i % 2 ? 8000 : 0);
    }
    m.spend(a.refreshes * m.vga.refreshPeriodNs());
    EXPECT_EQ(watcher.report.refreshCounts(), (std::map<int, uint64_t>{{a.refreshes, 1000}}));
    // Counted from the retraces: a thousand pages take exactly their refreshes, no drift.
    const double seconds = static_cast<double>(m.now() - start) / 1e9;
    EXPECT_NEAR(1000.0 / seconds, a.fps, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Display, PacedFlips,
                         ::testing::Values(Adapter{"Vga70Hz", false, 2, 35.04},
                                           Adapter{"Ega60Hz", true, 2, 29.96}),
                         [](const ::testing::TestParamInfo<Adapter>& p) {
                             return std::string(p.param.name);
                         });

TEST(Pacing, ALateFrameIsShownAtTheNextRetraceAndThePaceGoesOnFromThere) {
    test::Rig rig;
    Machine& m = *rig.machine;
    Watcher watcher;
    m.attachHost(&watcher);
    m.setRefreshesPerFlip(2);
    const int64_t refresh = m.vga.refreshPeriodNs();
    setDisplayStart(*rig.game, 0);
    m.spend(10'000'000);
    setDisplayStart(*rig.game, 8000);
    m.spend(2 * refresh + 5'000'000);  // a frame that misses its retrace
    setDisplayStart(*rig.game, 0);
    EXPECT_LT(m.now() % refresh, 100'000);
    m.spend(10'000'000);
    setDisplayStart(*rig.game, 8000);
    m.spend(refresh);
    EXPECT_EQ(watcher.report.refreshCounts(), (std::map<int, uint64_t>{{2, 2}, {3, 1}}));
}

// A loop that waits for the retrace after each flip (the credits, the results) keeps
// time with the display by itself: one refresh a page when its drawing fits in one, not
// the pace's two and then one more for its own wait.
TEST(Pacing, ALoopThatWaitsForTheRetraceItselfIsNotPacedAgain) {
    for (const int64_t drawing : {int64_t{3'000'000}, int64_t{18'000'000}}) {
        SCOPED_TRACE(drawing);
        test::Rig rig;
        Machine& m = *rig.machine;
        Watcher watcher;
        m.attachHost(&watcher);
        m.setRefreshesPerFlip(2);
        const int64_t refresh = m.vga.refreshPeriodNs();
        const int refreshesEach = drawing < refresh ? 1 : 2;
        setDisplayStart(*rig.game, 0);
        waitRetrace(*rig.game);
        const int64_t start = m.now();
        for (int i = 1; i <= 100; ++i) {
            m.spend(drawing);
            setDisplayStart(*rig.game, static_cast<uint16_t>(i % 2 ? 8000 : 0));
            waitRetrace(*rig.game);
            EXPECT_EQ(m.vga.displayedStart(), i % 2 ? 8000 : 0);
        }
        EXPECT_NEAR(static_cast<double>(m.now() - start) / static_cast<double>(refresh),
                    100.0 * refreshesEach, 1.0);
        // Then a loop that does not wait by itself is paced again, from its second flip
        // (the first still follows the last wait of the loop before).
        const int64_t paced = m.now();
        for (int i = 0; i < 11; ++i) {
            m.spend(1'000'000);
            setDisplayStart(*rig.game, static_cast<uint16_t>(i % 2 ? 8000 : 0));
        }
        EXPECT_NEAR(static_cast<double>(m.now() - paced) / static_cast<double>(refresh), 20.0, 1.0);
    }
}

TEST(Pacing, ATimePaceOfThirtyFiveOnTheModelledDisplaysIsUneven) {
    // Why the pace counts refreshes: a page every 1/35 s is a hair longer than two VGA
    // refreshes (every ~403rd page stays for three) and on the EGA alternates one and two.
    for (bool ega : {false, true}) {
        SCOPED_TRACE(ega ? "ega" : "vga");
        test::Rig rig(ega);
        Machine& m = *rig.machine;
        Watcher watcher;
        m.attachHost(&watcher);
        m.setFlipInterval(1'000'000'000 / 35);
        for (int i = 0; i < 1001; ++i) {
            m.spend(5'000'000);
            setDisplayStart(*rig.game, static_cast<uint16_t>(i % 2 ? 8000 : 0));
        }
        m.spend(3 * m.vga.refreshPeriodNs());
        const auto& counts = watcher.report.refreshCounts();
        EXPECT_GE(watcher.report.pages(), 999u);
        if (ega) {
            // 1.71 refreshes a page on average: 29% of the pages for one, the rest for two.
            EXPECT_EQ(counts.size(), 2u);
            EXPECT_NEAR(static_cast<double>(counts.at(1)), 288, 2);
            EXPECT_NEAR(static_cast<double>(counts.at(2)), 712, 2);
        } else {
            EXPECT_EQ(counts.size(), 2u);
            EXPECT_GE(counts.at(2), 995u);
            EXPECT_GE(counts.at(3), 1u);
        }
    }
}

TEST(Pacing, AWindowPicksWholeRefreshesNearestThirtyFiveFps) {
    struct Case {
        double hz;
        int refreshes;
    };
    for (Case c : {Case{60, 2}, Case{75, 2}, Case{120, 3}, Case{144, 4}, Case{70.09, 2},
                   Case{59.92, 2}, Case{50, 2}, Case{165, 5}, Case{240, 7}, Case{30, 1}}) {
        EXPECT_EQ(refreshesPerFrame(c.hz), c.refreshes) << c.hz << " Hz";
    }
    EXPECT_EQ(describePace(3, 120.0), "3 refreshes of 120.00 Hz: 40.00 fps");
}

TEST(Pacing, LockedToAMonitorEveryFrameIsShownForTheSameRefreshes) {
    // The window's display-locked mode: emulated time paced at whole refreshes of the
    // monitor; each page goes to the screen at the monitor's next vertical blank.
    for (double hz : {60.0, 75.0, 120.0, 144.0}) {
        SCOPED_TRACE(hz);
        test::Rig rig;
        Machine& m = *rig.machine;
        const int n = refreshesPerFrame(hz);
        const double refreshNs = 1e9 / hz;
        m.setFlipInterval(std::llround(n * refreshNs));
        std::mt19937 random(7);
        std::vector<int64_t> shown;
        for (int i = 0; i < 1000; ++i) {
            m.spend(std::uniform_int_distribution<int64_t>(
                1'000'000, static_cast<int64_t>(n * refreshNs) - 1'000'000)(random));
            setDisplayStart(*rig.game, static_cast<uint16_t>(i % 2 ? 8000 : 0));
            shown.push_back(m.now());
        }
        // The monitor's blanks fall half a refresh from the first flip's moment.
        std::map<int64_t, int> gaps;
        for (size_t i = 1; i < shown.size(); ++i) {
            const auto k = [&](int64_t t) {
                return std::llround(static_cast<double>(t - shown[0]) / refreshNs);
            };
            ++gaps[k(shown[i]) - k(shown[i - 1])];
        }
        EXPECT_EQ(gaps, (std::map<int64_t, int>{{n, 999}}));
    }
}

TEST(Pacing, AReportCountsEveryPageAndThoseNeverShown) {
    PaceReport r;
    uint64_t flips = 0;
    int64_t t = 0;
    auto refresh = [&](uint64_t newFlips) {
        flips += newFlips;
        r.onRefresh(t += 14'268'000, flips);
    };
    refresh(0);  // nothing shown yet: not counted
    refresh(1);
    refresh(0);
    refresh(1);  // the first page: two refreshes
    refresh(0);
    refresh(0);
    refresh(3);  // three refreshes, then two pages overwritten before a retrace
    refresh(1);  // one refresh
    EXPECT_EQ(r.refreshCounts(), (std::map<int, uint64_t>{{0, 2}, {1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(r.pages(), 5u);
    const std::string text = r.text(14'268'000);
    EXPECT_NE(text.find("5 pages shown"), std::string::npos) << text;
    EXPECT_NE(text.find(" 2 refreshes   28.536 ms"), std::string::npos) << text;
}

TEST(Pacing, TheRunnerReportsHowLongEachPageWasShown) {
    // The game from the title into its first mission at the default pace.
    const std::filesystem::path dir = test::freshDirectory();
    test::writeFile(dir / "keys.txt",
                    {'0', '+', '1', '5', '0', '0', ' ', 'f', 'i', 'r', 'e', '\n'});
    const std::string command = test::shellQuote(ZANDORK_HEADLESS) + " --data " +
                                test::shellQuote(test::builtDataDirectory().string()) +
                                " --input " + test::shellQuote((dir / "keys.txt").string()) +
                                " --flips 600 --pace-report";
    test::CommandResult run = test::runCommand(command);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("pace report: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\n   2 refreshes   28.536 ms"), std::string::npos) << run.output;
    // Pages of play stay for two refreshes; the few longer ones are screens that wait
    // (the title, the banner), never the stray third refresh a time pace gives.
    EXPECT_EQ(run.output.find("   3 refreshes"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace zk
