// The keyboard handler turns scan codes into the ControlByte bits.

#include "game/input_sound/keyboard.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace zk {
namespace {

struct KeyCase {
    const char* name;
    std::vector<uint8_t> codes;
    uint8_t expected;
};

// Failure output names the case, not its bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyboardHandler : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyboardHandler, DecodesMakeAndBreakCodes) {
    test::Rig rig;
    Game& g = *rig.game;
    installKeyboard(g);
    g.keyboard.controlByte = 0;
    for (uint8_t code : GetParam().codes) rig.machine->keyboard.pushScanCode(code);
    rig.machine->spend(1000);  // the interrupts arrive as time passes
    EXPECT_EQ(g.keyboard.controlByte, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardHandler,
    ::testing::Values(
        KeyCase{"LeftAndRight", {0x4B, 0x4D}, 0x0C},
        KeyCase{"LeftReleased", {0x4B, 0x4D, 0xCB}, 0x04}, KeyCase{"GreyUp", {0xE0, 0x48}, 0x01},
        KeyCase{"GreyUpReleased", {0xE0, 0x48, 0xE0, 0xC8}, 0x00},
        KeyCase{"KeypadEight", {0x48}, 0x01}, KeyCase{"KeypadEnter", {0xE0, 0x1C}, 0x20},
        KeyCase{"Enter", {0x1C}, 0x20}, KeyCase{"SpaceHeldWithRepeats", {0x39, 0x39, 0x39}, 0x10},
        KeyCase{"ShiftCtrlAltIgnored", {0x2A, 0x1D, 0x38, 0xAA, 0x9D, 0xB8}, 0x00},
        KeyCase{"BreakOfAKeyNotHeldStaysClear", {0xCB}, 0x00}, KeyCase{"EscIsQuit", {0x01}, 0x40},
        KeyCase{"AllSeven", {0x01, 0x1C, 0x39, 0x4B, 0x4D, 0x50, 0x48}, 0x7F}),
    [](const ::testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

TEST(Keyboard, HandlerAcknowledgesAndEndsEveryInterrupt) {
    test::Rig rig;
    installKeyboard(*rig.game);
    int eoi = rig.machine->endOfInterrupts();
    rig.machine->keyboard.pushScanCode(0xE0);
    rig.machine->keyboard.pushScanCode(0x48);
    rig.machine->keyboard.pushScanCode(0x2A);
    rig.machine->spend(1000);
    EXPECT_EQ(rig.machine->keyboard.acknowledgements(), 3);
    EXPECT_GE(rig.machine->endOfInterrupts() - eoi, 3);
    EXPECT_EQ(rig.machine->keyboard.biosBuffer().size(), 0u);  // nothing reaches the BIOS
    EXPECT_EQ(rig.machine->pit.port61() & 0x80, 0);
}

TEST(Keyboard, RestoreGivesKeysBackToTheBios) {
    test::Rig rig;
    Game& g = *rig.game;
    uint32_t bios = rig.machine->vector(0x09).address;
    installKeyboard(g);
    EXPECT_NE(rig.machine->vector(0x09).address, bios);
    restoreKeyboard(g);
    EXPECT_EQ(rig.machine->vector(0x09).address, bios);
    rig.machine->keyboard.pushScanCode(0x39);
    rig.machine->spend(1000);
    EXPECT_EQ(g.keyboard.controlByte, 0);
    ASSERT_TRUE(rig.machine->biosKeyWaiting());
    EXPECT_EQ(rig.machine->biosReadKey(), 0x3920);
    restoreKeyboard(g);  // a second restore changes nothing
    EXPECT_EQ(rig.machine->vector(0x09).address, bios);
}

// The BIOS stores no key for a shift or toggle key on its own (so a lone Shift cannot
// end the demo); the key pressed with it is stored as usual.
TEST(Keyboard, TheBiosStoresNoKeyForShiftAndToggleKeys) {
    test::Rig rig;
    const std::vector<uint8_t> alone = {
        0x2A, 0xAA, 0x36, 0xB6,              // left and right Shift
        0x1D, 0x9D, 0xE0, 0x1D, 0xE0, 0x9D,  // left and right Ctrl
        0x38, 0xB8, 0xE0, 0x38, 0xE0, 0xB8,  // left Alt and AltGr
        0x3A, 0xBA, 0x45, 0xC5, 0x46, 0xC6,  // Caps, Num and Scroll Lock
        0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5,  // Pause
    };
    for (uint8_t code : alone) rig.machine->keyboard.pushScanCode(code);
    rig.machine->spend(100'000);
    EXPECT_FALSE(rig.machine->biosKeyWaiting());
    for (uint8_t code : {uint8_t{0x2A}, uint8_t{0x1E}, uint8_t{0x9E}, uint8_t{0xAA}})
        rig.machine->keyboard.pushScanCode(code);
    rig.machine->spend(10'000);
    ASSERT_TRUE(rig.machine->biosKeyWaiting());
    EXPECT_EQ(rig.machine->biosReadKey() >> 8, 0x1E);
    EXPECT_FALSE(rig.machine->biosKeyWaiting());
}

TEST(Keyboard, DisabledInterruptsDeferTheKey) {
    test::Rig rig;
    Game& g = *rig.game;
    installKeyboard(g);
    rig.machine->disableInterrupts();
    rig.machine->keyboard.pushScanCode(0x4B);
    rig.machine->spend(5000);
    EXPECT_EQ(g.keyboard.controlByte, 0);
    rig.machine->enableInterrupts();
    EXPECT_EQ(g.keyboard.controlByte, 0x08);
}

}  // namespace
}  // namespace zk
