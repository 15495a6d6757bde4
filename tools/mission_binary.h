#pragma once
// A mission file as it lies on disk: seven byte arrays and one word array of 320 cells,
// the "CMAP" chunk with the palette, then one 42-byte flight record after another.
// See docs/source-formats.md.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zk::tools {

inline constexpr int kMissionCells = 320;
inline constexpr size_t kArraysSize = 2880;
inline constexpr size_t kChunkHeaderAt = 2880;
inline constexpr size_t kRecordsAt = 2936;
inline constexpr size_t kRecordSize = 42;
inline constexpr size_t kScriptBytes = 40;  // the file's part of an entry: bytes 0..39
// Bytes 0 and 1 of an entry are the template and its hit points; the commands follow.
inline constexpr int kFirstScriptByte = 2;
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
// The file's bytes, array by array, then the records and the tail; a file that was cut
// short comes back cut at the same length.
std::vector<uint8_t> writeMissionImage(const MissionImage& image);

}  // namespace zk::tools
