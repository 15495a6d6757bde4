#pragma once
// The picture reader: whole files into the file buffer, tags found by a byte search,
// ByteRun1 bodies unpacked into the image buffer and written plane by plane.

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/state/image_buffers.h"

namespace zk {

struct Game;

// Reads a whole file into fileBuffer and sets fileLength. A missing file, or one
// longer than the buffer, stops the program with a message that names it.
void readWholeFile(Game& game, const std::string& fileName);

int16_t findTag(const Game& game, const char (&tag)[5]);
uint32_t readBigEndian(const Game& game, uint16_t position, int n);
// Unpacks count source bytes; returns the bytes written, or 0 when the source ends
// inside a run. Never writes more than capacity bytes.
uint16_t unpackByteRun1(const uint8_t* source, size_t count, uint8_t* destination, size_t capacity);
// The number of bytes count source bytes unpack to, up to where the source ends or
// ends inside a run: lets a caller refuse a body too big for its buffer before
// anything is written.
size_t byteRun1Length(const uint8_t* source, size_t count);

void loadIlbm(Game& game, const std::string& fileName);
void loadPalette(Game& game, const std::string& fileName);

}  // namespace zk
