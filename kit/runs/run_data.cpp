/*
 * Fingerprints the three data files a run depends on, the mission's map and two sprite files, and
 * words the differences between two such sets. Files are looked up by exact name first and then
 * without regard to case, read whole, and hashed with 64-bit FNV-1a. A file that cannot be read
 * makes the whole result empty, so a set of fingerprints is never partial.
 */
#include "kit/runs/run_data.h"

#include <cctype>
#include <cstdio>
#include <system_error>

#include "files/file_read.h"
#include "files/printable.h"
#include "game/gameplay/mission_map.h"

namespace zk {

namespace {

// Larger than any data file of the game.
constexpr size_t kLargestDataFile = 1 << 20;

std::string lower(std::string s) {
    // The cast matters: tolower is undefined for negative values other than EOF, which a plain
    // char above 127 can give.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Only the directory's entries are lowered, so name must itself be lower case for the scan to
// match: "BLOCKS.SPR" on disk is found for "blocks.spr". With no match the exact path is returned,
// so that the read fails and the message names the file that was wanted.
std::filesystem::path findIn(const std::filesystem::path& directory, const std::string& name) {
    std::error_code ec;
    const std::filesystem::path exact = directory / name;
    if (std::filesystem::exists(exact, ec)) return exact;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec))
        if (lower(entry.path().filename().string()) == name) return entry.path();
    return exact;
}

std::optional<uint64_t> hashFile(const std::filesystem::path& directory, const std::string& name,
                                 std::string* error) {
    const std::filesystem::path path = findIn(directory, name);
    const FileRead f = readFile(path, kLargestDataFile);
    if (!f.ok()) {
        if (error) *error = text::printable(path.string(), text::kShownNameBytes) + ": " + f.fault;
        return std::nullopt;
    }
    return fnv1a64(f.bytes);
}

std::string hex64(uint64_t v) {
    // Sixteen digits and the terminator take 17 bytes. Leading zeros are kept, so 255 ends in "ff"
    // after fourteen zeros.
    char s[20];
    std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(v));
    return s;
}

}  // namespace

// Files are tried in turn and the first failure returns, so error describes that one file even if
// later ones are missing too.
std::optional<RunData> hashRunData(const std::filesystem::path& directory, uint8_t mission,
                                   std::string* error) {
    const auto map = hashFile(directory, missionFileName(mission), error);
    if (!map) return std::nullopt;
    const auto blocks = hashFile(directory, "blocks.spr", error);
    if (!blocks) return std::nullopt;
    const auto ships = hashFile(directory, "ships.spr", error);
    if (!ships) return std::nullopt;
    return RunData{*map, *blocks, *ships};
}

std::string runDataDifference(uint8_t mission, const RunData& here, const RunData& inRun) {
    std::string lines;
    auto differ = [&](const std::string& name, uint64_t a, uint64_t b) {
        if (a == b) return;
        // The break goes before each line but the first, so the text has no newline at its end,
        // and it is empty when all three hashes agree.
        if (!lines.empty()) lines += "\n";
        lines += name + " is not the file the run was flown on (fnv1a64 " + hex64(a) + " here, " +
                 hex64(b) + " in the run)";
    };
    differ(missionFileName(mission), here.map, inRun.map);
    differ("blocks.spr", here.blocks, inRun.blocks);
    differ("ships.spr", here.ships, inRun.ships);
    return lines;
}

}  // namespace zk
