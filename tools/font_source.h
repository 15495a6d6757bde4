#pragma once
// The readable form of the 8x8 font: 256 blocks "glyph CODE [LABEL]" in order, each
// with 8 rows of 8 pixels ('#' set, '.' clear). See docs/source-formats.md.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tools/sprite_source.h"

namespace zk::tools {

inline constexpr size_t kFontFileSize = 2048;

SourceFault compileFontSource(std::string_view text, std::array<uint8_t, kFontFileSize>& font);
// The canonical source; a file that is not exactly 2048 bytes is refused.
SourceFault decompileFont(std::span<const uint8_t> fontFile, std::string& text);

}  // namespace zk::tools
