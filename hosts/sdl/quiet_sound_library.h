#pragma once
// The ALSA library, which SDL loads when no sound server answers, reports every failed
// step of its search for a device on standard error: on a machine without a sound card,
// eight lines at every start that the player can do nothing about.

namespace zk::sdl {

// Gives the ALSA library, where it is installed, a handler that keeps its complaints to
// itself, before SDL opens the sound. SDL loads the same library later and so finds it
// quiet. The game does not link the library: it is loaded here by name, and where it is
// missing there is nothing to quiet. SDL's own reason, "no sound (...)", is still said.
void quietSoundLibrary();

}  // namespace zk::sdl
