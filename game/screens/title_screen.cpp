// The title: the picture (256 colours on VGA, the fixed palette on EGA), the wait for a
// key, the fade, the pages for play and the game's set-up from "cfg".

#include "game/screens/title_screen.h"

#include <array>
#include <string>

#include "game/display/palette.h"
#include "game/display/video.h"
#include "game/images/ilbm.h"
#include "game/images/intro.h"
#include "game/input_sound/keyboard.h"
#include "game/input_sound/sound.h"
#include "game/screens/demo.h"
#include "game/state/exits.h"
#include "game/state/game.h"
#include "game/state/system.h"

namespace zk {

namespace {

constexpr std::array<uint8_t, 16> kEgaTitlePalette = {
    0x00, 0x00, 0x38, 0x3C, 0x38, 0x39, 0x03, 0xFF, 0x3B, 0x01, 0x00, 0x00, 0x38, 0x04, 0x3E, 0x04};
constexpr const char* kCfgName = "cfg";

void showPicture(Game& game) {
    if (game.display.egaOnly == 0) {
        unpackIntro(game);
        setVideoMode(game, 0x13);
        loadIntroPalette(game);
        revealPicture(game);
        return;
    }
    setVideoMode(game, 0x0D);
    game.display.drawPage = 0;
    for (uint8_t r = 0; r < 16; ++r) setEgaPaletteRegister(game, r, kEgaTitlePalette[r]);
    loadIlbm(game, "intro.lbm");
    setDisplayStart(game, 0);
}

uint8_t waitForKey(Game& game) {
    for (int i = 0; i < 3001; ++i) {
        game.machine.delayMs(3);
        if (readControlByte(game) != 0) break;
    }
    return readControlByte(game);
}

// Colours first..last of the picture's colour data in the file buffer, scaled by f.
void scaleColours(Game& game, size_t colourData, int first, int last, double f) {
    const auto& buffer = game.images.fileBuffer;
    auto at = [&](size_t i) -> uint8_t { return i < buffer.size() ? buffer[i] : 0; };
    auto scaled = [&](uint8_t v) { return static_cast<uint8_t>(static_cast<double>(v) * f); };
    for (int c = first; c <= last; ++c) {
        size_t p = colourData + 3 * static_cast<size_t>(c);
        setDacEntry(game, static_cast<uint8_t>(c), scaled(at(p)), scaled(at(p + 1)),
                    scaled(at(p + 2)));
    }
}

// The picture's own colours dim to black: the 239 upper colours in ten steps, then the
// sixteen of play in a hundred. Colour 255 keeps its colour. Steps are counted, the
// factor is the running difference the game has always used.
void fadeTitle(Game& game) {
    const int16_t tag = findTag(game, "CMAP");
    const size_t colourData = static_cast<size_t>(tag + 4);
    double& f = game.counters.fadeFactor;
    f = 1.0;
    for (int step = 0; step < 10; ++step) {
        f -= 0.1;
        scaleColours(game, colourData, 16, 254, step == 9 ? 0.0 : f);
    }
    f = 1.0;
    for (int step = 0; step < 100; ++step) {
        f -= 0.01;
        scaleColours(game, colourData, 0, 15, step == 99 ? 0.0 : f);
    }
}

void preparePages(Game& game) {
    DisplayState& d = game.display;
    if (d.egaOnly == 0) setVideoMode(game, 0x0D);
    setBlackPalette(game);
    setDisplayStart(game, kPage1);
    d.drawPage = kPage1;
    loadIlbm(game, "back.lbm");
    // Lines 50..199 of page 1 into lines 50..199 of page 0: both pages get the status
    // panel of the picture's lines 150..199.
    d.drawPage = 2000;
    copyBackground(game, 10000);
    d.drawPage = 0;
    d.shadowColour = 7;
    game.world.scrollOffset = 57000;
}

}  // namespace

const char* checkSetup(const GameSetup& setup) {
    if (setup.mission < 1 || setup.mission > 10)
        return "the first mission (byte 0) must be 1 to 10";
    // A last mission before the first (or 0) plays the first alone and then the final
    // screen; only one past 10 would take the game to a mission that does not exist.
    if (setup.lastMission > 10) return "the last mission (byte 1) must be 0 to 10";
    return nullptr;
}

std::string parseSetup(std::span<const uint8_t> bytes, GameSetup& setup) {
    if (bytes.size() < 3)
        return "is " + std::to_string(bytes.size()) +
               " bytes long; it must hold 3: first mission, last mission, credits";
    const GameSetup read{bytes[0], bytes[1], bytes[2]};
    if (const char* fault = checkSetup(read)) return fault;
    setup = read;
    return {};
}

void readSetup(Game& game) {
    Dos& dos = game.machine.dos;
    int handle = dos.open(kCfgName);
    if (handle < 0)
        dataError(game, kCfgName,
                  dos.openFault("file not found (it holds the first mission, the last mission "
                                "and the credits, one byte each)"));
    std::array<uint8_t, 3> bytes{};
    size_t got = dos.read(handle, bytes.data(), bytes.size());
    dos.close(handle);
    GameSetup setup;
    const std::string fault = parseSetup(std::span<const uint8_t>(bytes.data(), got), setup);
    if (!fault.empty()) dataError(game, kCfgName, fault);
    Counters& c = game.counters;
    c.mission = setup.mission;
    c.lastMission = setup.lastMission;
    c.credits = setup.credits;
}

void titleScreen(Game& game) {
    for (;;) {
        game.screen = "title";
        showPicture(game);
        const uint8_t key = waitForKey(game);
        fadeTitle(game);
        preparePages(game);
        readSetup(game);
        game.counters.totalTime = 0;
        game.counters.fadeFactor = 1.0;
        if (key > 63) quitProgram(game);
        game.sound.effectsOn = 1;
        if (key != 0) return;
        runDemo(game);
    }
}

}  // namespace zk
