#pragma once
// What the desktop around the window does with a request to fill the screen.

#include <SDL.h>

#include <optional>

namespace zk::sdl {

// Whether a window manager runs that takes a window to fullscreen when asked. A bare X
// server (a kiosk, a virtual display) has none: SDL's fullscreen there takes the window
// for the size of the screen while it stays as it was. Where it cannot be told (not X),
// the answer is yes.
bool windowManagerDoesFullscreen(SDL_Window* window);

// The window's size as the X server has it, where there is one to ask. SDL takes a
// window for the size it asked for, which a window manager may refuse without a word.
std::optional<SDL_Point> serverWindowSize(SDL_Window* window);

}  // namespace zk::sdl
