/*
 * Turns sprite bank files into checked banks in memory and back. A file is four header bytes
 * (sprite count, then data size), one 16-bit offset per sprite, and the data area those offsets
 * count from. Loading reads the whole file, hands it to the parser and stops at the first fault
 * found. The record checks run only once count, offsets and data are in place, since they read all
 * three.
 */
#include "game/display/sprite_bank.h"

#include <algorithm>

#include "game/state/game.h"
#include "game/state/system.h"

namespace zk {

namespace {

// Low byte first: 34h 12h gives 1234h. The caller must have checked that at + 1 lies inside bytes.
uint16_t wordAt(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void putWord(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

std::string bytesText(size_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

std::string checkRecord(const SpriteBank& bank, int index) {
    const std::string name = "sprite " + std::to_string(index);
    const size_t at = bank.offsets[static_cast<size_t>(index)];
    const size_t size = bank.dataSize;
    // The height and width bytes must both exist before they are read: with 10 data bytes, offset
    // 8 passes and 9 is refused. The sum is done in size_t, so an offset near 65535 cannot wrap.
    if (at + 2 > size)
        return name + ": offset " + std::to_string(at) + " lies outside the data area of " +
               bytesText(size);
    const uint8_t height = bank.data[at];
    const uint8_t width = bank.data[at + 1];
    if (height == 0) return name + ": height 0";
    if (width == 0 || width > kMaxSpriteWidth)
        return name + ": width " + std::to_string(width) + " bytes, allowed are 1 to " +
               std::to_string(kMaxSpriteWidth);
    const size_t end = at + recordSize(height, width);
    if (end > size)
        return name + ": record of " + std::to_string(height) + " rows of " + bytesText(width) +
               " at offset " + std::to_string(at) + " runs " + bytesText(end - size) +
               " past the data area of " + bytesText(size);
    return {};
}

}  // namespace

std::string parseSpriteBank(std::span<const uint8_t> bytes, SpriteBank& bank) {
    bank = SpriteBank{};
    if (bytes.size() < 4)
        return "file of " + bytesText(bytes.size()) + " is shorter than its 4-byte header";
    const uint16_t count = wordAt(bytes, 0);
    const uint16_t dataSize = wordAt(bytes, 2);
    // Must come before the offset loop, which indexes the table by this count.
    if (count > kMaxSprites)
        return "holds " + std::to_string(count) + " sprites, at most " +
               std::to_string(kMaxSprites) + " are allowed";
    // With 3 sprites the data starts at byte 10, so a data size of 20 needs a file of exactly 30
    // bytes.
    const size_t dataStart = 4 + 2 * static_cast<size_t>(count);
    if (bytes.size() < dataStart)
        return "file of " + bytesText(bytes.size()) + " is shorter than its header of " +
               bytesText(dataStart) + " (" + std::to_string(count) + " sprites)";
    const size_t dataBytes = bytes.size() - dataStart;
    if (dataBytes < dataSize)
        return "data area has " + bytesText(dataBytes) + ", the header says " +
               std::to_string(dataSize);
    if (dataBytes > dataSize)
        return bytesText(dataBytes - dataSize) + " after the data area of " + bytesText(dataSize);

    // Built aside, so a fault in a later record still leaves the caller's bank empty. Records may
    // share or overlap bytes; each is checked on its own.
    SpriteBank parsed;
    parsed.spriteCount = count;
    parsed.dataSize = dataSize;
    for (size_t i = 0; i < count; ++i) parsed.offsets[i] = wordAt(bytes, 4 + 2 * i);
    parsed.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(dataStart), bytes.end());
    for (int i = 0; i < count; ++i) {
        std::string fault = checkRecord(parsed, i);
        if (!fault.empty()) return fault;
    }
    bank = std::move(parsed);
    return {};
}

std::vector<uint8_t> serialiseSpriteBank(const SpriteBank& bank) {
    std::vector<uint8_t> out;
    const size_t count = std::min<size_t>(bank.spriteCount, kMaxSprites);
    out.reserve(4 + 2 * count + bank.dataSize);
    putWord(out, static_cast<uint16_t>(count));
    putWord(out, bank.dataSize);
    for (size_t i = 0; i < count; ++i) putWord(out, bank.offsets[i]);
    // Exactly dataSize bytes, so the file always agrees with its own header.
    const size_t kept = std::min<size_t>(bank.data.size(), bank.dataSize);
    out.insert(out.end(), bank.data.begin(), bank.data.begin() + static_cast<std::ptrdiff_t>(kept));
    // Pads with zeros when the bank holds less than dataSize: 6 bytes of 10 gain 4.
    out.resize(4 + 2 * count + bank.dataSize, 0);
    return out;
}

void loadSpriteBank(Game& game, const std::string& fileName, SpriteBank& bank) {
    Dos& dos = game.machine.dos;
    const int handle = dos.open(fileName);
    // dataError must not return, as the handle is used unchecked below.
    if (handle < 0) dataError(game, fileName, dos.openFault("file not found"));
    std::vector<uint8_t> bytes(dos.size(handle));
    const size_t got = dos.read(handle, bytes.data(), bytes.size());
    dos.close(handle);
    // After a short read only the bytes received count, so the parser's size checks refuse the
    // cut-off file.
    bytes.resize(got);
    const std::string fault = parseSpriteBank(bytes, bank);
    if (!fault.empty()) dataError(game, fileName, "damaged sprite bank: " + fault);
}

}  // namespace zk
