// A winning recording replayed on the game itself, with what each frame of play holds
// counted as it goes.
#include <algorithm>
#include <stdexcept>

#include "display/video.h"
#include "input_sound/keyboard.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "shell/game.h"
#include "shell/game_flow.h"
#include "shell/program.h"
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

// Enemy shots that overlap the play area: the ones the player has to look at. The pool
// keeps shots a little way off it, which are not counted.
int shotsOnScreen(const World& w) {
    int n = 0;
    for (int i = 1; i <= decltype(w.enemyShots)::kSize; ++i) {
        if (!w.enemyShots.active[static_cast<size_t>(i)]) continue;
        const ObjectRecord& s = w.enemyShots.slot[static_cast<size_t>(i)];
        if (s.x + s.width > 0 && s.x < 320 && s.y + s.height > 0 && s.y < kPlayAreaLines) ++n;
    }
    return n;
}

struct ReplayOver {};

// Holds Fire at the title, as the headless runner does for a replay, and plays the
// mission itself once it starts: so each frame's byte goes in before the frame and its
// pools are read after it. The bytes hold only the arrows and Fire, which only the
// player reads, so the frames are those of zandork-headless --replay.
class MeasuringHost final : public Host, public GameObserver {
  public:
    explicit MeasuringHost(const std::vector<uint8_t>& recording) : recording_(recording) {}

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
        for (uint8_t control : recording_) {
            const auto enemiesBefore = g.world.enemies.active;
            const int shipsBefore = shipsAndCredits(g);
            g.keyboard.controlByte = control;
            playFrame(g);
            ++m.frames;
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
            const int shots = shotsOnScreen(g.world);
            m.shotFrames += shots;
            m.peakShots = std::max(m.peakShots, shots);
            m.timePoints = g.counters.timePoints;
            if (!missionGoesOn(g)) {
                const bool won = g.counters.targetsLeft == 0 && g.counters.ships > 0;
                m.outcome = won ? ReplayMeasure::Outcome::Won : ReplayMeasure::Outcome::Lost;
                return;
            }
        }
        m.outcome = ReplayMeasure::Outcome::Unfinished;
    }

    const std::vector<uint8_t>& recording_;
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
                            const std::vector<uint8_t>& recording) {
    MachineConfig config;
    config.directory = dataDir;
    Machine machine(config);
    // The mission alone, no credits: a replay's set-up, whatever "cfg" the data holds.
    machine.dos.provideFile("cfg", {mission, mission, 0});
    machine.dos.output = [](const std::string&) {};
    MeasuringHost host(recording);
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
