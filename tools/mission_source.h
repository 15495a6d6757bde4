#pragma once
// The readable form of a mission file: a legend of tile names, the 10 x 32 map drawn
// with them, the palette, and one block per cell that holds anything else (targets,
// turrets, missiles, the flying enemy it releases with its flight script written as
// named commands). See docs/source-formats.md.
//
// The source holds every byte of any mission file, sound or not, so that a file can be
// turned into source and back without a byte changing.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/source_text.h"

namespace zk::tools {

inline constexpr int kMissionCells = 320;
inline constexpr size_t kArraysSize = 2880;
inline constexpr size_t kChunkHeaderAt = 2880;
inline constexpr size_t kRecordsAt = 2936;
inline constexpr size_t kRecordSize = 42;
inline constexpr size_t kScriptBytes = 40;  // the file's part of an entry: bytes 0..39
// The largest file the game's palette loader can take whole.
inline constexpr size_t kMaxMissionFile = 32000;

struct FlightRecord {
    uint16_t cell = 0;
    std::array<uint8_t, kScriptBytes> bytes{};  // template, hit points, commands
};

// A mission file as it lies on disk, array by array. Arrays are indexed by cell - 1.
struct MissionImage {
    std::array<uint8_t, kMissionCells> cellBlock{};
    std::array<uint8_t, kMissionCells> cellShotDirs{};
    std::array<uint8_t, kMissionCells> cellHitPoints{};  // signed on reading
    std::array<uint8_t, kMissionCells> cellRate{};
    std::array<uint8_t, kMissionCells> cellShotSpeed{};
    std::array<uint8_t, kMissionCells> cellMissile{};
    std::array<uint8_t, kMissionCells> cellShotTemplate{};
    std::array<uint16_t, kMissionCells> cellLink{};
    std::array<uint8_t, 8> chunkHeader{'C', 'M', 'A', 'P', 0, 0, 0, 48};
    std::array<uint8_t, 48> palette{};  // red, green, blue of colours 0..15, 8 bits each
    std::vector<FlightRecord> records;  // in file order
    std::vector<uint8_t> tail;          // bytes after the last whole record
    // A file cut short before its first record: its length (the missing bytes read
    // as zero). Unset for a whole file.
    std::optional<size_t> length;
};

// Any bytes at all: what is missing reads as zero and is remembered in length.
MissionImage readMissionImage(std::span<const uint8_t> bytes);
std::vector<uint8_t> writeMissionImage(const MissionImage& image);

// Source text to mission; the fault names the line.
SourceFault compileMissionSource(std::string_view text, MissionImage& image);
// Mission to its canonical source.
std::string decompileMission(const MissionImage& image);

// A fault of a mission file: the message names the cell, when there is one. A warning
// is a value the game loads and guards where it uses it (a link outside the map, a
// template number past the table), or one it plays as it is though no map means it (a
// gun that never fires, a target nobody sees): the map plays, but not as its author meant.
struct MissionFault {
    int cell = 0;  // 0: the file as a whole
    std::string message;
    bool warning = false;
};

// Every fault of a mission file against the rules the game relies on, and every value
// it only copes with (warnings). blockCount: the sprites of the blocks bank, when known.
std::vector<MissionFault> checkMissionFile(std::span<const uint8_t> bytes,
                                           std::optional<int> blockCount);

// What the mission commands read: a mission file, or a mission source (a name ending in
// ".txt") compiled on the way; a blocks bank, or its sprite source. Nothing, and *fault
// naming the file, when it cannot be used.
std::optional<std::vector<uint8_t>> readMissionOrSource(const std::filesystem::path& path,
                                                        std::string* fault);
std::optional<std::vector<uint8_t>> readBankOrSource(const std::filesystem::path& path,
                                                     std::string* fault);

// Names of the eight fire directions, by bit 01h..80h.
std::string directionNames(uint8_t mask);

}  // namespace zk::tools
