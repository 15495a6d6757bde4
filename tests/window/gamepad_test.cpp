// Gamepads through SDL's own virtual controller: plugged in, pressed, pushed and pulled
// out, with no display and no real device.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/sdl/gamepads.h"
#include "kit/input/bindings.h"

namespace zk::sdl {
namespace {

// Drives a Gamepads object with a virtual SDL controller and checks which inputs it reports and
// which game keys end up held. A test sets a button or axis on the virtual joystick, then pump()
// turns that state into SDL events and passes them to Gamepads. Each change it reports is logged
// by name in Seen and pressed or released as actions through the bindings. Seen lives through a
// whole test, so held actions carry over from one pump to the next. A device plugged in or pulled
// out is likewise noticed only at the next pump.
struct Seen {
    std::vector<std::string> changes;  // "dpup down", "leftx- up", ...
    HeldActions actions;
};

class GamepadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must be set before SDL_Init, since SDL installs its handlers for interrupt and terminate
        // signals while starting; with the hint, Ctrl-C still ends the test program in the usual
        // way.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    // Shutting SDL down after each test also drops a virtual controller still attached, so the
    // next test starts with none.
    void TearDown() override { SDL_Quit(); }

    // A standard controller: every button and axis of the layout.
    int plugIn() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        // One bit for each axis, counted from bit 0: six axes give (1 << 6) - 1 = 0x3F. The button
        // mask is built the same way.
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.name = "test pad";
        // The result is a device index, as SDL_JoystickOpen and SDL_JoystickDetachVirtual take, or
        // negative on failure.
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        return index;
    }

    // Lets SDL turn the virtual device's state into events, and hands them on.
    void pump(Gamepads& pads, Seen& seen, const Bindings& bindings) {
        // Values set on a virtual joystick reach SDL's joystick state, and so its event queue,
        // only in an update.
        SDL_JoystickUpdate();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            pads.handle(event, [&](PadInput input, bool down) {
                seen.changes.push_back(padInputName(input) + (down ? " down" : " up"));
                // One input may drive several actions; one bound to none is still logged above but
                // changes no held key.
                for (Action a : bindings.actionsOfPad(input))
                    down ? seen.actions.press(a) : seen.actions.release(a);
            });
        }
    }
};

TEST_F(GamepadTest, DefaultLayoutSteersFiresPausesAndQuits) {
    const Bindings bindings = defaultBindings();
    Gamepads pads(bindings.padThreshold);
    Seen seen;
    const int index = plugIn();
    // The first pump delivers the arrival of the controller; before it, connected() could not
    // count the device.
    pump(pads, seen, bindings);
    ASSERT_EQ(pads.connected(), 1);
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();

    struct Step {
        enum { Button, Axis } kind;
        int which;
        int value;
        std::vector<std::string> changes;
        std::vector<uint16_t> held;  // the game keys held afterwards
    };
    // Steps build on each other, so their order matters: up stays held while A goes down, giving
    // both codes. 0x39 is listed first though it was pressed second, so the list is not in order
    // of pressing. Swinging leftx from -30000 to 30000 must report the release of the left side
    // before the press of the right.
    const std::vector<Step> steps = {
        {Step::Button, SDL_CONTROLLER_BUTTON_DPAD_UP, 1, {"dpup down"}, {0xE048}},
        {Step::Button, SDL_CONTROLLER_BUTTON_A, 1, {"a down"}, {0x39, 0xE048}},
        {Step::Button, SDL_CONTROLLER_BUTTON_DPAD_UP, 0, {"dpup up"}, {0x39}},
        {Step::Button, SDL_CONTROLLER_BUTTON_A, 0, {"a up"}, {}},
        // A small push is nothing; past the threshold it steers; across it turns.
        {Step::Axis, SDL_CONTROLLER_AXIS_LEFTX, -8000, {}, {}},
        {Step::Axis, SDL_CONTROLLER_AXIS_LEFTX, -30000, {"leftx- down"}, {0xE04B}},
        {Step::Axis, SDL_CONTROLLER_AXIS_LEFTX, 30000, {"leftx- up", "leftx+ down"}, {0xE04D}},
        {Step::Axis, SDL_CONTROLLER_AXIS_LEFTY, 32767, {"lefty+ down"}, {0xE04D, 0xE050}},
        {Step::Axis, SDL_CONTROLLER_AXIS_LEFTX, 0, {"leftx+ up"}, {0xE050}},
        {Step::Axis, SDL_CONTROLLER_AXIS_LEFTY, 0, {"lefty+ up"}, {}},
        {Step::Button, SDL_CONTROLLER_BUTTON_START, 1, {"start down"}, {0x1C}},
        {Step::Button, SDL_CONTROLLER_BUTTON_START, 0, {"start up"}, {}},
        {Step::Button, SDL_CONTROLLER_BUTTON_BACK, 1, {"back down"}, {0x01}},
        {Step::Button, SDL_CONTROLLER_BUTTON_BACK, 0, {"back up"}, {}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        if (s.kind == Step::Button)
            SDL_JoystickSetVirtualButton(joystick, s.which, static_cast<Uint8>(s.value));
        else
            SDL_JoystickSetVirtualAxis(joystick, s.which, static_cast<Sint16>(s.value));
        // Only the log is emptied; the held actions stay, as the next step's expectation counts on
        // them.
        seen.changes.clear();
        pump(pads, seen, bindings);
        EXPECT_EQ(seen.changes, s.changes);
        EXPECT_EQ(seen.actions.heldCodes(), s.held);
    }
    SDL_JoystickClose(joystick);
}

TEST_F(GamepadTest, PullingOutLetsGoAndPluggingInLaterIsFound) {
    Bindings bindings = defaultBindings();
    std::string fault;
    // Replaces the whole pad list for Fire, so A no longer fires while x and the right trigger do.
    // The dereference relies on the text parsing.
    bindings.pad[static_cast<size_t>(Action::Fire)] = *parsePadList("x righttrigger", fault);
    Gamepads pads(bindings.padThreshold);
    Seen seen;
    pump(pads, seen, bindings);
    EXPECT_EQ(pads.connected(), 0);

    const int index = plugIn();  // during play
    pump(pads, seen, bindings);
    ASSERT_EQ(pads.connected(), 1);
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    ASSERT_NE(joystick, nullptr);
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);  // unbound now
    pump(pads, seen, bindings);
    EXPECT_EQ(seen.actions.heldCodes(), std::vector<uint16_t>{0x39});

    // Gives up only the test's own handle. The trigger is still fully pressed when the device
    // goes, so its release has to come out of the removal.
    SDL_JoystickClose(joystick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
    // Emptied so that the search below can find only a release reported after the detach.
    seen.changes.clear();
    pump(pads, seen, bindings);
    EXPECT_EQ(pads.connected(), 0);
    EXPECT_TRUE(seen.actions.heldCodes().empty());  // nothing stays held
    EXPECT_NE(std::find(seen.changes.begin(), seen.changes.end(), "righttrigger up"),
              seen.changes.end());
    (void)id;
}

}  // namespace
}  // namespace zk::sdl
