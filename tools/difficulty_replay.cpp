// A winning recording replayed on the game itself, with what each frame of play holds
// counted as it goes.
#include <algorithm>
#include <stdexcept>

#include "game/display/video.h"
#include "game/flow/program.h"
#include "game/input_sound/keyboard.h"
#include "game/screens/mission_play.h"
#include "game/state/game.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "tools/difficulty.h"

namespace zk::tools {

namespace {

// A flyer's hit-point byte: a hit takes one off before the test for 0, so 0 takes 256.
int hitsToDown(int8_t hitPoints) {
    const int hp = static_cast<uint8_t>(hitPoints);
    return hp == 0 ? 256 : hp;
}

int shipsAndCredits(const Game& g) {
    // An empty ship count takes a credit for 20 ships: a lost ship either way.
    return g.counters.ships + 20 * g.counters.credits;
}

bool onScreen(const ObjectRecord& o) {
    return o.x + o.width > 0 && o.x < 320 && o.y + o.height > 0 && o.y < kPlayAreaLines;
}

// Objects of a pool that overlap the play area: the ones the player has to look at. The
// pools keep objects a little way off it, which are not counted.
template <typename P>
int countOnScreen(const P& pool) {
    int n = 0;
    for (int i = 1; i <= P::kSize; ++i)
        if (pool.active[static_cast<size_t>(i)] && onScreen(pool.slot[static_cast<size_t>(i)])) ++n;
    return n;
}

// Whether block row r of the map shows in the view.
bool rowInView(const World& w, int r) {
    return 32 * r + 31 >= w.viewLine && 32 * r < w.viewLine + kPlayAreaLines;
}

bool targetInView(const Game& g) {
    for (int c = 1; c <= kCells; ++c)
        if (g.map.cellHitPoints[static_cast<size_t>(c)] > 0 && rowInView(g.world, (c - 1) / 10))
            return true;
    return false;
}

struct ReplayOver {};

// Holds Fire at the title, as the headless runner does for a replay, and plays the
// mission itself once it starts: so each frame's byte goes in before the frame and its
// pools are read after it. The bytes hold only the arrows and Fire, which only the
// player reads, so the frames are those of zandork-headless --replay.
class MeasuringHost final : public Host, public GameObserver {
  public:
    MeasuringHost(const std::vector<uint8_t>& recording, const MapMeasure& map)
        : recording_(recording), map_(map) {}

    void poll(Machine&) override {
        if (game && game->screen == "title") game->keyboard.controlByte = kControlFire;
    }

    void onMissionStart(const Game&) override {
        play(*game);
        throw ReplayOver{};
    }

    Game* game = nullptr;
    ReplayMeasure measure;
    bool played = false;

  private:
    void play(Game& g) {
        played = true;
        ReplayMeasure& m = measure;
        // The rows the ground boss stands on.
        std::vector<int> bossRows;
        for (int c = 1; c <= kCells && map_.bossCell; ++c)
            if (c == map_.bossCell || g.map.cellLink[static_cast<size_t>(c)] == map_.bossCell)
                bossRows.push_back((c - 1) / 10);
        int quietStart = -1;
        const auto endQuiet = [&](int frame) {
            if (quietStart >= 0 && frame - quietStart >= kQuietFrames)
                m.quiet.push_back({quietStart, frame - quietStart});
            quietStart = -1;
        };
        for (uint8_t control : recording_) {
            const auto enemiesBefore = g.world.enemies.active;
            const auto flyersBefore = g.world.enemies.slot;
            const int shipsBefore = shipsAndCredits(g);
            g.keyboard.controlByte = control;
            playFrame(g);
            const int frame = m.frames++;
            measureFlyerBoss(g, enemiesBefore, flyersBefore);
            if (m.bossSeenFrame < 0)
                for (int r : bossRows)
                    if (rowInView(g.world, r)) m.bossSeenFrame = frame;
            if (map_.bossCell && m.bossFellFrame < 0 &&
                g.map.cellHitPoints[static_cast<size_t>(map_.bossCell)] <= 0)
                m.bossFellFrame = frame;
            const bool busy =
                countOnScreen(g.world.enemies) > 0 || countOnScreen(g.world.enemyShots) > 0;
            if (m.firstActionFrame < 0 && (busy || targetInView(g))) m.firstActionFrame = frame;
            if (busy)
                endQuiet(frame);
            else if (quietStart < 0)
                quietStart = frame;
            for (int i = 1; i <= decltype(g.world.enemies)::kSize; ++i) {
                const auto k = static_cast<size_t>(i);
                if (enemiesBefore[k] || !g.world.enemies.active[k]) continue;
                ++m.flyersReleased;
                const int cell = g.world.enemies.slot[k].script;
                if (cell >= 1 && cell <= kCells)
                    m.flyerHitPoints +=
                        hitsToDown(g.map.flightScripts[static_cast<size_t>(cell)][1]);
            }
            m.shipsLost += std::max(0, shipsBefore - shipsAndCredits(g));
            const int shots = countOnScreen(g.world.enemyShots);
            m.shotFrames += shots;
            m.peakShots = std::max(m.peakShots, shots);
            m.timePoints = g.counters.timePoints;
            if (!missionGoesOn(g)) {
                endQuiet(m.frames);
                const bool won = g.counters.targetsLeft == 0 && g.counters.ships > 0;
                m.outcome = won ? ReplayMeasure::Outcome::Won : ReplayMeasure::Outcome::Lost;
                return;
            }
        }
        endQuiet(m.frames);
        m.outcome = ReplayMeasure::Outcome::Unfinished;
    }

    bool flyerBossPart(const ObjectRecord& e) const {
        return std::find(map_.flyerBossCells.begin(), map_.flyerBossCells.end(), e.script) !=
               map_.flyerBossCells.end();
    }

    // Hits are read off the parts' hit points: a part that was there before the frame
    // and is the same flyer after it (a slot freed and filled again in one frame starts
    // from the script's hit points). A hit on a part already down wraps its count, and
    // is one hit all the same.
    template <typename Active, typename Slots>
    void measureFlyerBoss(const Game& g, const Active& activeBefore, const Slots& before) {
        if (map_.flyerBossCells.empty()) return;
        ReplayMeasure& m = measure;
        bool seen = false;
        for (int i = 1; i <= decltype(g.world.enemies)::kSize; ++i) {
            const auto k = static_cast<size_t>(i);
            const ObjectRecord& now = g.world.enemies.slot[k];
            if (g.world.enemies.active[k] && flyerBossPart(now) && onScreen(now)) seen = true;
            if (!activeBefore[k] || !flyerBossPart(before[k]) || now.script != before[k].script)
                continue;
            const int hits = (before[k].hitPoints - now.hitPoints) & 0xff;
            if (hits == 0 || hits > before[k].hitPoints + 2) continue;
            m.flyerBossHits += hits;
            if (!g.world.enemies.active[k] && hits >= before[k].hitPoints) ++m.flyerBossDowned;
        }
        if (seen) ++m.flyerBossFrames;
    }

    const std::vector<uint8_t>& recording_;
    const MapMeasure& map_;
};

// The game names the file at fault by its bare name; the directory is ours to add.
std::string printedFault(const Machine& machine, uint8_t mission) {
    const auto& lines = machine.dos.printed();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (!it->empty() && it->front() == '"')
            return machine.dos.directory().string() + ": " + *it;
    return machine.dos.directory().string() + ": mission " + std::to_string(mission) +
           ": the game ended before the mission began";
}

}  // namespace

ReplayMeasure replayMission(const std::filesystem::path& dataDir, uint8_t mission,
                            const std::vector<uint8_t>& recording, const MapMeasure& map) {
    MachineConfig config;
    config.directory = dataDir;
    Machine machine(config);
    // The mission alone, no credits: a replay's set-up, whatever "cfg" the data holds.
    machine.dos.provideFile("cfg", {mission, mission, 0});
    machine.dos.output = [](const std::string&) {};
    MeasuringHost host(recording, map);
    machine.attachHost(&host);
    try {
        (void)runProgram(machine, {}, [&host](Game& g) {
            host.game = &g;
            g.observer = &host;
        });
    } catch (const ReplayOver&) {
    }
    machine.attachHost(nullptr);
    if (!host.played) throw std::runtime_error(printedFault(machine, mission));
    return host.measure;
}

}  // namespace zk::tools
