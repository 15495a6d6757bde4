// A mission that fights back, flown for a thousand frames in the order of the game
// loop: enemies fly their scripts and fire, turrets and a missile launcher shoot, the
// player shoots enemies down, takes what one leaves behind, and everything explodes.
// The pictures are kept as goldens; the sound as the speaker would play it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "audio_support.h"
#include "game/display/palette.h"
#include "game/display/video.h"
#include "game/gameplay/enemies.h"
#include "game/gameplay/enemy_shots.h"
#include "game/gameplay/explosions.h"
#include "game/gameplay/pickups.h"
#include "game/gameplay/player.h"
#include "game/gameplay/spawner.h"
#include "game/gameplay/stars.h"
#include "golden_support.h"
#include "kit/audio/speaker_renderer.h"
#include "mission_fixture.h"
#include "whole_game_support.h"

namespace zk {
namespace {

using test::MissionFixture;

MissionFixture battleMission() {
    MissionFixture f;
    for (int row = 0; row < kMapRows; ++row) {
        int first = 10 * row + 1;
        f.block[first] = f.block[first + 9] = test::kGroundBlock;
    }
    // Turrets firing down and sideways, and missile launchers, all the way up.
    for (int c : {253, 176, 98}) {
        f.block[c] = test::kTurretBlock;
        f.target(c, 4);
        f.shotDirs[c] = 0xE0;
        f.shotSpeed[c] = 2;
        f.shotTemplate[c] = 3;
        f.rate[c] = 2;
    }
    for (int c : {228, 143}) {
        f.block[c] = test::kTargetBlock;
        f.target(c, 3);
        f.missile[c] = 1;
        f.rate[c] = 3;
    }
    // Three kinds of flyer, twice over.
    auto script = [&](int cell, int8_t t, int8_t hp, std::vector<int> commands) {
        f.releases(cell, t, hp);
        auto& bytes = f.records.back().bytes;
        for (size_t k = 0; k < commands.size(); ++k)
            bytes[2 + k] = static_cast<int8_t>(commands[k]);
    };
    for (int base : {260, 160}) {
        script(base + 5, 5, 1, {25, 0, 1, -2, 0, 0, 15, 40, 1, 2, 0});
        script(base + 2, 8, 2, {-3, 2, 2, 3, 60, -2, 0x0F, 2, 25, 0});
        script(base - 13, 17, 1, {30, 1, 1, -2, 0x30, 2, 20, -1, 2});
    }
    return f;
}

// Up the map and back down, twice, weaving and firing all the way.
uint8_t control(int frame) {
    if (frame <= 4) return 0x19;  // a little to the left, under the first pickup
    int leg = frame % 500;
    uint8_t vertical = leg < 250 ? 0x01 : 0x02;
    int weave = (frame / 40) % 4;
    uint8_t side = weave == 1 ? 0x04 : weave == 3 ? 0x08 : 0x00;
    return static_cast<uint8_t>(0x10 | vertical | side);
}

struct Battle : test::GameplayRig {
    std::map<int, int> pickupsTaken;
    int kills = 0;

    Battle() {
        Game& g = *game;
        // The game's own ships, enemies and explosions, so the pictures show them.
        const auto bank = directory / "ships.spr";
        const std::string command = std::string(ZANDORK_DATA_TOOL) + " sprite-compile " +
                                    ZANDORK_SOURCE_DIR + "/assets/ships.sprites.txt " +
                                    bank.string() + " > /dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(parseSpriteBank(test::readFile(bank), g.shipsBank), "");
        scatterStars(g);
        provideMission(1, battleMission());
        loadMission(g, 1);
        g.world.scrollOffset = 56000;
        g.palette.currentPalette = g.palette.targetPalette;
        writeCurrentPalette(g);
        g.counters.ships = 20;
        installTimer(g);
        setTimerDivisor(g, 38400);
    }
    void play(int from, int to) {
        Game& g = *game;
        for (int frame = from; frame <= to; ++frame) {
            g.keyboard.controlByte = control(frame);
            g.display.drawPage = static_cast<uint16_t>(kPage1 - g.display.drawPage);
            copyBackground(g, g.world.scrollOffset);
            drawStars(g);
            updatePlayer(g);
            if (g.frameCount() % 10 == 0) runSpawner(g);
            updateEnemies(g);
            updateEnemyShots(g);
            updateExplosions(g);
            updatePickups(g);
            driftStars(g);
            setDisplayStart(g, g.display.drawPage);
        }
    }
    template <class P>
    int count(const P& pool) {
        int n = 0;
        for (int k = 1; k <= P::kSize; ++k) n += pool.active[k];
        return n;
    }
};

// The speaker of the whole run, as the WAV writer would get it.
std::vector<int16_t> render(Machine& machine) {
    SpeakerRenderer renderer(44100);
    for (const SpeakerEvent& e : machine.pit.speakerLog()) renderer.addEvent(e);
    std::vector<int16_t> samples;
    renderer.renderUntil(machine.now(), samples);
    return samples;
}

// The latest moment each change of pitch is heard. A count written while the speaker
// sounds waits for the end of the half-cycle under way: at most half a period of the
// pitch before it, or the moment that pitch itself takes over.
std::vector<double> heardFrom(const std::vector<std::pair<double, double>>& changes) {
    std::vector<double> at(changes.size());
    for (size_t i = 0; i < changes.size(); ++i) {
        at[i] = changes[i].first;
        if (i > 0 && changes[i].second > 0 && changes[i - 1].second > 0)
            at[i] = std::max(changes[i].first + 0.5 / changes[i - 1].second + 1e-6, at[i - 1]);
    }
    return at;
}

// The speaker log as (seconds, hertz or 0) pairs.
std::vector<std::pair<double, double>> pitches(const std::vector<SpeakerEvent>& log) {
    std::vector<std::pair<double, double>> out;
    for (const SpeakerEvent& e : log)
        out.emplace_back(static_cast<double>(e.timeNs) / 1e9,
                         e.on ? 1193182.0 / static_cast<double>(e.divisor) : 0.0);
    return out;
}

double seconds(int64_t ns) {
    return static_cast<double>(ns) / 1e9;
}

TEST(Battle, AThousandFramesSeenAndHeard) {
    Battle b;
    Game& g = *b.game;
    auto look = [&](int frame, const char* golden) {
        SCOPED_TRACE(frame);
        uint16_t shown = g.display.drawPage;
        std::string error;
        EXPECT_TRUE(writePngRgb((b.directory / (std::string(golden) + ".png")).string(),
                                test::renderPage(b.machine->vga, shown), &error))
            << error;
        EXPECT_TRUE(test::matchesGolden(b.machine->vga, shown, golden));
    };
    // Two flyers, a shower of debris and a pickup on its way.
    b.play(1, 24);
    EXPECT_EQ(b.count(g.world.enemies), 1);
    EXPECT_EQ(b.count(g.world.explosions), 6);
    EXPECT_EQ(b.count(g.world.pickups), 1);
    look(24, "battle_debris");
    // Turret shots, a missile and the next wave.
    b.play(25, 354);
    EXPECT_EQ(b.count(g.world.explosions), 6);
    EXPECT_GE(b.count(g.world.enemyShots), 5);
    look(354, "battle_crossfire");
    // A pickup just under the ship, and taken in the next frame.
    b.play(355, 839);
    int16_t ships = g.counters.ships;
    EXPECT_EQ(b.count(g.world.pickups), 1);
    look(839, "battle_pickup");
    b.play(840, 840);
    EXPECT_EQ(b.count(g.world.pickups), 0);
    EXPECT_EQ(g.counters.ships, ships + 1);
    EXPECT_EQ(g.counters.messageText, "YOU PICK UP EXTRA SHIP");
    b.play(841, 1000);
    EXPECT_LT(g.counters.ships, 20);  // the sky fought back

    // The sound of the whole run, from the samples.
    std::vector<int16_t> samples = render(*b.machine);
    const std::vector<SpeakerEvent>& log = b.machine->pit.speakerLog();
    auto heard = [&](int64_t from, int64_t to) {
        return test::pitchOf(samples, 44100, seconds(from), seconds(to));
    };
    // The extra ship's sweep rises from 900 to 3000 Hz.
    size_t first = 0, last = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].divisor == 1193181u / 900 && first == 0) first = i;
        if (log[i].divisor == 1193181u / 3000) last = i;
    }
    ASSERT_GT(last, first);
    int64_t start = log[first].timeNs, length = log[last].timeNs - start;
    EXPECT_GT(length, 20'000'000);  // tens of milliseconds: a chirp
    for (double part : {0.2, 0.5, 0.8}) {
        SCOPED_TRACE(part);
        auto at = static_cast<int64_t>(part * static_cast<double>(length));
        double expected = 900.0 + part * 2100.0;
        EXPECT_NEAR(heard(start + at - length / 10, start + at + length / 10), expected,
                    expected * 0.06);
    }
    // Each explosion tone, where it is held long enough to measure.
    int measured = 0;
    const std::vector<double> from = heardFrom(pitches(log));
    for (size_t i = 0; i + 1 < log.size(); ++i) {
        if (!log[i].on) continue;
        for (int hz : {270, 240, 210, 180, 150}) {
            if (log[i].divisor != 1193181u / static_cast<uint32_t>(hz)) continue;
            auto heardAt = static_cast<int64_t>(from[i] * 1e9);
            int64_t held = log[i + 1].timeNs - heardAt;
            if (held * hz < 3'000'000'000) continue;  // fewer than three periods
            EXPECT_NEAR(heard(heardAt + 500'000, log[i + 1].timeNs), hz, hz * 0.04)
                << "at " << seconds(log[i].timeNs) << " s";
            ++measured;
        }
    }
    EXPECT_GE(measured, 3);
}

// The speaker changes of one trace line: [[ms, Hz or 0], ...].
std::vector<std::pair<double, double>> speakerChanges(const std::string& line) {
    std::vector<std::pair<double, double>> out;
    size_t at = line.find("\"speaker\":[");
    if (at == std::string::npos) return out;
    at += 11;
    while (at < line.size() && line[at] == '[') {
        char* end = nullptr;
        const double ms = std::strtod(line.c_str() + at + 1, &end);
        const double hz = std::strtod(end + 1, &end);
        out.emplace_back(ms, hz);
        at = static_cast<size_t>(end - line.c_str()) + 1;  // past ']'
        if (at < line.size() && line[at] == ',') ++at;
    }
    return out;
}

// The same battle through the headless runner, replayed as a player's recording is:
// the whole game around it (title, banner, the frame loop with its messages and
// counters), the game's own blocks and ships, one ControlByte a frame.
TEST(Battle, ThroughTheHeadlessRunner) {
    const std::filesystem::path dir = test::freshDirectory();
    for (const auto& f : std::filesystem::directory_iterator(test::builtDataDirectory()))
        if (f.path().filename() != "best")
            std::filesystem::copy_file(f.path(), dir / f.path().filename());
    test::writeFile(dir / "mapl1", battleMission().serialise());
    std::vector<uint8_t> recording;
    for (int frame = 1; frame <= 1000; ++frame) recording.push_back(control(frame));
    test::writeFile(dir / "battle.rec", recording);
    auto path = [&](const char* name) { return test::shellQuote((dir / name).string()); };
    // Pictures to look at: debris and pickups, a crossfire, a pickup under the ship and
    // the moment it is taken.
    const test::CommandResult run = test::runCommand(
        test::shellQuote(ZANDORK_HEADLESS) + " --fps 0 --data " + test::shellQuote(dir.string()) +
        " --mission 1 --replay " + path("battle.rec") + " --trace " + path("trace.jsonl") +
        " --wav " + path("battle.wav") + " --shot 96:" + path("debris.png") +
        " --shot 396:" + path("crossfire.png") + " --shot 881:" + path("pickup.png") +
        " --shot 882:" + path("taken.png"));
    // The recording ends before the last targets fall.
    EXPECT_EQ(run.exitCode, 4) << run.output;
    EXPECT_NE(run.output.find("\"replay\":\"unfinished\""), std::string::npos) << run.output;

    std::ifstream in(dir / "trace.jsonl");
    int mostEnemies = 0, mostShots = 0, mostExplosions = 0, pickupsSeen = 0, firstShips = -1;
    int lastShips = -1, takenAt = -1;
    std::vector<std::pair<double, double>> speaker;
    for (std::string text; std::getline(in, text);) {
        const test::TraceLine line{text};
        if (line.screen() != "play") continue;
        mostEnemies = std::max<int>(mostEnemies, static_cast<int>(line.num("enemies")));
        mostShots = std::max<int>(mostShots, static_cast<int>(line.num("enemyShots")));
        mostExplosions = std::max<int>(mostExplosions, static_cast<int>(line.num("explosions")));
        pickupsSeen = std::max<int>(pickupsSeen, static_cast<int>(line.num("pickups")));
        if (firstShips < 0) firstShips = static_cast<int>(line.num("ships"));
        lastShips = static_cast<int>(line.num("ships"));
        if (takenAt < 0 && text.find("YOU STAND INVISIBLE") != std::string::npos)
            takenAt = static_cast<int>(line.num("flip"));
        for (const auto& change : speakerChanges(text)) speaker.push_back(change);
    }
    EXPECT_GE(mostEnemies, 3);
    EXPECT_GE(mostShots, 10);
    EXPECT_GE(mostExplosions, 6);
    EXPECT_GE(pickupsSeen, 2);
    EXPECT_EQ(takenAt, 882);
    EXPECT_EQ(firstShips, 20);
    EXPECT_LT(lastShips, firstShips);

    // The invisibility sweep and the explosions' tones, from the WAV's samples.
    int rate = 0;
    const std::vector<int16_t> samples = test::readWavSamples(dir / "battle.wav", rate);
    ASSERT_EQ(rate, 44100);
    auto heard = [&](double fromMs, double toMs) {
        return test::pitchOf(samples, rate, fromMs / 1000, toMs / 1000);
    };
    size_t sweepStart = speaker.size(), sweepEnd = 0;
    for (size_t i = 0; i < speaker.size(); ++i) {
        if (sweepStart == speaker.size() && std::abs(speaker[i].second - 200) < 0.5) sweepStart = i;
        if (std::abs(speaker[i].second - 1500) < 1.0) sweepEnd = i;
    }
    ASSERT_LT(sweepStart, sweepEnd);
    const double start = speaker[sweepStart].first, length = speaker[sweepEnd].first - start;
    for (double part : {0.25, 0.5, 0.75}) {
        SCOPED_TRACE(part);
        const double expected = 200 + part * 1300;
        EXPECT_NEAR(heard(start + (part - 0.1) * length, start + (part + 0.1) * length), expected,
                    expected * 0.06);
    }
    int measured = 0;
    std::vector<std::pair<double, double>> inSeconds = speaker;
    for (auto& change : inSeconds) change.first /= 1000;
    const std::vector<double> from = heardFrom(inSeconds);
    for (size_t i = 0; i + 1 < speaker.size(); ++i) {
        for (double hz : {270.0, 240.0}) {
            if (std::abs(speaker[i].second - hz) > 0.5) continue;
            const double heardAt = from[i] * 1000;
            const double held = speaker[i + 1].first - heardAt;
            if (held * hz < 3000) continue;  // fewer than three periods
            EXPECT_NEAR(heard(heardAt + 0.5, speaker[i + 1].first), hz, hz * 0.04)
                << "at " << speaker[i].first << " ms";
            ++measured;
        }
    }
    EXPECT_GE(measured, 3);
}

}  // namespace
}  // namespace zk
