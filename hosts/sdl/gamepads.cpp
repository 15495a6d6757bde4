/*
 * Turns SDL controller events into press and release calls. handle finds the pad by its joystick
 * instance id and passes the new state to setButton or setAxis, which compare it with what the pad
 * last held and call back on a difference. That stored state is what lets an unplugged pad release
 * its inputs, so it has to be updated along with every report.
 */
#include "hosts/sdl/gamepads.h"

#include <cstdio>

#include "kit/run/text.h"

namespace zk::sdl {

Gamepads::~Gamepads() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
}

bool Gamepads::handle(const SDL_Event& event, const Change& change) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // For an added device, which is a device index; in the other events it is the instance
            // id. The map is keyed by the instance id, so that is asked of the opened controller.
            SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
            if (!controller) {
                std::fprintf(stderr, "zandork: a gamepad could not be opened (%s)\n",
                             text::printable(SDL_GetError(), text::kShownNameBytes).c_str());
                return true;
            }
            const SDL_JoystickID id =
                SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            if (pads_.count(id)) {
                SDL_GameControllerClose(controller);  // already open: SDL counts opens
            } else {
                pads_[id].controller = controller;
            }
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(event.cdevice.which);
            if (it != pads_.end()) {
                // The releases go out first, while the entry they are read from still exists.
                letGo(it->second, change);
                SDL_GameControllerClose(it->second.controller);
                pads_.erase(it);
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = pads_.find(event.cbutton.which);
            if (it != pads_.end())
                setButton(it->second, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN,
                          change);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto it = pads_.find(event.caxis.which);
            if (it != pads_.end()) setAxis(it->second, event.caxis.axis, event.caxis.value, change);
            return true;
        }
        default:
            return false;
    }
}

// After this, letting go of a button still held reports nothing, as it already counts as up. A
// stick still pushed over is reported as pressed again at its next motion event.
void Gamepads::forgetHeld() {
    for (auto& [id, pad] : pads_) {
        pad.buttons = {};
        pad.axes = {};
    }
}

void Gamepads::setButton(Pad& pad, uint8_t button, bool down, const Change& change) {
    if (button >= kPadButtonCount || pad.buttons[button] == down) return;
    pad.buttons[button] = down;
    change(PadInput{PadInput::Kind::Button, button}, down);
}

void Gamepads::setAxis(Pad& pad, uint8_t axis, int16_t value, const Change& change) {
    if (axis >= kPadAxisCount) return;
    // The threshold itself still counts as centred: with 8000, a value of 8000 gives 0, 8001 gives
    // 1 and -8001 gives -1.
    const int8_t direction = value > threshold_ ? 1 : value < -threshold_ ? -1 : 0;
    const int8_t was = pad.axes[axis];
    if (direction == was) return;
    pad.axes[axis] = direction;
    // The old direction is released before the new one is pressed. A stick that jumps from 1 to -1
    // in one event gives AxisPositive up, then AxisNegative down, so the two are not held
    // together.
    if (was != 0)
        change(
            PadInput{was > 0 ? PadInput::Kind::AxisPositive : PadInput::Kind::AxisNegative, axis},
            false);
    if (direction != 0)
        change(PadInput{direction > 0 ? PadInput::Kind::AxisPositive : PadInput::Kind::AxisNegative,
                        axis},
               true);
}

// Going through the setters means that inputs already at rest are not reported.
void Gamepads::letGo(Pad& pad, const Change& change) {
    for (uint8_t b = 0; b < kPadButtonCount; ++b) setButton(pad, b, false, change);
    for (uint8_t a = 0; a < kPadAxisCount; ++a) setAxis(pad, a, 0, change);
}

}  // namespace zk::sdl
