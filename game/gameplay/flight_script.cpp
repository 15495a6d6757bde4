#include "game/gameplay/flight_script.h"

#include <array>

namespace zk {

namespace {

constexpr int kTableBytes = kCells * kScriptBytes;
// Template numbers up to this one are shots; a script naming one releases nothing.
constexpr int8_t kLastShotTemplate = 4;

std::string position(int p) {
    return "byte " + std::to_string(p);
}

}  // namespace

int8_t scriptByte(const MissionMap& map, int script, int pos) {
    // Entry 1 starts the table; the entries are 41 bytes each with no gaps.
    int at = (script - 1) * kScriptBytes + pos;
    if (at < 0 || at >= kTableBytes) return 0;
    return map.flightScripts[static_cast<size_t>(1 + at / kScriptBytes)]
                            [static_cast<size_t>(at % kScriptBytes)];
}

std::vector<ScriptFault> findScriptFaults(const MissionMap& map, int cell) {
    std::vector<ScriptFault> faults;
    if (cell < 1 || cell > kCells || map.flightScripts[cell][0] <= kLastShotTemplate) return faults;
    auto S = [&](int p) { return scriptByte(map, cell, p); };
    auto note = [&](int p, const std::string& what) { faults.push_back({cell, p, what}); };
    // A command reads bytes p .. p + length - 1.
    auto checkReach = [&](int p, int length, const char* name) {
        int last = p + length - 1;
        if (p < 0 || last >= kScriptBytes)
            note(p, std::string(name) + " at " + position(p) + " reads " + position(last) +
                        ", past the script's 41 bytes");
    };

    std::array<bool, 256> read{};
    int pos = kFirstCommand;
    for (;;) {
        // Interpreting starts here; follow jumps first.
        int jumps = 0;
        const int chainStart = pos;
        while (S(pos) == kJump) {
            checkReach(pos, 2, "jump");
            if (++jumps > kMaxJumps) {
                note(chainStart, "jumps at " + position(chainStart) + " never reach a command");
                return faults;
            }
            pos = static_cast<uint8_t>(S(pos + 1));
        }
        if (read[static_cast<size_t>(pos)]) return faults;
        read[static_cast<size_t>(pos)] = true;
        if (pos >= kScriptBytes)
            note(pos, "command at " + position(pos) + " lies past the script's 41 bytes");

        int8_t op = S(pos);
        int wait = op;
        if (op > 0) {
            checkReach(pos, 3, "flight");
            pos = static_cast<uint8_t>(pos + 3);
            continue;
        }
        if (op == kFire) {
            checkReach(pos, 4, "fire command");
            wait = S(pos + 3);
            pos = static_cast<uint8_t>(pos + 4);
            // A wait byte of -3 or -4 turns at once with the bytes after the fire
            // command, the first of them skipped.
        }
        if (wait == kTurnClockwise || wait == kTurnCounterClockwise) {
            checkReach(pos, 5, "turn");
            if (S(pos + 3) == 0) note(pos + 3, "turn rate 0 at " + position(pos + 3));
            wait = S(pos + 4);
            pos = static_cast<uint8_t>(pos + 5);
            if (wait < 0) return faults;  // the turn runs on for good
            continue;
        }
        if (op == kFire && wait >= 0) continue;
        return faults;  // 0 reads the same byte for ever; below that the script stops
    }
}

}  // namespace zk
