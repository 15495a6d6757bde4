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
// The picture reader's own stop for a file without the chunk it looks for ("BODY" in a
// picture, "CMAP" in a palette file): exit code 0 as it has always been, after the line
// "ERROR" for a picture; and, as every other stop, the machine restored, the best times
// written and the file named with its fault.
[[noreturn]] void missingChunk(Game& game, const std::string& fileName, const char* chunk);

}  // namespace zk
