#pragma once
// Sprites and banks for tests, drawn as text. One string per row, one character per
// pixel: '.' or ' ' is transparent, a hex digit (either case) an opaque pixel of that
// colour, so "0" is an opaque black pixel. Rows are padded with transparent pixels to
// whole bytes (or to widthBytes when that is wider).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/display/sprite_bank.h"

namespace zk::test {

inline int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The record bytes: height, width, mask, colour planes 0..3.
inline std::vector<uint8_t> spriteRecordBytes(const std::vector<std::string>& rows,
                                              int widthBytes = 0) {
    size_t columns = 0;
    for (const auto& row : rows) columns = std::max(columns, row.size());
    const int w = std::max(widthBytes, static_cast<int>((columns + 7) / 8));
    const int h = static_cast<int>(rows.size());
    const size_t planeBytes = static_cast<size_t>(h) * w;
    std::vector<uint8_t> out(2 + 5 * planeBytes, 0);
    out[0] = static_cast<uint8_t>(h);
    out[1] = static_cast<uint8_t>(w);
    for (int r = 0; r < h; ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const int colour = hexDigit(rows[r][c]);
            if (colour < 0) continue;
            const size_t byte = static_cast<size_t>(r) * w + c / 8;
            const auto bit = static_cast<uint8_t>(0x80 >> (c % 8));
            out[2 + byte] |= bit;
            for (int k = 0; k < 4; ++k)
                if ((colour >> k) & 1) out[2 + (k + 1) * planeBytes + byte] |= bit;
        }
    }
    return out;
}

inline void putWord(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// A bank file holding the records in order, each stored once.
inline std::vector<uint8_t> bankFileBytes(const std::vector<std::vector<uint8_t>>& records) {
    std::vector<uint8_t> data;
    std::vector<uint16_t> offsets;
    for (const auto& record : records) {
        offsets.push_back(static_cast<uint16_t>(data.size()));
        data.insert(data.end(), record.begin(), record.end());
    }
    std::vector<uint8_t> file;
    putWord(file, static_cast<uint16_t>(records.size()));
    putWord(file, static_cast<uint16_t>(data.size()));
    for (uint16_t o : offsets) putWord(file, o);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

inline SpriteBank bankFromRecords(const std::vector<std::vector<uint8_t>>& records) {
    SpriteBank bank;
    const std::string fault = parseSpriteBank(bankFileBytes(records), bank);
    EXPECT_EQ(fault, "") << "the test bank itself is broken";
    return bank;
}

// A bank of sprites drawn as text, sprite i from sprites[i].
inline SpriteBank makeBank(const std::vector<std::vector<std::string>>& sprites) {
    std::vector<std::vector<uint8_t>> records;
    for (const auto& rows : sprites) records.push_back(spriteRecordBytes(rows));
    return bankFromRecords(records);
}

}  // namespace zk::test
