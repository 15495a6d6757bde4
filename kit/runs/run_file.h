#pragma once
// A run: one won mission as a player flew it, enough to watch it again and to prove its
// time anywhere. The mission, the time points it was won in, the state the mission
// started from that earlier play leaves behind, one ControlByte a frame of play (frame
// k reads byte k, as a mission recording), and fingerprints of the files it was flown
// on. The same bytes are the file and, in base64url, the link.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zk {

// The version this game writes and the newest it reads.
inline constexpr uint8_t kRunVersion = 1;
// A frame a byte: an hour of play is some 126,000 frames. A run claiming more is junk.
inline constexpr uint32_t kLargestRunFrames = 4u << 20;
// No run comes near this many bytes, nor its link near this many characters.
inline constexpr size_t kLargestRunBytes = 8u << 20;

// A player's shot in flight when the mission starts (fired on the last mission's
// results screen, which still flies the ship).
struct RunShot {
    bool active = false;
    int16_t x = 0, y = 0, vx = 0, vy = 0;
    uint8_t frame = 0;
    uint16_t tick = 0;
    bool operator==(const RunShot&) const = default;
};

// What play reads at a mission's first frame that the mission's start does not set:
// the earlier missions of a game, the demo and the results screen leave it behind.
struct RunStart {
    uint32_t seed = 0;
    uint8_t credits = 0;
    uint8_t lastControl = 0;
    uint8_t reloadTimer = 0;
    uint8_t spawnTick = 0;
    uint16_t superGunTimer = 0;
    std::array<RunShot, 3> shots{};
    std::array<uint8_t, 321> cooldown{};  // by cell, 1..320
    bool operator==(const RunStart&) const = default;
};

// FNV-1a, 64 bits, of a data file's bytes: tells which file a run was flown on. It is no
// seal (anyone can compute it); a run is proved by playing it.
struct RunData {
    uint64_t map = 0;     // the mission file (maplN)
    uint64_t blocks = 0;  // blocks.spr
    uint64_t ships = 0;   // ships.spr
    bool operator==(const RunData&) const = default;
};

struct Run {
    uint8_t mission = 0;
    uint16_t timePoints = 0;
    RunData data;
    RunStart start;
    std::vector<uint8_t> controls;  // 00h..1Fh each
    bool operator==(const Run&) const = default;
};

uint64_t fnv1a64(std::span<const uint8_t> bytes);

// The bytes of a run (its file).
std::vector<uint8_t> encodeRun(const Run& run);
// A run from its bytes, or nothing with error set to "NAME: fault" (name as given:
// a file's name, or "the link").
std::optional<Run> parseRun(std::span<const uint8_t> bytes, const std::string& name,
                            std::string* error = nullptr);
// A run read from a file (regular files and pipes); error names the file.
std::optional<Run> loadRun(const std::string& path, std::string* error = nullptr);

// The link's text: base64url of the run's bytes, without padding.
std::string runLink(const Run& run);
// A run from a link's text (what follows "#run=" in an address, say); error names "the
// link" and the fault.
std::optional<Run> parseRunLink(std::string_view text, std::string* error = nullptr);

}  // namespace zk
