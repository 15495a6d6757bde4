// The "cfg" reader: any bytes give a set-up that keeps every mission played in 1..10 (a
// first mission 1..10, a last one no higher than 10), or stop the program with a message
// naming the file, exit code 1.

#include <span>

#include "fuzz/fuzz_support.h"
#include "game/screens/title_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zk;
    const std::span<const uint8_t> bytes(data, size);
    const bool sound = size >= 3 && data[0] >= 1 && data[0] <= 10 && data[1] <= 10;
    GameSetup setup;
    const std::string fault = parseSetup(bytes, setup);
    fuzz::require(fault.empty() == sound);
    if (sound)
        fuzz::require(setup.mission == data[0] && setup.lastMission == data[1] &&
                      setup.credits == data[2]);

    // The same bytes as the title screen reads them, from the file.
    fuzz::Rig& rig = fuzz::Rig::shared();
    Counters& c = rig.game->counters;
    c.mission = c.lastMission = c.credits = 0;
    rig.machine->dos.provideFile("cfg", fuzz::bytesOf(data, size));
    try {
        readSetup(*rig.game);
    } catch (const ProgramExit& e) {
        fuzz::require(!sound && e.code == 1);
        fuzz::require(rig.machine->dos.printed().back() == "\"cfg\": " + fault);
        return 0;
    }
    fuzz::require(sound && c.mission == data[0] && c.lastMission == data[1] &&
                  c.credits == data[2]);
    return 0;
}
