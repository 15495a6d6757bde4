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

    // The boss on the ground: the target of several cells highest up the map, where a
    // mission ends. Cell 0: the mission has none.
    int bossCell = 0;
    int bossCells = 0;
    int bossHitPoints = 0;
    // The boss in the air: flyers released side by side from one row, of one kind, each
    // of at least kBossFlyerHitPoints, that fly as one; the sturdiest such formation.
    std::vector<int> flyerBossCells;  // the releasing cells
    int flyerBossPartHitPoints = 0;
};

inline constexpr int kBossFlyerHitPoints = 6;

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

    // Rhythm: the first frame with something to do (a standing target in view, a flyer
    // or an enemy shot on screen), and the stretches of at least kQuietFrames frames
    // without a flyer or an enemy shot on screen.
    int firstActionFrame = -1;
    struct Stretch {
        int start = 0, frames = 0;
    };
    std::vector<Stretch> quiet;

    // The bosses (MapMeasure): the frame the ground boss first showed and the frame it
    // fell (-1: never); the hits the flying boss took, its parts shot down and the frames
    // any part of it was on screen.
    int bossSeenFrame = -1;
    int bossFellFrame = -1;
    int flyerBossHits = 0;
    int flyerBossDowned = 0;
    int flyerBossFrames = 0;

    double meanShots() const { return frames ? static_cast<double>(shotFrames) / frames : 0.0; }
};

// Plays mission n as zandork-headless --replay does: the game from its title, started
// at that mission alone, frame k of play reading byte k of the recording, until the
// mission is over or the recording is. Throws std::runtime_error with the game's own
// message when a data file is missing or damaged.
ReplayMeasure replayMission(const std::filesystem::path& dataDir, uint8_t mission,
                            const std::vector<uint8_t>& recording, const MapMeasure& map);

// A second of play: the game runs 35 frames a second.
inline constexpr int kFramesPerSecond = 35;
inline constexpr int kQuietFrames = kFramesPerSecond;

struct MissionMeasure {
    int mission = 0;
    MapMeasure map;
    std::optional<ReplayMeasure> replay;  // none without a recording
};

// One Markdown table, a row a mission.
std::string difficultyTable(const std::vector<MissionMeasure>& missions);

// The second table: each mission's bosses, the time its winning flight took to beat
// them, and its rhythm (when there is first something to do, and the quiet stretches).
std::string bossAndRhythmTable(const std::vector<MissionMeasure>& missions);

}  // namespace zk::tools
