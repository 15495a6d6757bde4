#pragma once
// What the desktop around the window does with a request to fill the screen.

#include <SDL.h>

namespace zk::sdl {

// Whether a window manager runs that takes a window to fullscreen when asked. A bare X
// server (a kiosk, a virtual display) has none: SDL's fullscreen there takes the window
// for the size of the screen while it stays as it was. Where it cannot be told (not X),
// the answer is yes.
bool windowManagerDoesFullscreen(SDL_Window* window);

}  // namespace zk::sdl
