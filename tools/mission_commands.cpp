// Mission files: compile, decompile and check.
#include <iostream>

#include "files/printable.h"
#include "game/display/sprite_bank.h"
#include "tools/commands.h"
#include "tools/mission_source.h"
#include "tools/tool_support.h"

namespace zk::tools {

// OUT is written only after the whole source has compiled, so a fault in the source leaves an
// existing file as it was.
int missionCompile(const Args& args) {
    const std::string command = "mission-compile";
    if (!checkArgs(command, args, 2, 2, "SOURCE.txt OUT")) return 2;
    std::string fault;
    auto text = readSource(args[0], &fault);
    if (!text) return fail(command, fault);
    MissionImage image;
    if (SourceFault f = compileMissionSource(std::string(text->begin(), text->end()), image))
        return fail(command, located(args[0], f));
    if (!writeBytes(args[1], writeMissionImage(image), &fault)) return fail(command, fault);
    return 0;
}

// The bytes are not put through checkMissionFile, so breaking the game's rules is no reason here
// to refuse a mission.
int missionDecompile(const Args& args) {
    const std::string command = "mission-decompile";
    if (!checkArgs(command, args, 2, 2, "IN OUT.txt")) return 2;
    std::string fault;
    auto bytes = readDataFile(args[0], &fault);
    if (!bytes) return fail(command, fault);
    if (!writeText(args[1], decompileMission(readMissionImage(*bytes)), &fault))
        return fail(command, fault);
    return 0;
}

// Returns 0 when there are no faults or only warnings, 1 when at least one real fault was printed,
// and 2 for wrong arguments.
int missionCheck(const Args& args) {
    const std::string command = "check";
    if (!checkArgs(command, args, 1, 2, "MISSION [blocks.spr]")) return 2;
    std::string fault;
    auto bytes = readMissionOrSource(args[0], &fault);
    if (!bytes) return fail(command, fault);
    // Stays empty when no bank is named; checkMissionFile then skips its test of block numbers
    // against the bank.
    std::optional<int> blockCount;
    if (args.size() == 2) {
        auto bankFile = readBankOrSource(args[1], &fault);
        if (!bankFile) return fail(command, fault);
        SpriteBank bank;
        const std::string bankFault = parseSpriteBank(*bankFile, bank);
        if (!bankFault.empty()) return fail(command, "\"" + args[1] + "\": " + bankFault);
        blockCount = bank.spriteCount;
    }
    const auto faults = checkMissionFile(*bytes, blockCount);
    const std::string shown = text::printable(args[0], text::kShownNameBytes);
    size_t warnings = 0;
    for (const MissionFault& f : faults) {
        std::cout << shown << ": " << (f.warning ? "warning: " : "") << f.message << "\n";
        warnings += f.warning ? 1 : 0;
    }
    // Warnings alone leave a map the game plays: the check passes.
    if (warnings == faults.size()) {
        // With two warnings and no fault the line ends "no faults, 2 warnings"; with neither it
        // stops after "no faults".
        std::cout << shown << ": no faults";
        if (warnings) std::cout << ", " << warnings << (warnings == 1 ? " warning" : " warnings");
        std::cout << "\n";
    }
    return warnings == faults.size() ? 0 : 1;
}

}  // namespace zk::tools
