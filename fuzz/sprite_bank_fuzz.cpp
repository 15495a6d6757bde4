// The sprite bank reader: any bytes are either refused with a message or give a bank
// whose every record lies inside its data, which the blitter then draws anywhere
// without a stray access, and which serialises back to a bank that reads the same.

#include <span>

#include "fuzz/fuzz_support.h"
#include "game/display/blitter.h"
#include "game/display/sprite_bank.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zk;
    SpriteBank bank;
    if (!parseSpriteBank(std::span<const uint8_t>(data, size), bank).empty()) return 0;

    SpriteBank again;
    const std::vector<uint8_t> bytes = serialiseSpriteBank(bank);
    fuzz::require(parseSpriteBank(bytes, again).empty());
    fuzz::require(again.spriteCount == bank.spriteCount && again.data == bank.data);

    // Positions from the input's last bytes reach every clip case, edges included.
    fuzz::Rig& rig = fuzz::Rig::shared();
    const auto x = static_cast<int16_t>(size >= 2 ? data[size - 1] * 3 - 400 : 0);
    const auto y = static_cast<int16_t>(size >= 2 ? data[size - 2] * 2 - 300 : 0);
    for (int i = 0; i < bank.spriteCount; ++i) {
        const SpriteRecord r = bank.record(i);
        if (r.width <= 6) drawSprite(*rig.game, r, x, y);
        drawSilhouette(*rig.game, r, static_cast<int16_t>(x + i), y);
    }
    return 0;
}
