/*
 * Gives the mission commands their input as bytes, whether the path names a binary file or a
 * readable source. Both readers choose by the extension, read the file and, for a source, compile
 * its text, so callers handle one form either way.
 */
#include "tools/mission_source.h"

#include "tools/sprite_source.h"
#include "tools/tool_support.h"

namespace zk::tools {

namespace {

bool isSourceName(const std::filesystem::path& path) {
    // The match is exact: a name ending in .TXT is read as binary data.
    return path.extension() == ".txt";
}

}  // namespace

std::optional<std::vector<uint8_t>> readMissionOrSource(const std::filesystem::path& path,
                                                        std::string* fault) {
    const bool source = isSourceName(path);
    auto bytes = source ? readSource(path, fault) : readDataFile(path, fault);
    if (!bytes || !source) return bytes;
    MissionImage image;
    const std::string text(bytes->begin(), bytes->end());
    if (SourceFault f = compileMissionSource(text, image)) {
        if (fault) *fault = located(path.string(), f);
        return std::nullopt;
    }
    // A mission compiles to an image that still has to be laid out as file bytes; a sprite source
    // compiles straight to its bank.
    return writeMissionImage(image);
}

std::optional<std::vector<uint8_t>> readBankOrSource(const std::filesystem::path& path,
                                                     std::string* fault) {
    const bool source = isSourceName(path);
    auto bytes = source ? readSource(path, fault) : readDataFile(path, fault);
    if (!bytes || !source) return bytes;
    std::vector<uint8_t> bank;
    const std::string text(bytes->begin(), bytes->end());
    if (SourceFault f = compileSpriteSource(text, bank)) {
        if (fault) *fault = located(path.string(), f);
        return std::nullopt;
    }
    return bank;
}

}  // namespace zk::tools
