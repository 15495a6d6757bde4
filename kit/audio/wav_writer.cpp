/*
 * Builds a complete mono 16-bit WAV image in memory, header first and samples after, then passes
 * it to the file writer in one piece. The rate and the length are checked before anything is
 * built.
 */
#include "kit/audio/wav_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/file_write.h"
#include "kit/run/text.h"

namespace zk {
namespace {

void putU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Low half first, whatever the machine's own byte order: 0x00010002 goes out as 02 00 01 00.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

void putTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

bool fail(std::string* error, const std::string& path, const std::string& fault) {
    if (error) *error = text::printable(path, text::kShownNameBytes) + ": " + fault;
    return false;
}

}  // namespace

bool writeWav(const std::string& path, int sampleRate, const std::vector<int16_t>& samples,
              std::string* error) {
    if (sampleRate <= 0) return fail(error, path, "bad sample rate " + std::to_string(sampleRate));
    // The RIFF size field is 32 bits: the data must leave room for the 36 header bytes.
    constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;
    // Widened before doubling, so the product cannot wrap where size_t has 32 bits.
    const uint64_t dataBytes = static_cast<uint64_t>(samples.size()) * 2;
    if (dataBytes > kMaxDataBytes) return fail(error, path, "too many samples for a WAV file");

    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(44 + dataBytes));
    const auto rate = static_cast<uint32_t>(sampleRate);
    putTag(bytes, "RIFF");
    // The 36 bytes are "WAVE" (4), the format chunk (24) and the data chunk's header (8); three
    // samples give 42.
    putU32(bytes, static_cast<uint32_t>(36 + dataBytes));
    putTag(bytes, "WAVE");
    putTag(bytes, "fmt ");
    putU32(bytes, 16);        // size of the format chunk
    putU16(bytes, 1);         // PCM
    putU16(bytes, 1);         // mono
    putU32(bytes, rate);      // samples per second
    putU32(bytes, rate * 2);  // bytes per second
    putU16(bytes, 2);         // bytes per sample frame
    putU16(bytes, 16);        // bits per sample
    putTag(bytes, "data");
    putU32(bytes, static_cast<uint32_t>(dataBytes));
    // The cast keeps the two's complement bits, so -2 is stored as FE FF.
    for (int16_t s : samples) putU16(bytes, static_cast<uint16_t>(s));

    std::string fault;
    if (!writeOutputFile(path, bytes, &fault)) return fail(error, path, fault);
    return true;
}

}  // namespace zk
