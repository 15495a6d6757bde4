#pragma once
// Putting the machine back as it was, and the stops that go through it.

#include <string>

namespace zk {

struct Game;

// Interrupt 09h and 08h back to their previous handlers, the timer at its standard
// rate, the speaker off, text mode.
void restoreSystem(Game& game);
// A data file that cannot be used: restore the machine, name the file and the fault,
// end the program with exit code 1.
[[noreturn]] void dataError(Game& game, const std::string& fileName, const std::string& fault);

}  // namespace zk
