#include "game/state/best_times.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "game/state/game.h"

namespace zk {

std::array<uint16_t, 11> parseBestTimes(std::span<const uint8_t> bytes) {
    std::array<uint16_t, 11> best{};
    // A missing or short file holds no records: every first completed mission sets one.
    for (size_t k = 1; k <= 10; ++k) {
        best[k] = bytes.size() >= kBestBytes
                      ? static_cast<uint16_t>(bytes[2 * (k - 1)] | bytes[2 * (k - 1) + 1] << 8)
                      : uint16_t{65535};
    }
    return best;
}

std::array<uint8_t, kBestBytes> encodeBestTimes(const std::array<uint16_t, 11>& times) {
    std::array<uint8_t, kBestBytes> bytes{};
    for (size_t k = 1; k <= 10; ++k) {
        bytes[2 * (k - 1)] = static_cast<uint8_t>(times[k] & 0xFF);
        bytes[2 * (k - 1) + 1] = static_cast<uint8_t>(times[k] >> 8);
    }
    return bytes;
}

std::string bestNotKeptLine(const std::string& reason) {
    return std::string("\"") + kBestFileName + "\": " + reason +
           "; the best times of this game are not kept";
}

std::string notABestFile(size_t size) {
    if (size == 0 || size == kBestBytes) return {};
    return "is a link to a file of " + std::to_string(size) + " bytes, not the " +
           std::to_string(kBestBytes) + " of a best file, which is left as it is";
}

void readBestTimes(Game& game) {
    Dos& dos = game.machine.dos;
    std::array<uint8_t, kBestBytes> bytes{};
    size_t got = 0;
    size_t size = 0;
    int handle = dos.open(kBestFileName);
    if (handle >= 0) {
        got = dos.read(handle, bytes.data(), bytes.size());
        size = dos.size(handle);
        dos.close(handle);
    }
    game.counters.bestTimes = parseBestTimes(std::span<const uint8_t>(bytes.data(), got));
    // A "best" that is there but cannot be read still holds the player's records, and a
    // link that leads to a file of another size leads to something else of the
    // player's (a note): this game is played without keeping records rather than
    // writing over it. A short file of our own is an old, cut "best", replaced as ever.
    const std::string fault = dos.lastOpenUnreadable()    ? dos.openFault("")
                              : dos.isLink(kBestFileName) ? notABestFile(size)
                                                          : std::string();
    if (!fault.empty()) {
        dos.printLine(std::string("\"") + kBestFileName + "\": " + fault +
                      "; this game's records will not be kept");
        return;
    }
    game.bestTimesLoaded = true;
}

void writeBestTimes(Game& game) {
    // Before the file was read there is nothing of ours to write, and writing would
    // throw the player's records away.
    if (!game.bestTimesLoaded) return;
    Dos& dos = game.machine.dos;
    const std::array<uint16_t, 11> ours = game.counters.bestTimes;
    // Another game on the same directory may have set records since this one read them:
    // the file is read again under the directory's lock and each mission keeps the lower
    // time. Written only when that changes something or there is no file yet; whatever
    // has come to stand under the name meanwhile that is not a best file is left alone.
    const FileUpdate kept = dos.update(
        kBestFileName,
        [&ours](const std::optional<std::vector<uint8_t>>& present)
            -> std::optional<std::vector<uint8_t>> {
            std::array<uint16_t, 11> merged = ours;
            if (present) {
                const auto theirs = parseBestTimes(*present);
                for (size_t k = 1; k <= 10; ++k) merged[k] = std::min(merged[k], theirs[k]);
            }
            const std::array<uint8_t, kBestBytes> bytes = encodeBestTimes(merged);
            if (present && present->size() == kBestBytes &&
                std::equal(bytes.begin(), bytes.end(), present->begin()))
                return std::nullopt;
            return std::vector<uint8_t>(bytes.begin(), bytes.end());
        },
        [linked = dos.isLink(kBestFileName)](const std::vector<uint8_t>& present) {
            return linked ? notABestFile(present.size()) : std::string();
        });
    if (!kept.warning.empty())
        dos.printLine(std::string("\"") + kBestFileName + "\": " + kept.warning);
    // The file is put in place whole, or not at all; then the old file is still there,
    // and the player is told why this game's times were not kept.
    if (!kept.ok)
        dos.printLine(kept.fault == "cannot be written" ? kBestNotWrittenLine
                                                        : bestNotKeptLine(kept.fault));
}

}  // namespace zk
