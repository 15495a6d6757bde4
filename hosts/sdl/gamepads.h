#pragma once
// Game controllers, plugged in before or during play: their buttons and sticks as
// presses and releases of the standard layout's inputs, each reported once per change.

#include <SDL.h>

#include <array>
#include <functional>
#include <map>

#include "kit/input/bindings.h"

namespace zk::sdl {

class Gamepads {
  public:
    // Called with an input and whether it went down (true) or up.
    using Change = std::function<void(PadInput, bool)>;

    explicit Gamepads(int16_t threshold) : threshold_(threshold) {}
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Takes the controller events (device added and removed, buttons, axes); true when
    // the event was one of them. A controller pulled out lets go of all it held.
    bool handle(const SDL_Event& event, const Change& change);
    // Forgets what every controller holds, without reporting it (the window lost focus).
    void forgetHeld();
    int connected() const { return static_cast<int>(pads_.size()); }

  private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        std::array<bool, kPadButtonCount> buttons{};
        std::array<int8_t, kPadAxisCount> axes{};  // -1, 0 or +1
    };
    void setButton(Pad& pad, uint8_t button, bool down, const Change& change);
    void setAxis(Pad& pad, uint8_t axis, int16_t value, const Change& change);
    void letGo(Pad& pad, const Change& change);

    int16_t threshold_;
    std::map<SDL_JoystickID, Pad> pads_;
};

}  // namespace zk::sdl
