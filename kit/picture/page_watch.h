#pragma once
// Which lines of the displayed picture may have changed since the last look, from the
// adapter's own state: the mode, the start address, the colours and the page's bytes.
// Comparing the 32 KB of planes a page is made of costs a fraction of turning it into
// 256 KB of RGB, and most refreshes show the picture the one before showed; the RGB
// picture is made only when something here changed. No SDL: the unit tests use it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "kit/picture/scaler.h"
#include "machine/vga.h"

namespace zk {

class PageWatch {
  public:
    // The source lines that differ from the last call's; every line the first time and
    // whenever the mode, the start or a colour changed.
    LineSpan changed(const Vga& vga) {
        const VideoMode mode = vga.mode();
        std::array<uint32_t, 256> colours{};
        if (mode == VideoMode::Planar16)
            for (int i = 0; i < 16; ++i)
                colours[i] = packed(vga.colourOfAttribute(static_cast<uint8_t>(i)));
        else if (mode == VideoMode::Linear256 && !vga.isEga())
            for (int i = 0; i < 256; ++i) colours[i] = packed(vga.dac(i));
        const uint16_t start = mode == VideoMode::Planar16 ? vga.displayedStart() : 0;
        bool all = first_ || mode != mode_ || start != start_ || colours != colours_;
        first_ = false;
        mode_ = mode;
        start_ = start;
        colours_ = colours;

        // One word a byte offset in the planar mode (the four planes' bytes), a word of
        // four pixels in the linear one; either way a line is a run of words.
        size_t perLine = 0;
        if (mode == VideoMode::Planar16) perLine = kPlanarBytesPerLine;
        if (mode == VideoMode::Linear256) perLine = kPictureWidth / 4;
        std::vector<uint32_t>& page = page_;
        page.resize(perLine * kPictureHeight);
        LineSpan lines{kPictureHeight, 0};
        for (int y = 0; y < kPictureHeight; ++y) {
            bool differs = false;
            uint32_t* words = page.data() + static_cast<size_t>(y) * perLine;
            for (size_t i = 0; i < perLine; ++i) {
                const uint32_t w =
                    mode == VideoMode::Planar16
                        ? planarWord(vga, static_cast<uint16_t>(start + y * perLine + i))
                        : linearWord(vga, static_cast<uint16_t>((y * perLine + i) * 4));
                differs |= w != words[i];
                words[i] = w;
            }
            if (differs || all) {
                lines.begin = std::min(lines.begin, y);
                lines.end = y + 1;
            }
        }
        if (all) return kAllLines;
        return lines.empty() ? LineSpan{} : lines;
    }

  private:
    static constexpr size_t kPlanarBytesPerLine = kPictureWidth / 8;

    static uint32_t packed(Rgb6 c) { return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b; }
    static uint32_t planarWord(const Vga& vga, uint16_t at) {
        return uint32_t{vga.planeByte(0, at)} | uint32_t{vga.planeByte(1, at)} << 8 |
               uint32_t{vga.planeByte(2, at)} << 16 | uint32_t{vga.planeByte(3, at)} << 24;
    }
    static uint32_t linearWord(const Vga& vga, uint16_t at) {
        return uint32_t{vga.linearByte(at)} |
               uint32_t{vga.linearByte(static_cast<uint16_t>(at + 1))} << 8 |
               uint32_t{vga.linearByte(static_cast<uint16_t>(at + 2))} << 16 |
               uint32_t{vga.linearByte(static_cast<uint16_t>(at + 3))} << 24;
    }

    bool first_ = true;
    VideoMode mode_ = VideoMode::Text;
    uint16_t start_ = 0;
    std::array<uint32_t, 256> colours_{};
    std::vector<uint32_t> page_;
};

}  // namespace zk
