#pragma once
// Small missions and sprite banks built inside the tests: set the cells that matter,
// serialise to the file format, and a rig that has the game ready to fly.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/display/sprite_bank.h"
#include "game/gameplay/mission_map.h"
#include "game/gameplay/world.h"
#include "game/input_sound/sound.h"
#include "test_support.h"

namespace zk::test {

// A mission file in the making. Every cell starts black and harmless.
struct MissionFixture {
    std::array<uint8_t, kCells + 1> block{};
    std::array<uint8_t, kCells + 1> shotDirs{};
    std::array<int8_t, kCells + 1> hitPoints{};
    std::array<uint8_t, kCells + 1> rate{};
    std::array<uint8_t, kCells + 1> shotSpeed{};
    std::array<uint8_t, kCells + 1> missile{};
    std::array<uint8_t, kCells + 1> shotTemplate{};
    std::array<uint16_t, kCells + 1> link{};
    // 16 colours of 8-bit red, green, blue, as an ILBM palette holds them.
    std::array<uint8_t, 48> palette{};
    struct Record {
        uint16_t cell = 0;
        std::array<int8_t, 40> bytes{};
    };
    std::vector<Record> records;

    MissionFixture() {
        block.fill(kNoBlock);
        // The sixteen colours of the adapter's default set, times four.
        static constexpr std::array<uint8_t, 48> kColours = {
            0,  0,  0,  0,  0,  42, 0,  42, 0,  0,  42, 42, 42, 0,  0,  42,
            0,  42, 42, 21, 0,  42, 42, 42, 21, 21, 21, 21, 21, 63, 21, 63,
            21, 21, 63, 63, 63, 21, 21, 63, 21, 63, 63, 63, 21, 63, 63, 63};
        for (size_t k = 0; k < palette.size(); ++k)
            palette[k] = static_cast<uint8_t>(kColours[k] * 4);
    }

    // A ground target: hit points and the master cell it belongs to (0 for none).
    MissionFixture& target(int cell, int8_t hp, uint16_t master = 0) {
        hitPoints[cell] = hp;
        link[cell] = master;
        return *this;
    }
    // A cell that releases a flying enemy of template t with the given hit points.
    MissionFixture& releases(int cell, int8_t t, int8_t hp = 1) {
        Record r;
        r.cell = static_cast<uint16_t>(cell);
        r.bytes[0] = t;
        r.bytes[1] = hp;
        records.push_back(r);
        return *this;
    }

    std::vector<uint8_t> serialise() const {
        std::vector<uint8_t> out;
        auto bytesOf = [&](const auto& array) {
            for (int c = 1; c <= kCells; ++c) out.push_back(static_cast<uint8_t>(array[c]));
        };
        bytesOf(block);
        bytesOf(shotDirs);
        bytesOf(hitPoints);
        bytesOf(rate);
        bytesOf(shotSpeed);
        bytesOf(missile);
        bytesOf(shotTemplate);
        for (int c = 1; c <= kCells; ++c) {
            out.push_back(static_cast<uint8_t>(link[c] & 0xFF));
            out.push_back(static_cast<uint8_t>(link[c] >> 8));
        }
        for (char ch : std::string("CMAP")) out.push_back(static_cast<uint8_t>(ch));
        for (int b : {0, 0, 0, 48}) out.push_back(static_cast<uint8_t>(b));
        out.insert(out.end(), palette.begin(), palette.end());
        for (const Record& r : records) {
            out.push_back(static_cast<uint8_t>(r.cell & 0xFF));
            out.push_back(static_cast<uint8_t>(r.cell >> 8));
            for (int8_t b : r.bytes) out.push_back(static_cast<uint8_t>(b));
        }
        return out;
    }
};

// Sprites drawn as text: '.' is transparent, a hex digit is an opaque pixel of that
// colour. Offsets may share records, so a bank of a hundred sprites stays small.
class ArtBankBuilder {
  public:
    int add(const std::vector<std::string>& rows) {
        size_t width = 0;
        for (const std::string& r : rows) width = std::max(width, (r.size() + 7) / 8);
        size_t h = rows.size();
        size_t area = h * width;
        std::vector<uint8_t> record(2 + 5 * area, 0);
        record[0] = static_cast<uint8_t>(h);
        record[1] = static_cast<uint8_t>(width);
        for (size_t y = 0; y < h; ++y) {
            for (size_t x = 0; x < rows[y].size(); ++x) {
                char ch = rows[y][x];
                if (ch == '.') continue;
                int colour = std::stoi(std::string(1, ch), nullptr, 16);
                size_t at = y * width + x / 8;
                uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
                record[2 + at] |= bit;
                for (int k = 0; k < 4; ++k)
                    if (colour & (1 << k))
                        record[2 + (static_cast<size_t>(k) + 1) * area + at] |= bit;
            }
        }
        offsets_.push_back(static_cast<uint16_t>(data_.size()));
        data_.insert(data_.end(), record.begin(), record.end());
        return static_cast<int>(offsets_.size()) - 1;
    }
    // Another sprite number for a record already in the bank.
    int repeat(int index) {
        offsets_.push_back(offsets_[static_cast<size_t>(index)]);
        return static_cast<int>(offsets_.size()) - 1;
    }
    int count() const { return static_cast<int>(offsets_.size()); }
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out;
        auto word = [&](size_t v) {
            out.push_back(static_cast<uint8_t>(v & 0xFF));
            out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        };
        word(offsets_.size());
        word(data_.size());
        for (uint16_t o : offsets_) word(o);
        out.insert(out.end(), data_.begin(), data_.end());
        return out;
    }

  private:
    std::vector<uint16_t> offsets_;
    std::vector<uint8_t> data_;
};

// A 32 x 32 block: an edge of one colour around a fill of another.
inline std::vector<std::string> blockArt(char fill, char edge) {
    std::vector<std::string> rows(32, std::string(32, fill));
    for (int i = 0; i < 32; ++i) {
        rows[0][i] = rows[31][i] = edge;
        rows[i][0] = rows[i][31] = edge;
    }
    return rows;
}

// The blocks of the test missions; the wrecked block is second to last.
inline constexpr int kGroundBlock = 0, kTargetBlock = 1, kTurretBlock = 2, kWreckBlock = 3;
inline constexpr int kGroundColour = 2, kTargetColour = 4, kTurretColour = 8, kWreckColour = 6;

inline std::vector<uint8_t> testBlocksBank() {
    ArtBankBuilder b;
    b.add(blockArt('2', 'a'));
    b.add(blockArt('4', 'c'));
    b.add(blockArt('8', 'e'));
    b.add(blockArt('6', '0'));
    b.add(blockArt('1', '9'));
    return b.bytes();
}

// Ships 0..7 (16 x 16, facing up, down, left, right, then the diagonals), shots
// 8..11, something for every other sprite the templates name, and a one-pixel star
// as the last sprite.
inline constexpr int kShipsBankCount = 105;

inline std::vector<uint8_t> testShipsBank() {
    const std::vector<std::string> up = {
        ".......ff.......", ".......ff.......", "......f77f......", "......f77f......",
        ".....f7777f.....", ".....f7777f.....", "....f777777f....", "....f77bb77f....",
        "...f77bbbb77f...", "...f77bbbb77f...", "..f7777777777f..", "..f7777777777f..",
        ".f777777777777f.", "f77777777777777f", "fffff7ffff7fffff", "....4......4....",
    };
    std::vector<std::string> down(up.rbegin(), up.rend());
    std::vector<std::string> left(16, std::string(16, '.')), right = left;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            left[static_cast<size_t>(y)][static_cast<size_t>(x)] =
                up[static_cast<size_t>(x)][static_cast<size_t>(y)];
            right[static_cast<size_t>(y)][static_cast<size_t>(15 - x)] =
                up[static_cast<size_t>(x)][static_cast<size_t>(y)];
        }
    ArtBankBuilder b;
    b.add(up);
    b.add(down);
    b.add(left);
    b.add(right);
    for (int i = 4; i < 8; ++i) b.repeat(i < 6 ? 0 : 1);  // diagonals: nose up or down
    b.add({"ffffff", "ffffff"});                          // 8: horizontal shot
    b.add({"ff", "ff", "ff", "ff", "ff", "ff"});          // 9: vertical shot
    b.add({"...f", "..f.", ".f..", "f..."});              // 10: rising
    b.add({"f...", ".f..", "..f.", "...f"});              // 11: falling
    int other = b.add({"5555", "5dd5", "5dd5", "5555"});
    while (b.count() < kShipsBankCount - 1) b.repeat(other);
    b.add({"f"});  // the star
    return b.bytes();
}

// A game ready to fly a mission, set up as start-up and the banner leave it.
struct GameplayRig : Rig {
    GameplayRig() {
        Game& g = *game;
        g.display.shadowColour = 7;
        EXPECT_EQ(parseSpriteBank(testBlocksBank(), g.blocksBank), "");
        EXPECT_EQ(parseSpriteBank(testShipsBank(), g.shipsBank), "");
        initTemplates(g);
        g.world.scrollOffset = 56000;
        g.counters.soundSetting = 1;
        applySoundSetting(g);
    }
    void provideMission(uint8_t n, const MissionFixture& m) {
        machine->dos.provideFile(missionFileName(n), m.serialise());
    }
};

}  // namespace zk::test
