/*
 * Splits the bytes of a mission file into a MissionImage and joins them again, giving back the
 * same bytes for an image that was not changed. Both directions take the order of the byte arrays
 * from byteArrays and store words low byte first. A file too short to reach the records is padded
 * with zeros for reading, and its real length is kept so that writing can cut the padding off
 * again.
 */
#include "tools/mission_binary.h"

#include <algorithm>

namespace zk::tools {

namespace {

// The seven byte arrays come first, 7 * 320 = 2240 bytes. The links take 2 * 320 = 640 more, which
// ends at 2880, where the chunk header starts.
constexpr size_t kLinksAt = 2240;

// The seven byte arrays, in the order the file holds them.
std::array<std::array<uint8_t, kMissionCells>*, 7> byteArrays(MissionImage& im) {
    return {&im.cellBlock,     &im.cellShotDirs, &im.cellHitPoints,   &im.cellRate,
            &im.cellShotSpeed, &im.cellMissile,  &im.cellShotTemplate};
}

// The order must be the same as in the overload above, or writing would swap arrays that reading
// told apart.
std::array<const std::array<uint8_t, kMissionCells>*, 7> byteArrays(const MissionImage& im) {
    return {&im.cellBlock,     &im.cellShotDirs, &im.cellHitPoints,   &im.cellRate,
            &im.cellShotSpeed, &im.cellMissile,  &im.cellShotTemplate};
}

// Takes the arrays, links, chunk header and palette from a buffer of at least
// kRecordsAt bytes.
void readArrays(const std::vector<uint8_t>& b, MissionImage& im) {
    const auto arrays = byteArrays(im);
    for (size_t a = 0; a < arrays.size(); ++a)
        std::copy_n(b.begin() + static_cast<long>(a * kMissionCells), kMissionCells,
                    arrays[a]->begin());
    // The bytes 0x34 0x12 make the link 0x1234.
    for (size_t i = 0; i < kMissionCells; ++i)
        im.cellLink[i] =
            static_cast<uint16_t>(b[kLinksAt + 2 * i] | (b[kLinksAt + 1 + 2 * i] << 8));
    std::copy_n(b.begin() + kChunkHeaderAt, 8, im.chunkHeader.begin());
    // The 8 header bytes and 48 palette bytes end at 2880 + 56 = 2936, which is kRecordsAt.
    std::copy_n(b.begin() + kChunkHeaderAt + 8, 48, im.palette.begin());
}

// Takes every whole record from kRecordsAt on, and what is left over as the tail.
void readRecords(const std::vector<uint8_t>& b, MissionImage& im) {
    size_t pos = kRecordsAt;
    // A file of 3000 bytes has 64 after kRecordsAt: one record of 42, and 22 bytes left for the
    // tail.
    while (pos + kRecordSize <= b.size()) {
        FlightRecord r;
        r.cell = static_cast<uint16_t>(b[pos] | (b[pos + 1] << 8));
        std::copy_n(b.begin() + static_cast<long>(pos + 2), kScriptBytes, r.bytes.begin());
        im.records.push_back(r);
        pos += kRecordSize;
    }
    im.tail.assign(b.begin() + static_cast<long>(pos), b.end());
}

void pushWord(std::vector<uint8_t>& b, uint16_t w) {
    b.push_back(static_cast<uint8_t>(w & 0xFF));
    b.push_back(static_cast<uint8_t>(w >> 8));
}

}  // namespace

MissionImage readMissionImage(std::span<const uint8_t> bytes) {
    MissionImage im;
    std::vector<uint8_t> b(bytes.begin(), bytes.end());
    // A file of exactly kRecordsAt bytes is whole, with no records and no length set. The padding
    // also gives readArrays the size it relies on.
    if (b.size() < kRecordsAt) {
        im.length = b.size();
        b.resize(kRecordsAt, 0);
    }
    readArrays(b, im);
    readRecords(b, im);
    return im;
}

std::vector<uint8_t> writeMissionImage(const MissionImage& im) {
    std::vector<uint8_t> b;
    b.reserve(kRecordsAt + im.records.size() * kRecordSize + im.tail.size());
    for (const auto* a : byteArrays(im)) b.insert(b.end(), a->begin(), a->end());
    for (uint16_t link : im.cellLink) pushWord(b, link);
    b.insert(b.end(), im.chunkHeader.begin(), im.chunkHeader.end());
    b.insert(b.end(), im.palette.begin(), im.palette.end());
    for (const FlightRecord& r : im.records) {
        pushWord(b, r.cell);
        b.insert(b.end(), r.bytes.begin(), r.bytes.end());
    }
    b.insert(b.end(), im.tail.begin(), im.tail.end());
    // The length can only shorten the result; one at or beyond the full size changes nothing.
    if (im.length && *im.length < b.size()) b.resize(*im.length);
    return b;
}

}  // namespace zk::tools
