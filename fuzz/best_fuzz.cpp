// The "best" reader and writer: any bytes give ten best times (the first 20 bytes, or no
// records at all when there are fewer), and writing them gives back exactly those 20
// bytes, so a file the game wrote reads as it was written.

#include <array>
#include <span>

#include "fuzz/fuzz_support.h"
#include "game/state/best_times.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zk;
    const std::array<uint16_t, 11> times = parseBestTimes(std::span<const uint8_t>(data, size));
    for (size_t k = 1; k <= 10; ++k) {
        const uint16_t want = size >= kBestBytes
                                  ? static_cast<uint16_t>(data[2 * k - 2] | data[2 * k - 1] << 8)
                                  : uint16_t{65535};
        fuzz::require(times[k] == want);
    }

    // Through the file, as start-up reads it and every way out writes it.
    fuzz::Rig& rig = fuzz::Rig::shared();
    Dos& dos = rig.machine->dos;
    dos.provideFile("best", fuzz::bytesOf(data, size));
    rig.game->bestTimesLoaded = false;
    readBestTimes(*rig.game);
    fuzz::require(rig.game->bestTimesLoaded);
    for (size_t k = 1; k <= 10; ++k) fuzz::require(rig.game->counters.bestTimes[k] == times[k]);
    writeBestTimes(*rig.game);
    std::array<uint8_t, kBestBytes + 1> written{};
    const int handle = dos.open("best");
    fuzz::require(handle >= 0);
    const size_t got = dos.read(handle, written.data(), written.size());
    dos.close(handle);
    fuzz::require(got == kBestBytes);
    const std::array<uint8_t, kBestBytes> encoded = encodeBestTimes(times);
    for (size_t i = 0; i < kBestBytes; ++i) {
        fuzz::require(written[i] == encoded[i]);
        fuzz::require(written[i] == (size >= kBestBytes ? data[i] : 0xFF));
    }
    fuzz::require(parseBestTimes(encoded) == times);
    return 0;
}
