// A crowded frame of play: the background copy, 20 stars, the ship with 3 shots, 10
// enemies with their shadows, 50 enemy shots, 10 explosions and 5 pickups, all moved,
// tested and drawn in the game's order. Reports host time per frame and the emulated
// time the same frame takes on the modelled period machine.

#include <benchmark/benchmark.h>

#include <memory>

#include "game/display/sprite_bank.h"
#include "game/display/video.h"
#include "game/gameplay/enemies.h"
#include "game/gameplay/enemy_shots.h"
#include "game/gameplay/explosions.h"
#include "game/gameplay/mission_map.h"
#include "game/gameplay/pickups.h"
#include "game/gameplay/player.h"
#include "game/gameplay/stars.h"
#include "game/gameplay/world.h"
#include "game/input_sound/sound.h"
#include "game/state/game.h"
#include "machine/machine.h"

namespace zk {
namespace {

struct CrowdedFrame {
    std::unique_ptr<Machine> machine =
        std::make_unique<Machine>(MachineConfig{false, ZANDORK_BENCH_DATA, 0});
    std::unique_ptr<Game> game = std::make_unique<Game>(*machine);
    World start;
    Counters counters;
    Stars stars;

    CrowdedFrame() {
        Game& g = *game;
        machine->dos.output = [](const std::string&) {};
        machine->biosSetMode(0x0D);
        g.display.shadowColour = 7;
        loadSpriteBank(g, "blocks.spr", g.blocksBank);
        loadSpriteBank(g, "ships.spr", g.shipsBank);
        initTemplates(g);
        scatterStars(g);
        loadMission(g, 1);
        World& w = g.world;
        w.scrollOffset = 40000;
        w.player.vx = 0;
        w.player.vy = 0;  // a still view keeps every object where the frame began
        w.playerVisible = 0;
        g.counters.ships = 5;
        g.counters.soundSetting = 1;
        applySoundSetting(g);
        // Enemies whose scripts have stopped, so the frame's work stays the same.
        g.map.flightScripts[1][0] = 5;
        g.map.flightScripts[1][2] = -5;
        for (int k = 1; k <= 10; ++k) {
            w.enemies.active[k] = 1;
            ObjectRecord& e = w.enemies.slot[k];
            e = w.objectTemplates[static_cast<size_t>(4 + k)];
            e.script = 1;
            e.step = -5;
            e.x = static_cast<int16_t>(28 * k);
            e.y = static_cast<int16_t>(10 + 9 * k);
            e.hitPoints = 200;
        }
        for (int k = 1; k <= 50; ++k) {
            w.enemyShots.active[k] = 1;
            ObjectRecord& s = w.enemyShots.slot[k];
            s = w.objectTemplates[static_cast<size_t>(1 + k % 4)];
            s.x = static_cast<int16_t>(6 * k);
            s.y = static_cast<int16_t>(20 + (k * 37) % 110);
        }
        for (int k = 1; k <= 10; ++k)
            spawnExplosion(g, static_cast<int16_t>(30 * k), static_cast<int16_t>(100 + k), false);
        for (int k = 1; k <= 5; ++k) {
            w.pickups.active[k] = 1;
            ObjectRecord& p = w.pickups.slot[k];
            p = w.objectTemplates[static_cast<size_t>(12 + k)];
            p.x = static_cast<int16_t>(50 * k);
            p.y = 130;
        }
        for (int j = 1; j <= 3; ++j) {
            w.playerShots.active[j] = 1;
            ObjectRecord& s = w.playerShots.slot[j];
            s.x = static_cast<int16_t>(60 + 70 * j);
            s.y = 40;
            s.frame = 9;
            s.width = s.height = 10;
        }
        start = w;
        counters = g.counters;
        stars = g.stars;
    }

    void play() {
        Game& g = *game;
        g.display.drawPage = static_cast<uint16_t>(kPage1 - g.display.drawPage);
        copyBackground(g, g.world.scrollOffset);
        drawStars(g);
        updatePlayer(g);
        updateEnemies(g);
        updateEnemyShots(g);
        updateExplosions(g);
        updatePickups(g);
        driftStars(g);
        setDisplayStart(g, g.display.drawPage);
    }
    void reset() {
        game->world = start;
        game->counters = counters;
        game->stars = stars;
    }
};

void BM_CrowdedFrame(benchmark::State& state) {
    CrowdedFrame f;
    int64_t emulated = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        // Putting the crowd back costs a copy of a few kilobytes; pausing the timer
        // around it would cost more than that.
        f.reset();
        int64_t before = f.machine->now();
        f.play();
        emulated += f.machine->now() - before;
        ++frames;
    }
    state.counters["emulated_us"] =
        static_cast<double>(emulated) / 1000.0 / static_cast<double>(frames);
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CrowdedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zk
