#pragma once
// Putting the machine back as it was, and the stops that go through it.

#include <string>

namespace zk {

struct Game;

// Interrupt 09h and 08h back to their previous handlers, the timer at its standard
// rate, the speaker off, text mode.
void restoreSystem(Game& game);
// A data file that cannot be used: restore the machine, write the best times (once they
// have been read), name the file and the fault, end the program with exit code 1.
[[noreturn]] void dataError(Game& game, const std::string& fileName, const std::string& fault);

}  // namespace zk
