// Mission files: the map arrays, the flight scripts, the palette and the background
// built once per mission in the off-screen store.

#include "game/gameplay/mission_map.h"

#include <algorithm>
#include <type_traits>

#include "game/display/blitter.h"
#include "game/display/video.h"
#include "game/gameplay/world.h"
#include "game/images/ilbm.h"
#include "game/state/game.h"
#include "game/state/system.h"

namespace zk {

namespace {

constexpr size_t kArraysSize = 2880;
constexpr size_t kFlightScriptBytes = 40;

std::string cellFault(int c, const std::string& what) {
    return "cell " + std::to_string(c) + ": " + what;
}

}  // namespace

std::string missionFileName(uint8_t n) {
    return "mapl" + std::to_string(n);
}

std::string parseMission(std::span<const uint8_t> bytes, MissionMap& map, uint16_t blockCount) {
    if (bytes.size() < kMissionHeaderSize)
        return "shorter than " + std::to_string(kMissionHeaderSize) + " bytes (" +
               std::to_string(bytes.size()) + ")";
    if (bytes.size() > kFileBufferSize)
        return "longer than " + std::to_string(kFileBufferSize) + " bytes (" +
               std::to_string(bytes.size()) + ")";
    size_t tail = (bytes.size() - kMissionHeaderSize) % kFlightRecordSize;
    if (tail != 0)
        return "last flight script record cut short (" + std::to_string(tail) + " of " +
               std::to_string(kFlightRecordSize) + " bytes)";

    // Filled aside and handed over whole, so a bad file leaves the map as it was.
    MissionMap m;
    auto readBytes = [&](auto& array, size_t base) {
        for (int c = 1; c <= kCells; ++c)
            array[c] = static_cast<typename std::decay_t<decltype(array)>::value_type>(
                bytes[base + static_cast<size_t>(c - 1)]);
    };
    readBytes(m.cellBlock, 0);
    readBytes(m.cellShotDirs, 320);
    readBytes(m.cellHitPoints, 640);
    readBytes(m.cellRate, 960);
    readBytes(m.cellShotSpeed, 1280);
    readBytes(m.cellMissile, 1600);
    readBytes(m.cellShotTemplate, 1920);
    for (int c = 1; c <= kCells; ++c) {
        size_t at = 2240 + 2 * static_cast<size_t>(c - 1);
        m.cellLink[c] = static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
    }
    static_assert(2240 + 640 == kArraysSize);

    // Records for cells that do not exist are read past; a later record for the same
    // cell replaces an earlier one.
    for (size_t at = kMissionHeaderSize; at < bytes.size(); at += kFlightRecordSize) {
        int k = bytes[at] | (bytes[at + 1] << 8);
        if (k < 1 || k > kCells) continue;
        for (size_t i = 0; i < kFlightScriptBytes; ++i)
            m.flightScripts[k][i] = static_cast<int8_t>(bytes[at + 2 + i]);
        m.flightScripts[k][kFlightScriptBytes] = 0;
    }

    // Every block is drawn into the background as the map is built. A link outside the
    // map and a template number past the table are taken as they are: the game looks at
    // most of them never (a shot template on a cell without a turret), and where it does
    // look, it treats the link as none and skips the shot or enemy (player.cpp,
    // spawner.cpp). The data tool's check warns about every one.
    for (int c = 1; c <= kCells; ++c) {
        if (m.cellBlock[c] != kNoBlock && m.cellBlock[c] >= blockCount)
            return cellFault(c, "block " + std::to_string(m.cellBlock[c]) +
                                    " is not in the blocks bank (" + std::to_string(blockCount) +
                                    " sprites)");
    }
    map = m;
    return {};
}

void loadMission(Game& game, uint8_t n) {
    Counters& counters = game.counters;
    World& world = game.world;
    MissionMap& map = game.map;
    Dos& dos = game.machine.dos;

    counters.targetsLeft = 0;
    clearBackgroundStore(game);

    const std::string name = missionFileName(n);
    int handle = dos.open(name);
    if (handle < 0) dataError(game, name, dos.openFault("mission file not found"));
    uint32_t size = dos.size(handle);
    // One byte past the file buffer is enough to tell a file that is too long.
    std::vector<uint8_t> bytes(std::min<size_t>(size, kFileBufferSize + 1));
    size_t got = dos.read(handle, bytes.data(), bytes.size());
    dos.close(handle);
    bytes.resize(got);
    if (size > kFileBufferSize)
        dataError(game, name,
                  "longer than " + std::to_string(kFileBufferSize) + " bytes (" +
                      std::to_string(size) + ")");
    std::string fault = parseMission(bytes, map, game.blocksBank.spriteCount);
    if (!fault.empty()) dataError(game, name, fault);

    loadPalette(game, name);

    for (int c = 1; c <= kCells; ++c)
        if (map.cellHitPoints[c] > 0) counters.targetsLeft += 1;

    for (int r = 0; r < kMapRows; ++r) {
        game.display.drawPage = static_cast<uint16_t>(kBackgroundStore + 1280 * r);
        for (int k = 0; k < kMapColumns; ++k) {
            int c = kMapColumns * r + k + 1;
            if (map.cellBlock[c] != kNoBlock)
                drawSprite(game, game.blocksBank, map.cellBlock[c], static_cast<int16_t>(32 * k),
                           0);
        }
    }

    ObjectRecord& player = world.player;
    player.y = 75;
    player.x = 150;
    player.tick = 20;
    player.vx = 0;
    player.vy = -3;
    player.frame = 0;
    player.width = 16;
    player.height = 16;
    world.shotSprite = 9;

    game.display.drawPage = 0;
    counters.invisibleTimer = 0;
    world.playerVisible = 1;
    world.gunLevel = 1;
}

}  // namespace zk
