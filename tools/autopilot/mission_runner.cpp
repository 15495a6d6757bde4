#include "tools/autopilot/mission_runner.h"

#include <stdexcept>
#include <vector>

#include "game/display/video.h"
#include "game/flow/program.h"
#include "game/flow/startup.h"
#include "game/gameplay/enemies.h"
#include "game/gameplay/enemy_shots.h"
#include "game/gameplay/explosions.h"
#include "game/gameplay/pickups.h"
#include "game/gameplay/player.h"
#include "game/gameplay/spawner.h"
#include "game/input_sound/keyboard.h"
#include "game/screens/mission_banner.h"
#include "game/screens/mission_play.h"

namespace zk::autopilot {

namespace {

MachineConfig configFor(const std::filesystem::path& dataDir) {
    MachineConfig config;
    config.directory = dataDir;
    config.flipIntervalNs = 0;
    return config;
}

// A game set up to play `mission` alone, with no credit to fall back on.
void provideSetup(Machine& machine, uint8_t mission) {
    machine.dos.provideFile("cfg", {mission, mission, 0});
    machine.dos.output = [](const std::string&) {};
}

// The game names the file at fault by its bare name; the directory is ours to add.
std::string printedFault(const Machine& machine, const std::string& fallback) {
    const auto& lines = machine.dos.printed();
    const std::string where = machine.dos.directory().string() + ": ";
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (!it->empty() && it->front() == '"') return where + *it;
    }
    return where + fallback;
}

// Presses a key at the title so that a game starts, and takes the state of the game at
// the start of its first mission.
class StartCapture final : public Host, public GameObserver {
  public:
    struct Taken {};

    void poll(Machine&) override {
        if (game && game->screen == "title") game->keyboard.controlByte = kControlFire;
    }
    void onMissionStart(const Game& g) override {
        state = saveState(g);
        throw Taken{};
    }

    Game* game = nullptr;
    PlayState state;
};

}  // namespace

PlayState captureMissionStart(const std::filesystem::path& dataDir, uint8_t mission) {
    Machine machine(configFor(dataDir));
    provideSetup(machine, mission);
    StartCapture capture;
    machine.attachHost(&capture);
    try {
        (void)runProgram(machine, {}, [&capture](Game& g) {
            capture.game = &g;
            g.observer = &capture;
        });
    } catch (const StartCapture::Taken&) {
        machine.attachHost(nullptr);
        return capture.state;
    }
    machine.attachHost(nullptr);
    throw std::runtime_error(printedFault(
        machine, "mission " + std::to_string(mission) + ": the game ended before it began"));
}

MissionRunner::MissionRunner(const std::filesystem::path& dataDir, uint8_t mission, FrameKind kind)
    : machine_(configFor(dataDir)), kind_(kind) {
    provideSetup(machine_, mission);
    game_ = std::make_unique<Game>(machine_);
    try {
        startUp(*game_, {});
        startMission(*game_, mission);
        missionBanner(*game_, mission);
    } catch (const ProgramExit&) {
        throw std::runtime_error(printedFault(machine_, "the game could not start"));
    }
    game_->screen = kind == FrameKind::Play ? "play" : "demo";
    game_->playFrameNumber = 0;
}

MissionRunner::~MissionRunner() = default;

void MissionRunner::step(uint8_t control) {
    Game& g = *game_;
    g.keyboard.controlByte = control;
    if (kind_ == FrameKind::Play) {
        playFrame(g);
        return;
    }
    // The attract mode's frame, in its order, less its pictures: the player, the
    // spawner every tenth frame, then the pools.
    updatePlayer(g);
    ++g.playFrameNumber;
    if (g.frameCount() % 10 == 0) runSpawner(g);
    updateEnemies(g);
    updateEnemyShots(g);
    updateExplosions(g);
    updatePickups(g);
}

bool MissionRunner::over() const {
    return kind_ == FrameKind::Play && !missionGoesOn(*game_);
}

bool MissionRunner::won() const {
    return game_->counters.targetsLeft == 0 && game_->counters.ships > 0;
}

}  // namespace zk::autopilot
