#pragma once
// The autopilot's search: from the state it has reached, it tries every course (the
// eight directions, each held for a few frames, its own steering, and the rest of the
// future it chose last time) in a short future played out on the real game, keeps the
// course whose future is best, plays a few frames of it and looks again. A future chosen
// for the damage it does is a promise: later choices must do damage no later, unless
// keeping it would cost a ship first. A mission is given up at a frame limit, or when
// no tried future damages a target for a while. Futures are tried on several threads;
// the choice never depends on which thread finished first, so a search always gives
// the same recording.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/autopilot/mission_runner.h"

namespace zk::autopilot {

struct SearchOptions {
    int threads = 0;        // 0: one per core
    int horizon = 60;       // frames of steering played after each tried course
    int commitFrames = 4;   // frames played before the next look
    int maxFrames = 30000;  // a mission not won by then is given up
    // A mission is given up when no tried future has damaged a target for this many
    // frames of play (a minute): nothing the search can see makes progress.
    int giveUpFrames = 2100;
    // A demo (FrameKind::Demo) lasts at most demoFrames frames; its targets fall one by one
    // until a little before that, and it ends demoEnding frames after the last fell.
    int demoFrames = 1600;
    int demoEnding = 105;
    std::vector<int> holdLengths = {4, 10, 20};
};

// How a search ended.
enum class RunEnd {
    Won,          // no target left, a ship left
    Lost,         // the ships ran out
    Stalled,      // no tried future damaged a target for giveUpFrames frames
    OutOfFrames,  // maxFrames played
    DemoMade,     // a demo's frames played
};
// "won", "lost", "stalled", "out-of-frames", "demo".
const char* runEndName(RunEnd end);

struct SearchResult {
    RunEnd end = RunEnd::OutOfFrames;
    bool won = false;               // end == RunEnd::Won
    std::vector<uint8_t> controls;  // the ControlByte of every frame played
    int frames = 0;
    uint16_t timePoints = 0;
    int shipsLost = 0;
    int targets = 0;      // ground targets of the map, counted as the game counts them
    int targetsLeft = 0;  // at the last frame played
    int targetsWrecked = 0;
    int enemiesReleased = 0;  // flying enemies that came out of the map
    int enemiesShotDown = 0;
    int pickupsTaken = 0;
    int firstShipLostFrame = -1;
    uint64_t framesSearched = 0;
    double seconds = 0;
};

// Plays mission `mission` of the data in dataDir. For FrameKind::Demo the mission is 1
// and the run lasts options.demoFrames frames. `progress` (may be empty) hears a line
// now and then.
SearchResult searchMission(const std::filesystem::path& dataDir, uint8_t mission, FrameKind kind,
                           const SearchOptions& options,
                           const std::function<void(const std::string&)>& progress = {});

// The same search from a given state of mission `mission`: a mission of a game under way,
// whose ships, credits and random generator come from the missions before it.
SearchResult searchFrom(const std::filesystem::path& dataDir, uint8_t mission, PlayState start,
                        FrameKind kind, const SearchOptions& options,
                        const std::function<void(const std::string&)>& progress = {});

}  // namespace zk::autopilot
