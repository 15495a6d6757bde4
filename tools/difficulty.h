#pragma once
// How hard a mission is, in figures: what its map holds (targets, guns, how fast and how
// often they fire), and what a winning recording meets when it is replayed on the game
// itself (flyers, enemy shots on screen, time, ships lost).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/mission_source.h"

namespace zk::tools {

// What the map says before anything moves. Guns count only on a standing target: the
// others never fire.
struct MapMeasure {
    int buildings = 0;        // targets that fall as one: single cells and masters
    int targetCells = 0;      // cells with hit points, as the game counts what is left
    int targetHitPoints = 0;  // hits that wreck every building with the plain gun
    int turrets = 0;
    int launchers = 0;                 // cells that fire aimed missiles
    int minSpeed = 0, maxSpeed = 0;    // of the turrets' shots, pixels per frame
    int minPeriod = 0, maxPeriod = 0;  // spawner runs from one volley of a gun to the next
    int firingBehind = 0;              // turrets firing up, up-left or up-right
};

MapMeasure measureMap(const MissionImage& image);

// What one replay of a recording met, frame of play by frame of play.
struct ReplayMeasure {
    enum class Outcome { Won, Lost, Unfinished };
    Outcome outcome = Outcome::Unfinished;
    int frames = 0;
    int timePoints = 0;
    int shipsLost = 0;
    int flyersReleased = 0;
    int flyerHitPoints = 0;    // a flyer of 0 hit points takes 256 hits and counts so
    long long shotFrames = 0;  // enemy shots on screen, summed over the frames
    int peakShots = 0;

    double meanShots() const { return frames ? static_cast<double>(shotFrames) / frames : 0.0; }
};

// Plays mission n as zandork-headless --replay does: the game from its title, started
// at that mission alone, frame k of play reading byte k of the recording, until the
// mission is over or the recording is. Throws std::runtime_error with the game's own
// message when a data file is missing or damaged.
ReplayMeasure replayMission(const std::filesystem::path& dataDir, uint8_t mission,
                            const std::vector<uint8_t>& recording);

struct MissionMeasure {
    int mission = 0;
    MapMeasure map;
    std::optional<ReplayMeasure> replay;  // none without a recording
};

// One Markdown table, a row a mission.
std::string difficultyTable(const std::vector<MissionMeasure>& missions);

}  // namespace zk::tools
