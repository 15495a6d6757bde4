// A mission map the game takes, played: any file the loader accepts (links outside the
// map and template numbers past the table included) is flown over from the bottom of
// the map almost to its top, firing, with the game's own sprites and templates; every
// value the map holds is guarded where the game uses it.

#include <memory>
#include <span>

#include "fuzz/fuzz_support.h"
#include "game/gameplay/mission_map.h"
#include "tools/autopilot/mission_runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zk;
    using autopilot::MissionRunner;
    static std::unique_ptr<MissionRunner> runner;
    static autopilot::PlayState start;
    if (!runner) {
        runner = std::make_unique<MissionRunner>(ZANDORK_FUZZ_DATA, 1, autopilot::FrameKind::Play);
        start = runner->save();
    }
    Game& game = runner->game();
    MissionMap map;
    if (!parseMission(std::span<const uint8_t>(data, size), map, game.blocksBank.spriteCount)
             .empty())
        return 0;

    // The map in place of mission 1's, as loadMission would leave it (the background
    // keeps mission 1's blocks: nothing the game decides reads it).
    runner->load(start);
    game.map = map;
    game.loadedMap = map;
    game.counters.targetsLeft = 0;
    for (int c = 1; c <= kCells; ++c)
        if (map.cellHitPoints[c] > 0) game.counters.targetsLeft += 1;

    // Up the map, weaving through all eight directions with Fire held.
    constexpr uint8_t kTurns[] = {0x11, 0x15, 0x14, 0x16, 0x12, 0x1A, 0x18, 0x19};
    for (int frame = 0; frame < 330 && !runner->over(); ++frame)
        runner->step(kTurns[frame / 23 % 8]);
    return 0;
}
