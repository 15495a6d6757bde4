// Whole games through zandork-headless on small fixture missions: from the title through
// the demo, the missions, their end screens and the pause panel back to the title, and
// every way out.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/flow/program.h"
#include "hosts/headless/headless_options.h"
#include "kit/input/key_script.h"
#include "kit/picture/png_io.h"
#include "whole_game_support.h"

namespace zk {
namespace {

using test::GameDirectory;
using test::GameRun;
using test::kFarewell;
using test::TraceLine;

// A key at the title (held over the wait), let go during the banner.
constexpr const char* kStartGame = "0+1500 fire\n3 none\n";
// Play begins after the title's flip, the banner's first page and its 44 frames.
constexpr int kFirstPlayFlip = 47;

std::vector<uint16_t> noRecords() {
    return std::vector<uint16_t>(10, 65535);
}

// The farewell line is the last thing the program prints.
void expectFarewell(const GameRun& run) {
    EXPECT_NE(run.output.find(kFarewell), std::string::npos) << run.output;
}

TEST(WholeGame, QuitAtTheTitleSaysFarewellAndWritesBestWhole) {
    GameDirectory game({1, 1, 0}, {{1, "win"}});
    test::writeFile(game.path() / "best", {1, 2, 3, 4, 5, 6, 7});  // short: no records
    const GameRun run = game.run("0+1500 quit\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    expectFarewell(run);
    EXPECT_EQ(std::filesystem::file_size(game.path() / "best"), 20u);
    EXPECT_EQ(game.bestTimes(), noRecords());
    EXPECT_EQ(run.screens(), (std::vector<std::string>{"title"}));

    // Records that are there stay as they were.
    const std::vector<uint16_t> records = {10, 20, 30, 40, 50, 60, 70, 80, 90, 65535};
    game.setBestTimes(records);
    EXPECT_EQ(game.run("0+1500 quit\n").exitCode, 0);
    EXPECT_EQ(game.bestTimes(), records);
}

TEST(WholeGame, NoKeyAtTheTitleRunsTheDemoAndComesBack) {
    GameDirectory game({1, 1, 0}, {{1, "win"}});
    test::writeFile(game.path() / "demo", std::vector<uint8_t>(300, 0x04));  // right
    // 60 flips into the demo a key ends it; the title comes back and Esc ends it all.
    const GameRun run = game.run("60 fire\n60+100 none\n60+3000 quit\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    expectFarewell(run);
    EXPECT_EQ(run.screens(), (std::vector<std::string>{"title", "banner", "demo", "title"}));
    // The recording steers: the ship flies right from the second demo frame on.
    const auto first = std::find_if(run.trace.begin(), run.trace.end(),
                                    [](const TraceLine& t) { return t.screen() == "demo"; });
    ASSERT_NE(first, run.trace.end());
    EXPECT_EQ(first->player("vx"), 0);
    EXPECT_EQ(first->message(), "DEMO GAME");
    EXPECT_EQ((first + 1)->player("vx"), 3);
    EXPECT_EQ(first->num("playFrame"), -1);  // the demo is not play
}

TEST(WholeGame, EscDuringTheDemoReturnsToTheTitle) {
    GameDirectory game({1, 1, 0}, {{1, "win"}});
    test::writeFile(game.path() / "demo", std::vector<uint8_t>(50, 0x01));
    // Esc only ends the demo; the title that follows ends the program on its own Esc.
    const GameRun run = game.run("80 quit\n80+100 none\n80+3000 quit\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.screens(), (std::vector<std::string>{"title", "banner", "demo", "title"}));
    // Past the end of the recording the last byte stays in force.
    const TraceLine& lastDemo =
        *std::find_if(run.trace.rbegin(), run.trace.rend(),
                      [](const TraceLine& t) { return t.screen() == "demo"; });
    EXPECT_EQ(lastDemo.num("controlByte"), 1);
    expectFarewell(run);
}

TEST(WholeGame, AMissingDemoIsSkippedAndTheTitleShowsAgain) {
    GameDirectory game({1, 1, 0}, {{1, "win"}});
    // Two whole title passes of nine seconds and more, then Esc.
    const GameRun run = game.run("0+25000 quit\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    expectFarewell(run);
    EXPECT_EQ(run.screens(), (std::vector<std::string>{"title"}));
    EXPECT_GE(run.trace.size(), 3u);  // a flip for each pass's pages at least
}

TEST(WholeGame, AGameLostWithoutCreditsEndsWithGameOverAndTheTitle) {
    GameDirectory game({2, 2, 0}, {{2, "lose"}});
    const GameRun run =
        game.run(std::string(kStartGame) + "600 fire\n600+100 none\n600+3000 quit\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.screens(),
              (std::vector<std::string>{"title", "banner", "play", "game over", "title"}));
    // The mission ended in the frame in which the last ship went.
    const TraceLine& lastPlay = *std::find_if(run.trace.rbegin(), run.trace.rend(),
                                              [](const TraceLine& t) { return t.inPlay(); });
    EXPECT_EQ(lastPlay.num("ships"), 0);
    EXPECT_EQ(lastPlay.num("credits"), 0);
    EXPECT_GT(lastPlay.num("targetsLeft"), 0);
    expectFarewell(run);
}

TEST(WholeGame, TheCreditRuleRefillsTheShipsWhileCreditsLast) {
    GameDirectory game({2, 2, 2}, {{2, "lose"}});
    // The turrets hit the ship on its way up and down the map: it turns every 300 flips.
    std::string keys = kStartGame;
    for (int i = 1; i <= 3; ++i) {
        const int flip = kFirstPlayFlip + 300 * i;
        keys += std::to_string(flip) + (i % 2 ? " down\n" : " up\n");
        keys += std::to_string(flip + 5) + " none\n";
    }
    const GameRun run = game.run(keys + "1300 fire\n1300+100 none\n1300+3000 quit\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The frame in which the ships are gone shows 20 new ones, one credit fewer and the
    // credit message, drawn once already.
    std::vector<const TraceLine*> creditFrames;
    for (size_t i = 1; i < run.trace.size() && run.trace[i].screen() != "game over"; ++i) {
        if (run.trace[i].inPlay() && run.trace[i].num("credits") < run.trace[i - 1].num("credits"))
            creditFrames.push_back(&run.trace[i]);
    }
    ASSERT_EQ(creditFrames.size(), 2u);
    EXPECT_EQ(creditFrames[0]->num("credits"), 1);
    EXPECT_EQ(creditFrames[0]->num("ships"), 20);
    EXPECT_EQ(creditFrames[0]->message(), "YOU HAVE ONLY 1 CREDITS");
    EXPECT_EQ(creditFrames[0]->messageTimer(), 99);
    EXPECT_EQ(creditFrames[1]->num("credits"), 0);
    EXPECT_EQ(creditFrames[1]->message(), "YOU HAVE ONLY 0 CREDITS");
    // With the credits gone the next empty ship count ends the game.
    EXPECT_EQ(run.screens(),
              (std::vector<std::string>{"title", "banner", "play", "game over", "title"}));
}

// Wins mission 1 and returns the run; Enter on the results screen, then Esc at the
// second mission's play.
GameRun winFirstMission(const GameDirectory& game) {
    return game.run(std::string(kStartGame) + "50 fire\n55 none\n120 pause\n120+100 none\n" +
                    "300 quit\n");
}

TEST(WholeGame, AMissionWonRecordsTheBestTimeAndGoesOnToTheNext) {
    GameDirectory game({1, 2, 0}, {{1, "win"}, {2, "lose"}});
    game.setBestTimes(noRecords());
    GameRun run = winFirstMission(game);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.screens(), (std::vector<std::string>{"title", "banner", "play",
                                                       "mission complete", "banner", "play"}));
    const TraceLine& won =
        *std::find_if(run.trace.begin(), run.trace.end(),
                      [](const TraceLine& t) { return t.screen() == "mission complete"; });
    const auto time = static_cast<uint16_t>(won.num("timePoints"));
    EXPECT_EQ(won.num("targetsLeft"), 0);
    EXPECT_EQ(game.bestTimes()[0], time);
    const TraceLine& next =
        *std::find_if(run.trace.begin(), run.trace.end(),
                      [](const TraceLine& t) { return t.inPlay() && t.num("mission") == 2; });
    EXPECT_EQ(next.num("playFrame"), 1);
    EXPECT_EQ(next.num("ships"), 20);

    // An equal time keeps the record, a lower one is taken, a higher one is not.
    for (uint16_t before :
         {time, static_cast<uint16_t>(time + 1), static_cast<uint16_t>(time - 1)}) {
        SCOPED_TRACE("best time before: " + std::to_string(before));
        std::vector<uint16_t> best = noRecords();
        best[0] = before;
        game.setBestTimes(best);
        EXPECT_EQ(winFirstMission(game).exitCode, 0);
        EXPECT_EQ(game.bestTimes()[0], std::min(before, time));
    }
}

TEST(WholeGame, TheLastMissionLeadsToTheFinalScreenAndFullSound) {
    GameDirectory game({1, 1, 0}, {{1, "win"}});
    // Enter on the results; a key on the final screen starts the credits, another ends
    // them; a key after "THE END" fades out; then Esc at the title.
    const GameRun run =
        game.run(std::string(kStartGame) + "50 fire\n55 none\n120 pause\n120+100 none\n" +
                 "120+6000 fire\n120+6100 none\n120+8000 fire\n120+8100 none\n" +
                 "120+9000 fire\n120+9100 none\n120+13000 quit\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.screens(), (std::vector<std::string>{"title", "banner", "play",
                                                       "mission complete", "final", "title"}));
    EXPECT_EQ(run.last().num("soundSetting"), 3);
    expectFarewell(run);
}

// The results and the credits wait for the retrace after each page themselves, so they
// run at the display's rate, not at the pace of play with a second wait on top: a page
// each retrace that comes after its drawing. Their drawing takes the modelled machine
// more than one refresh (the results fly the ship and draw big text; the credits copy
// the picture and draw their lines), so most pages show for two.
TEST(WholeGame, TheResultsAndTheCreditsRunAtTheDisplaysRate) {
    GameDirectory game({1, 1, 0}, {{1, "win"}});
    const GameRun run = game.run(std::string(kStartGame) +
                                 "50 fire\n55 none\n120 pause\n120+100 none\n120+6000 fire\n" +
                                 "120+6100 none\n120+40000 quit\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const double refreshMs = 1000.0 / 70.086;
    auto pace = [&](const std::string& screen, long long fromMs, long long toMs) {
        long long first = -1, last = -1, pages = 0;
        for (const TraceLine& t : run.trace) {
            const long long ms = t.num("ms");
            if (t.screen() != screen || ms < fromMs || ms > toMs) continue;
            if (first < 0) first = ms;
            last = ms;
            ++pages;
        }
        EXPECT_GT(pages, 50) << screen;
        return static_cast<double>(last - first) / static_cast<double>(pages - 1) / refreshMs;
    };
    const double results = pace("mission complete", 0, 1 << 30);
    EXPECT_GE(results, 0.99);
    EXPECT_LE(results, 2.1) << "refreshes a page on the results";
    // The credits: 521 pages from the key on the final screen.
    long long key = -1;
    for (const TraceLine& t : run.trace)
        if (t.screen() == "final" && key < 0) key = t.num("ms");
    const double credits = pace("final", key + 1, key + 30000);
    EXPECT_GE(credits, 0.99);
    EXPECT_LE(credits, 2.5) << "refreshes a page in the credits";
}

TEST(WholeGame, QuitAtTheFinalScreenEndsSilently) {
    GameDirectory game({1, 1, 0}, {{1, "win"}});
    const GameRun run = game.run(std::string(kStartGame) +
                                 "50 fire\n55 none\n120 pause\n120+100 none\n120+6000 quit\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find(kFarewell), std::string::npos) << run.output;
    EXPECT_EQ(run.last().screen(), "final");
    EXPECT_EQ(std::filesystem::file_size(game.path() / "best"), 20u);
}

// A window's recording says when the window ended the game from outside: on the
// results of a won mission, which wait for Enter and never take Esc, the replay ends
// there the regular way; a forced end stops it with the forced-end code; a request
// that comes while the game is already on its way out changes nothing.
TEST(WholeGame, AnEndFromOutsideInARecordingEndsTheReplayThere) {
    GameDirectory game({1, 1, 0}, {{1, "win"}});
    const std::vector<uint16_t> records = {0, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    const std::string won = std::string(kStartGame) + "50 fire\n55 none\n";
    struct Case {
        const char* name;
        std::string script;
        int exitCode;
        bool farewell;
        const char* lastScreen;
        int lastFlip;
    };
    const Case cases[] = {
        {"asked on the results", won + "#! end 90+20\n90+20 quit\n", 0, true, "mission complete",
         90},
        {"forced on the results", won + "#! end 90+20 forced\n", kForcedEndExitCode, false,
         "mission complete", 90},
        // Esc ends the game in play; the later request finds it ending, as the window did.
        {"asked while ending", std::string(kStartGame) + "60 quit\n61 none\n#! end 61+500\n", 0,
         true, "play", 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.setBestTimes(records);
        // The results would flip for ever: a replay that misses its end stops at 400.
        const GameRun run = game.run(c.script, "--flips 400");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_EQ(run.output.find(kFarewell) != std::string::npos, c.farewell) << run.output;
        ASSERT_FALSE(run.trace.empty());
        EXPECT_EQ(run.last().screen(), c.lastScreen);
        EXPECT_EQ(run.last().num("flip"), c.lastFlip);
        if (c.farewell) {
            EXPECT_EQ(game.bestTimes(), records);
        }
    }
}

TEST(WholeGame, ThePausePanelOpensWithEnterAndClosesWithFireEnterAndEsc) {
    GameDirectory game({1, 1, 0}, {{1, "win"}});
    const int p = kFirstPlayFlip + 20;
    const std::string at = std::to_string(p) + "+";
    std::string keys = kStartGame;
    keys += std::to_string(p) + " pause\n" + at + "100 none\n";
    // Right three times from 1 (the third changes nothing), then Left once.
    keys += at + "500 right\n" + at + "900 none\n";  // held long: one step
    keys += at + "1000 right\n" + at + "1100 none\n";
    keys += at + "1200 right\n" + at + "1300 none\n";
    keys += at + "1400 left\n" + at + "1500 none\n";
    keys += at + "1700 fire\n" + at + "1800 none\n";  // closes
    keys += at + "3000 pause\n" + at + "3100 none\n" + at + "3600 pause\n" + at + "3700 none\n";
    keys += at + "5000 pause\n" + at + "5100 none\n" + at + "5600 quit\n" + at + "5700 none\n";
    keys += at + "8000 quit\n";
    const GameRun run = game.run(keys);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.screens(), (std::vector<std::string>{"title", "banner", "play", "pause", "play",
                                                       "pause", "play", "pause", "play"}));
    std::vector<long long> settings;
    for (const TraceLine& t : run.trace)
        if (settings.empty() || settings.back() != t.num("soundSetting"))
            settings.push_back(t.num("soundSetting"));
    EXPECT_EQ(settings, (std::vector<long long>{1, 2, 3, 2}));
    // The mission time stands still while the panel is open.
    for (size_t i = 1; i < run.trace.size(); ++i) {
        if (run.trace[i].screen() == "pause") {
            EXPECT_EQ(run.trace[i].num("timePoints"), run.trace[i - 1].num("timePoints"));
        }
    }
    expectFarewell(run);
}

TEST(WholeGame, BannerToneFallsAndTheMissionTuneFollows) {
    GameDirectory game({1, 1, 0}, {{1, "win"}});
    game.setBestTimes(noRecords());
    const GameRun run =
        game.run(std::string(kStartGame) +
                 // Music on (setting 3) in the pause panel, then a while of play.
                 "60 pause\n60+100 none\n60+500 right\n60+600 none\n60+800 right\n" +
                 "60+900 none\n60+1100 fire\n60+1200 none\n60+4000 quit\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The engine tone: one a banner frame, 290 Hz down to 118 Hz in steps of 4. (The
    // speaker's changes in the trace are what a WAV of the run is rendered from.)
    std::vector<double> engine;
    bool musicAfter = false;
    for (const TraceLine& t : run.trace) {
        const size_t at = t.text.find("\"speaker\":[");
        std::string speaker = t.text.substr(at + 11);
        std::vector<double> hz;
        for (size_t i = 0; (i = speaker.find('[', i)) != std::string::npos; ++i) {
            const size_t comma = speaker.find(',', i);
            hz.push_back(std::stod(speaker.substr(comma + 1)));
        }
        // The tone of a banner frame is the last one set before its flip (the timer may
        // switch the speaker off after it).
        const auto tone = std::find_if(hz.rbegin(), hz.rend(), [](double f) { return f > 0; });
        if (t.screen() == "banner" && tone != hz.rend()) engine.push_back(*tone);
        if (t.inPlay() && t.num("soundSetting") == 3 && t.num("musicMode") == 2 && hz.size() > 0)
            musicAfter = true;
    }
    ASSERT_EQ(engine.size(), 44u);
    EXPECT_NEAR(engine.front(), 290.0, 1.0);
    EXPECT_NEAR(engine.back(), 118.0, 1.0);
    EXPECT_TRUE(std::is_sorted(engine.rbegin(), engine.rend()));
    EXPECT_TRUE(musicAfter);
}

// A last mission before the first (or 0) is no fault: the first mission is played, then
// the final screen.
TEST(WholeGame, ALastMissionBeforeTheFirstPlaysTheFirstAlone) {
    for (uint8_t last : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(int{last});
        GameDirectory game({2, last, 0}, {{2, "win"}});
        const GameRun run = game.run(std::string(kStartGame) +
                                     "50 fire\n55 none\n120 pause\n120+100 none\n120+6000 quit\n");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.screens(), (std::vector<std::string>{"title", "banner", "play",
                                                           "mission complete", "final"}));
        EXPECT_EQ(run.trace[run.trace.size() / 2].num("mission"), 2);
    }
}

TEST(WholeGame, ARefusedCfgIsNamedWithItsFault) {
    struct Case {
        std::vector<uint8_t> cfg;
        const char* message;
    };
    const Case cases[] = {
        {{0, 1, 0}, "\"cfg\": the first mission (byte 0) must be 1 to 10"},
        {{1, 11, 0}, "\"cfg\": the last mission (byte 1) must be 0 to 10"},
        {{1, 1}, "\"cfg\": is 2 bytes long; it must hold 3: first mission, last mission, credits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        GameDirectory game(c.cfg, {{1, "win"}});
        game.setBestTimes({7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
        const GameRun run = game.run("");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(game.bestTimes(), (std::vector<uint16_t>(10, 7)));
    }
}

TEST(WholeGame, MissingFilesAreNamed) {
    {
        GameDirectory game({}, {{1, "win"}});
        const GameRun run = game.run("");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.output.find("\"cfg\": file not found"), std::string::npos) << run.output;
    }
    {
        GameDirectory game({1, 1, 0}, {{1, "win"}});
        std::filesystem::remove(game.path() / "back.lbm");
        const GameRun run = game.run("");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.output.find("\"back.lbm\": file not found"), std::string::npos) << run.output;
    }
}

TEST(WholeGame, TheDemoReplaysARecordedMissionFrameForFrame) {
    GameDirectory game({1, 1, 0}, {{1, "lose"}});
    const auto demo = game.path() / "recorded.demo";
    // A flight with turns and fire, ended by Esc in the middle of the mission.
    const GameRun recorded =
        game.run(std::string(kStartGame) + "60 left+fire\n80 up\n100 right+fire\n130 none\n" +
                     "160 down+left\n170 fire\n200 quit\n",
                 "--demo-out " + test::shellQuote(demo.string()));
    ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
    std::vector<const TraceLine*> play;
    for (const TraceLine& t : recorded.trace)
        if (t.inPlay()) play.push_back(&t);
    ASSERT_GT(play.size(), 100u);
    const auto bytes = test::readFile(demo);
    // Every frame but the first, and the frame that ended with Esc (and was never shown).
    EXPECT_EQ(bytes.size(), play.size());

    std::filesystem::rename(demo, game.path() / "demo");
    const GameRun replay = game.run("170 fire\n170+100 none\n170+3000 quit\n");
    ASSERT_EQ(replay.exitCode, 0) << replay.output;
    std::vector<const TraceLine*> shown;
    for (const TraceLine& t : replay.trace)
        if (t.screen() == "demo") shown.push_back(&t);
    ASSERT_GT(shown.size(), 100u);
    const size_t n = std::min(shown.size(), play.size());
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        for (const char* key : {"x", "y", "vx", "vy", "frame"})
            ASSERT_EQ(shown[i]->player(key), play[i]->player(key)) << key;
        for (const char* key : {"scrollOffset", "seed", "frameCount", "reloadTimer", "spawnTick"})
            ASSERT_EQ(shown[i]->num(key), play[i]->num(key)) << key;
        ASSERT_EQ(shown[i]->raw("pools"), play[i]->raw("pools"));
    }
}

TEST(WholeGame, FullTraceDetailListsSlotsStarsAndChangedCells) {
    GameDirectory game({1, 1, 0}, {{1, "win"}});
    const GameRun run =
        game.run(std::string(kStartGame) + "50 fire\n55 none\n", "--flips 70 --trace-detail full");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const TraceLine& t = run.last();
    EXPECT_EQ(t.screen(), "mission complete");
    EXPECT_NE(t.text.find("\"detail\":{\"pools\":{\"playerShots\":["), std::string::npos);
    EXPECT_NE(t.text.find("\"stars\":[["), std::string::npos);
    // The bunker at column 4, row 27 (cell 275) is down: no hit points, no link.
    EXPECT_NE(t.text.find("\"cells\":[[275,0,0]]"), std::string::npos) << t.text;
    const TraceLine& first = run.trace.front();
    EXPECT_NE(first.text.find("\"cells\":[]"), std::string::npos);
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

TEST(WholeGame, TheEgaPathPlaysTheSameGame) {
    GameDirectory game({1, 1, 0}, {{1, "win"}});
    // On the EGA the title has a page of its own, so play starts one flip later.
    const GameRun run = game.run(
        std::string(kStartGame) + "51 fire\n56 none\n120 pause\n120+100 none\n120+6000 quit\n",
        "--ega");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.screens(),
              (std::vector<std::string>{"title", "banner", "play", "mission complete", "final"}));
    const auto firstPlay = std::find_if(run.trace.begin(), run.trace.end(),
                                        [](const TraceLine& t) { return t.inPlay(); });
    ASSERT_NE(firstPlay, run.trace.end());
    EXPECT_EQ(firstPlay->num("flip"), kFirstPlayFlip + 1);
    EXPECT_EQ(run.output.find(kFarewell), std::string::npos);  // Esc at the final screen
}

TEST(WholeGame, TheShippedDemoIsHalfAMinuteToAMinuteOfMissionOneEndingWithEsc) {
    const auto demo = test::readFile(test::builtDataDirectory() / "demo");
    ASSERT_GE(demo.size(), 30u * 35);  // 30 s to a minute at 35 frames a second
    EXPECT_LE(demo.size(), 60u * 35 + 1);
    EXPECT_EQ(demo.back(), 0x40);  // the attract mode goes back to the title by itself
    EXPECT_TRUE(std::all_of(demo.begin(), demo.end() - 1, [](uint8_t b) { return b <= 63; }));
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

struct HeadlessOptionsProbe {
    HeadlessOptions options;
    std::string error;
    bool parses(const std::vector<std::string>& args) {
        options = HeadlessOptions{};
        options.writeShot = writePngRgb;
        error.clear();
        return parseHeadlessCommandLine(args, options, &error);
    }
};

TEST(HeadlessOptions, TraceDetailDemoOutAndTimedShots) {
    HeadlessOptionsProbe probe;
    EXPECT_TRUE(probe.parses(
        {"--trace-detail", "full", "--demo-out", "d.bin", "--shot-at", "9000:t.png", "e"}));
    EXPECT_EQ(probe.options.traceDetail, TraceDetail::Full);
    EXPECT_EQ(probe.options.demoOutPath, "d.bin");
    ASSERT_EQ(probe.options.timedShots.size(), 1u);
    EXPECT_EQ(probe.options.timedShots[0].flip, 9000);
    EXPECT_EQ(probe.options.gameArgs, (std::vector<std::string>{"e"}));
    EXPECT_FALSE(probe.parses({"--trace-detail", "most"}));
    EXPECT_NE(probe.error.find("--trace-detail wants summary or full"), std::string::npos);
    EXPECT_FALSE(probe.parses({"--shot-at", "soon.png"}));
    EXPECT_NE(probe.error.find("--shot-at wants MS:FILE.png"), std::string::npos);
    EXPECT_TRUE(probe.parses({"--hold", "pause"}));
    EXPECT_EQ(probe.options.holdScreen, "pause");
    EXPECT_FALSE(probe.parses({"--hold", ""}));
    EXPECT_EQ(probe.error, "--hold needs a screen name");
    // A build without a PNG writer (the one for the browser) says so.
    HeadlessOptions bare;
    EXPECT_FALSE(parseHeadlessCommandLine({"--shot", "3:s.png"}, bare, &probe.error));
    EXPECT_EQ(probe.error, "--shot and --shot-at need a build that writes PNG files");
    const std::string usage = headlessUsage();
    for (const char* word :
         {"--trace-detail", "--demo-out", "--shot-at", "SIGTERM", "playFrame", "cooldowns"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace zk
