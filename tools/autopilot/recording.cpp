#include "tools/autopilot/recording.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "gameplay/mission_map.h"
#include "platform/file_write.h"

namespace zk::autopilot {

std::string fileFingerprint(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    uint64_t h = 14695981039346656037ull;
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
        h ^= static_cast<unsigned char>(*it);
        h *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

std::string describeRecording(const std::string& what, uint8_t mission,
                              const std::filesystem::path& dataDir, const SearchResult& r,
                              int threads) {
    const std::string map = missionFileName(mission);
    std::ostringstream s;
    s << "# " << what << ", made by zandork-autopilot; replay it with\n"
      << "#   zandork-headless --mission " << int(mission) << " --replay FILE --data DIR\n"
      << "mission " << int(mission) << "\n"
      << "frames " << r.controls.size() << "\n"
      << map << "-fnv1a64 " << fileFingerprint(dataDir / map) << "\n"
      << "blocks.spr-fnv1a64 " << fileFingerprint(dataDir / "blocks.spr") << "\n"
      << "ships.spr-fnv1a64 " << fileFingerprint(dataDir / "ships.spr") << "\n"
      << "won " << (r.won ? "yes" : "no") << "\n"
      << "time-points " << r.timePoints << "\n"
      << "ships-lost " << r.shipsLost << "\n"
      << "targets " << r.targets << "\n"
      << "targets-wrecked " << r.targetsWrecked << "\n"
      << "enemies-released " << r.enemiesReleased << "\n"
      << "enemies-shot-down " << r.enemiesShotDown << "\n"
      << "pickups-taken " << r.pickupsTaken << "\n"
      << "frames-searched " << r.framesSearched << "\n";
    char secs[32];
    std::snprintf(secs, sizeof secs, "%.1f", r.seconds);
    s << "search-seconds " << secs << " (" << threads << " threads)\n";
    return s.str();
}

void writeFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::string fault;
    if (!writeOutputFile(path, bytes, &fault))
        throw std::runtime_error(path.string() + ": " + fault);
}

}  // namespace zk::autopilot
