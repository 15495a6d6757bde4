#include "game/state/display_state.h"

namespace zk {

SpriteRecord SpriteBank::record(int index) const {
    SpriteRecord r;
    if (!has(index)) return r;
    const size_t at = offsets[static_cast<size_t>(index)];
    // Checked on loading; a bank put together by hand that breaks the rule draws nothing
    // rather than reading past its data.
    if (at + 2 > data.size()) return r;
    const uint8_t height = data[at];
    const uint8_t width = data[at + 1];
    if (at + recordSize(height, width) > data.size()) return r;
    r.height = height;
    r.width = width;
    r.mask = data.data() + at + 2;
    return r;
}

}  // namespace zk
