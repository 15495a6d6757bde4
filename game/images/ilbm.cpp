/*
 * Loads pictures and palettes from ILBM files: loadIlbm puts a 320 x 200 picture of four bit
 * planes on the current draw page, and loadPalette takes 16 colours into the target palette. Both
 * first call readWholeFile, which fills the one shared file buffer, then find their chunk with
 * findTag; a new load therefore replaces the file read before it. Packed picture data is measured
 * by byteRun1Length before unpackByteRun1 expands it into the image buffer, from where it goes to
 * video memory.
 */
#include "game/images/ilbm.h"

#include <algorithm>
#include <cstring>

#include "game/display/video.h"
#include "game/state/game.h"
#include "game/state/system.h"

namespace zk {

namespace {

// 12 bytes of FORM header and 8 of chunk tag and length precede the bitmap header, whose byte 10
// tells the compression: 12 + 8 + 10 = 30.
constexpr size_t kCompressionOffset = 30;  // in the bitmap header, which comes first
constexpr size_t kBodyBytes = 200 * 4 * kBytesPerLine;
constexpr size_t kPaletteBytes = 48;  // the first 16 entries of the colour map

}  // namespace

// The error branches have no return of their own, so this code depends on dataError not coming
// back.
void readWholeFile(Game& game, const std::string& fileName) {
    Dos& dos = game.machine.dos;
    ImageBuffers& images = game.images;
    int handle = dos.open(fileName);
    if (handle < 0) dataError(game, fileName, dos.openFault("file not found"));
    uint32_t size = dos.size(handle);
    // Tested before the read, which would otherwise write past the end of the file buffer.
    if (size > kFileBufferSize) {
        dos.close(handle);
        dataError(game, fileName,
                  "file is " + std::to_string(size) + " bytes long, more than the " +
                      std::to_string(kFileBufferSize) + " the file buffer holds");
    }
    size_t got = dos.read(handle, images.fileBuffer.data(), size);
    dos.close(handle);
    if (got != size) dataError(game, fileName, "file could not be read whole");
    // Set last, once the whole file is in; findTag and readBigEndian take it as the limit of valid
    // data.
    images.fileLength = static_cast<uint16_t>(size);
}

// Returns the position just after the tag, where the chunk's length field starts, or -1. It scans
// byte by byte instead of walking the chunks, so the first match counts wherever it lies.
int16_t findTag(const Game& game, const char (&tag)[5]) {
    const ImageBuffers& images = game.images;
    size_t length = std::min<size_t>(images.fileLength, images.fileBuffer.size());
    const uint8_t* data = images.fileBuffer.data();
    for (size_t p = 0; p + 4 <= length; ++p) {
        if (std::memcmp(data + p, tag, 4) == 0) return static_cast<int16_t>(p + 4);
    }
    return -1;
}

// Example: the bytes 00 00 12 34 with n = 4 give 0x1234, which is 4660.
uint32_t readBigEndian(const Game& game, uint16_t position, int n) {
    // Bytes past the end of the file read as 0; callers check lengths first.
    const ImageBuffers& images = game.images;
    size_t length = std::min<size_t>(images.fileLength, images.fileBuffer.size());
    uint32_t value = 0;
    for (int i = 0; i < n; ++i) {
        size_t at = size_t{position} + static_cast<size_t>(i);
        value = (value << 8) | (at < length ? images.fileBuffer[at] : 0u);
    }
    return value;
}

// A control byte c from 0 up copies the next c + 1 bytes; a negative one repeats the next byte 1 -
// c times. So 02 A B C FE D gives A B C D D D, and the result is 6, the number of bytes written.
uint16_t unpackByteRun1(const uint8_t* source, size_t count, uint8_t* destination,
                        size_t capacity) {
    // Runs that reach past the capacity are cut there; the rest of the stream is still
    // read so that a source ending inside a run answers 0 as it would otherwise.
    size_t s = 0;
    size_t d = 0;
    while (s < count) {
        auto c = static_cast<int8_t>(source[s++]);
        if (s == count) return 0;
        if (c >= 0) {
            size_t run = static_cast<size_t>(c) + 1;
            if (count - s < run) return 0;
            // d never exceeds capacity, so this subtraction can't wrap; once the destination is
            // full, fit is 0.
            size_t fit = std::min(run, capacity - d);
            std::memcpy(destination + d, source + s, fit);
            s += run;
            d += fit;
        } else {
            size_t run = static_cast<size_t>(-c) + 1;
            size_t fit = std::min(run, capacity - d);
            std::memset(destination + d, source[s++], fit);
            d += fit;
        }
    }
    return static_cast<uint16_t>(d);
}

// Walks the stream as unpackByteRun1 does but writes nothing and ignores capacity, so the caller
// can refuse a picture that is too large. Where the source ends inside a run it returns the length
// of the whole runs before it. The two must read control bytes alike.
size_t byteRun1Length(const uint8_t* source, size_t count) {
    size_t s = 0;
    size_t length = 0;
    while (s < count) {
        auto c = static_cast<int8_t>(source[s++]);
        if (s == count) break;
        if (c >= 0) {
            size_t run = static_cast<size_t>(c) + 1;
            if (count - s < run) break;
            s += run;
            length += run;
        } else {
            ++s;
            length += static_cast<size_t>(-c) + 1;
        }
    }
    return length;
}

void loadIlbm(Game& game, const std::string& fileName) {
    ImageBuffers& images = game.images;
    readWholeFile(game, fileName);
    int16_t p = findTag(game, "BODY");
    if (p < 0) missingChunk(game, fileName, "BODY");
    size_t fileLength = images.fileLength;
    // p stands on the 4-byte length field; the data follows it.
    auto bodyStart = static_cast<size_t>(p) + 4;
    if (fileLength <= kCompressionOffset)
        dataError(game, fileName, "file is too short to hold a bitmap header");
    if (bodyStart > fileLength)
        dataError(game, fileName, "BODY chunk ends inside its length field");
    // Only the low word counts: the high word of a real body length is always 0.
    auto bodyLength =
        static_cast<uint16_t>(readBigEndian(game, static_cast<uint16_t>(p), 4) & 0xFFFF);
    if (bodyStart + bodyLength > fileLength)
        dataError(game, fileName,
                  "BODY length " + std::to_string(bodyLength) + " runs past the end of the file");
    const uint8_t* body = images.fileBuffer.data() + bodyStart;
    // Any value other than 0 is taken as ByteRun1.
    if (images.fileBuffer[kCompressionOffset] != 0) {
        size_t unpacked = byteRun1Length(body, bodyLength);
        if (unpacked > images.imageBuffer.size())
            dataError(game, fileName,
                      "BODY unpacks to " + std::to_string(unpacked) + " bytes, more than the " +
                          std::to_string(images.imageBuffer.size()) + " the image buffer holds");
        unpackByteRun1(body, bodyLength, images.imageBuffer.data(), images.imageBuffer.size());
    } else {
        std::copy_n(body, bodyLength, images.imageBuffer.begin());
    }

    // One map-mask change per plane row: each 40-byte row lands in a single plane.
    Vga& vga = game.machine.vga;
    const uint16_t page = game.display.drawPage;
    const uint8_t* row = images.imageBuffer.data();
    static_assert(kBodyBytes <= kImageBufferSize);
    for (uint16_t r = 0; r < 200; ++r) {
        auto line = static_cast<uint16_t>(page + r * kBytesPerLine);
        for (uint8_t k = 0; k < 4; ++k) {
            vga.setMapMask(static_cast<uint8_t>(1 << k));
            for (uint16_t i = 0; i < kBytesPerLine; ++i)
                vga.write(static_cast<uint16_t>(line + i), row[i]);
            row += kBytesPerLine;
        }
    }
    // Opens all four planes again, or later writes would reach just the last one.
    vga.setMapMask(0xFF);
}

void loadPalette(Game& game, const std::string& fileName) {
    ImageBuffers& images = game.images;
    readWholeFile(game, fileName);
    int16_t p = findTag(game, "CMAP");
    if (p < 0) missingChunk(game, fileName, "CMAP");
    auto colours = static_cast<size_t>(p) + 4;
    // Tests the file's end, as the chunk's own length field is skipped unread.
    if (colours + kPaletteBytes > images.fileLength)
        dataError(game, fileName, "CMAP holds fewer than 48 colour bytes");
    auto& target = game.palette.targetPalette;
    // The DAC takes six bits per colour part, so 255 becomes 63.
    for (size_t k = 0; k < kPaletteBytes; ++k)
        target[k] = static_cast<uint8_t>(images.fileBuffer[colours + k] >> 2);
}

}  // namespace zk
