// The window's settings file, its key and gamepad bindings, and the environment on top.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kit/input/bindings.h"
#include "kit/settings/settings.h"
#include "test_support.h"

namespace zk {
namespace {

// Checks how the window's settings are built up and how input names become game actions. The
// settings tests feed text to parseSettings, or a temporary directory and a made-up environment to
// loadSettings, then compare the resulting Settings and the collected warnings. The path tried
// there is defaults first, the file over them, and environment variables last, with a refused
// value leaving what was there before. The bindings tests check the default tables, the names in
// both directions, the codes sent to the game and the counting of held keys.
EnvLookup envOf(std::map<std::string, std::string> values) {
    // The lookup owns the map, so the pointers it hands out stay valid while that lookup lives. A
    // name that is not in the map gives nullptr, as an unset variable would, which is not the same
    // as an empty value.
    return [values = std::move(values)](const char* name) -> const char* {
        auto it = values.find(name);
        return it == values.end() ? nullptr : it->second.c_str();
    };
}

std::vector<KeyUsage> keys(std::initializer_list<const char*> names) {
    std::vector<KeyUsage> out;
    // Each name must be one keyFromName knows, because the result is dereferenced unchecked. The
    // order is kept, and it matters: the vectors are compared element by element.
    for (const char* n : names) out.push_back(*keyFromName(n));
    return out;
}

TEST(Settings, GoodFileSetsEverySetting) {
    // The text mixes the accepted spellings on purpose: a whole-line and a trailing comment,
    // capitals in a section name and in a value, an equals sign without spaces, and key lists
    // split by a comma or by a space alone.
    const std::string text =
        "# comment\n"
        "[game]\n"
        "fps = 50\n"
        "adapter = EGA   ; trailing comment\n"
        "data = /games/zandork\n"
        "pace = Display\n"
        "pace-report = yes\n"
        "\n"
        "[Window]\n"
        "scale=2\n"
        "fullscreen = yes\n"
        "scaling = whole\n"
        "aspect = square\n"
        "renderer = cpu\n"
        "freeze-when-unfocused = no\n"
        "[keys]\n"
        "fire = lctrl, space x\n"
        "up = i\n"
        "screenshot = none\n"
        "[gamepad]\n"
        "fire = b y\n"
        "quit = none\n"
        "threshold = 25\n";
    Settings s;
    std::vector<std::string> warnings;
    parseSettings(text, "settings.ini", s, warnings);
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty vector.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(s.fps, 50);
    EXPECT_TRUE(s.ega);
    EXPECT_EQ(s.data, "/games/zandork");
    EXPECT_TRUE(s.displayLocked);
    EXPECT_TRUE(s.paceReport);
    EXPECT_EQ(s.scale, 2);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_EQ(s.scaling, Scaling::Whole);
    EXPECT_EQ(s.aspect, Aspect::Square);
    EXPECT_EQ(s.renderer, Renderer::Cpu);
    EXPECT_FALSE(s.freezeUnfocused);
    const Bindings& b = s.bindings;
    // A list in the file replaces the default keys instead of adding to them, and keeps the file's
    // order.
    EXPECT_EQ(b.keys[static_cast<size_t>(Action::Fire)], keys({"lctrl", "space", "x"}));
    EXPECT_EQ(b.keys[static_cast<size_t>(Action::Up)], keys({"i"}));
    // The word none unbinds an action without a warning, whereas a line with nothing after the
    // equals sign is refused as "no keys given".
    EXPECT_TRUE(b.keys[static_cast<size_t>(Action::Screenshot)].empty());
    // What the file does not name keeps its default.
    EXPECT_EQ(b.keys[static_cast<size_t>(Action::Left)], keys({"left", "kp4", "a"}));
    EXPECT_EQ(b.pad[static_cast<size_t>(Action::Fire)],
              (std::vector<PadInput>{*padInputFromName("b"), *padInputFromName("y")}));
    EXPECT_TRUE(b.pad[static_cast<size_t>(Action::Quit)].empty());
    // The file gives a percentage of the full stick range 32767. Integer division drops the
    // remainder, so 25 becomes 8191.
    EXPECT_EQ(b.padThreshold, 25 * 32767 / 100);
}

TEST(Settings, EachKindOfBadLineIsNamedAndSkipped) {
    struct Case {
        const char* line;
        const char* fault;  // part of the message
    };
    // Rows with a section header in front put the fault on their second line; the others have it
    // on the first. The expected line number below is worked out from that.
    const Case cases[] = {
        {"fps = 50", "outside a known section"},
        {"[sound]", "unknown section [sound]"},
        {"[window", "unknown section [window"},
        {"[game]\nfps", "expected \"name = value\""},
        {"[game]\nfps = fast", "bad value \"fast\" for fps"},
        {"[game]\nfps = 1001", "bad value \"1001\" for fps"},
        {"[window]\nscale = 0", "bad value \"0\" for scale"},
        {"[window]\nfullscreen = maybe", "expected yes or no"},
        {"[window]\nscaling = blurry", "expected sharp, whole or stretch"},
        {"[window]\ncolour = red", "unknown setting \"colour\" in [window]"},
        {"[keys]\njump = space", "unknown key binding \"jump\""},
        {"[keys]\nfire = spacebar", "unknown key \"spacebar\" (did you mean space?); line ignored"},
        {"[keys]\nup = ctrl", "unknown key \"ctrl\" (did you mean lctrl or rctrl?); line ignored"},
        {"[keys]\nfire =", "no keys given"},
        {"[gamepad]\nfire = z", "unknown gamepad input \"z\""},
        {"[gamepad]\nscreenshot = a", "unknown gamepad binding \"screenshot\""},
        {"[gamepad]\nthreshold = 100", "bad value \"100\" for threshold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Good lines follow each bad one, and still count.
        const std::string text = std::string(c.line) + "\n[game]\nfps = 20\n[window]\nscale = 5\n";
        Settings s;
        std::vector<std::string> warnings;
        parseSettings(text, "my.ini", s, warnings);
        // Fatal on failure, since warnings[0] is read right after.
        ASSERT_EQ(warnings.size(), 1u);
        const int badLine = std::string(c.line).find('\n') != std::string::npos ? 2 : 1;
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the message begins with, say, "my.ini:2: ".
        EXPECT_EQ(warnings[0].rfind("my.ini:" + std::to_string(badLine) + ": ", 0), 0u)
            << warnings[0];
        EXPECT_NE(warnings[0].find(c.fault), std::string::npos) << warnings[0];
        // 20 and 5 differ from the defaults 35 and 3, so they can only come from the lines after
        // the fault. In the [game] and [window] rows this also shows that a section may be opened
        // twice.
        EXPECT_EQ(s.fps, 20);
        EXPECT_EQ(s.scale, 5);
        EXPECT_EQ(Settings().bindings.keys, s.bindings.keys);  // a bad binding changes nothing
    }
}

// A mistyped name in a list costs only itself: the keys around it are bound, and the
// warning names each unknown one with the names it is nearest to.
TEST(Settings, AnUnknownKeyInAListDropsOnlyItself) {
    Settings s;
    std::vector<std::string> warnings;
    parseSettings("[keys]\nup = w f13 ctrl\n[gamepad]\nfire = a bx\n", "my.ini", s, warnings);
    EXPECT_EQ(s.bindings.keys[static_cast<size_t>(Action::Up)],
              (std::vector<KeyUsage>{*keyFromName("w")}));
    EXPECT_EQ(s.bindings.pad[static_cast<size_t>(Action::Fire)].size(), 1u);
    ASSERT_EQ(warnings.size(), 2u);
    // One line gives one warning, with its faults joined by semicolons. It ends in "the others are
    // taken" because w was usable; a line with no usable name ends in "line ignored" instead.
    EXPECT_EQ(warnings[0],
              "my.ini:2: unknown key \"f13\" (did you mean f1, f3, f10 or f11?); unknown key "
              "\"ctrl\" (did you mean lctrl or rctrl?); the others are taken");
    EXPECT_EQ(warnings[1],
              "my.ini:4: unknown gamepad input \"bx\" (did you mean b or x?); the others "
              "are taken");
}

// The sound setting chosen in the game is kept by changing one line of the player's
// file, or adding it; every other line stays as the player wrote it.
TEST(Settings, TheKeptSoundSettingChangesOnlyItsOwnLine) {
    struct Case {
        const char* before;
        const char* after;
    };
    // In turn: an empty file gains the section; a file without [game] gets its missing last
    // newline, a blank line and the section at the end; a [game] without the setting gets it right
    // under the header; an existing line is rewritten whatever its capitals and spacing; and a
    // line of the same name in another section is left alone.
    const Case cases[] = {
        {"", "[game]\nsound = 2\n"},
        {"# mine\n[window]\nscale = 4", "# mine\n[window]\nscale = 4\n\n[game]\nsound = 2\n"},
        {"[game]\nfps = 30\n[keys]\nfire = z\n", "[game]\nsound = 2\nfps = 30\n[keys]\nfire = z\n"},
        {"[GAME]\n  Sound=0 \n# after\n", "[GAME]\nsound = 2\n# after\n"},
        {"[keys]\nsound = x\n[game]\n", "[keys]\nsound = x\n[game]\nsound = 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        const std::string after = withSoundSetting(c.before, 2);
        EXPECT_EQ(after, c.after);
        Settings s;
        std::vector<std::string> warnings;
        // Reading the result back ties the writer to the parser: the line must also be one that
        // parseSettings takes.
        parseSettings(after, "my.ini", s, warnings);
        EXPECT_EQ(s.sound, 2);
    }
}

TEST(Settings, LinesOfAnUnknownSectionAreReportedNotTaken) {
    Settings s;
    std::vector<std::string> warnings;
    parseSettings("[graphics]\nscale = 4\n", "f", s, warnings);
    // One warning is for the header and one for the line under it.
    EXPECT_EQ(warnings.size(), 2u);
    EXPECT_EQ(s.scale, 3);
}

TEST(Settings, EnvironmentWinsOverTheFileAndBadValuesKeepTheFiles) {
    auto dir = test::freshDirectory();
    // The directory has to exist first, because opening an ofstream does not create it.
    std::filesystem::create_directories(dir / "zandork");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // loadSettings reads the file.
    std::ofstream(dir / "zandork/settings.ini")
        << "[game]\nfps = 50\nadapter = ega\npace = display\n[window]\nscale = 2\nscaling = "
           "stretch\n"
           "fullscreen = yes\naspect = square\n";
    std::vector<std::string> warnings;
    const Settings s = loadSettings(envOf({{"XDG_CONFIG_HOME", dir.string()},
                                           {"ZANDORK_PACE", "exact"},
                                           {"ZANDORK_FPS", "70"},
                                           {"ZANDORK_ADAPTER", "vga"},
                                           {"ZANDORK_SCALE", "99"},
                                           {"ZANDORK_SCALING", "sharp"},
                                           {"ZANDORK_FULLSCREEN", "0"},
                                           {"ZANDORK_DATA", "/elsewhere"}}),
                                    warnings);
    EXPECT_EQ(s.fps, 70);
    EXPECT_FALSE(s.displayLocked);
    EXPECT_FALSE(s.ega);
    EXPECT_EQ(s.scale, 2);  // 99 is refused: the file's value stays
    EXPECT_EQ(s.scaling, Scaling::Sharp);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.aspect, Aspect::Square);  // no variable given: the file's
    EXPECT_EQ(s.data, "/elsewhere");
    // A single warning also shows that the other variables were accepted, including 0 as a no for
    // fullscreen.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("ZANDORK_SCALE=99"), std::string::npos);
}

TEST(Settings, NoFileMeansDefaultsAndTheDefaultTextReadsBackCleanly) {
    std::vector<std::string> warnings;
    const Settings none = loadSettings(envOf({{"HOME", "/nonexistent-home"}}), warnings);
    // A missing file is normal and gives no warning.
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(none.fps, 35);
    EXPECT_EQ(none.scaling, Scaling::Sharp);
    EXPECT_EQ(settingsPath(envOf({{"HOME", "/h"}})), "/h/.config/zandork/settings.ini");
    // XDG_CONFIG_HOME wins over HOME and is used without adding .config.
    EXPECT_EQ(settingsPath(envOf({{"HOME", "/h"}, {"XDG_CONFIG_HOME", "/c"}})),
              "/c/zandork/settings.ini");

    // A directory where the file should be: said, and the defaults stand.
    auto dir = test::freshDirectory();
    std::filesystem::create_directories(dir / "zandork/settings.ini");
    const Settings odd = loadSettings(envOf({{"XDG_CONFIG_HOME", dir.string()}}), warnings);
    // The same vector served the first load, so this count of one relies on that load having added
    // nothing.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("is a directory"), std::string::npos);
    EXPECT_EQ(odd.scale, 3);
    warnings.clear();

    Settings fromText;
    // The frame rate and the keys are spoiled first, so that matching the defaults afterwards
    // proves the text sets them.
    fromText.fps = 1;
    fromText.bindings.keys = {};
    parseSettings(defaultSettingsText(), "default", fromText, warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(fromText.fps, 35);
    EXPECT_EQ(fromText.bindings.keys, Settings().bindings.keys);
    EXPECT_EQ(fromText.bindings.pad, Settings().bindings.pad);
}

TEST(Bindings, DefaultsSteerWithArrowsKeypadAndWasd) {
    const Bindings b = defaultBindings();
    struct Case {
        const char* key;
        Action action;
    };
    const Case cases[] = {
        {"up", Action::Up},       {"kp8", Action::Up},         {"w", Action::Up},
        {"down", Action::Down},   {"kp2", Action::Down},       {"s", Action::Down},
        {"left", Action::Left},   {"kp4", Action::Left},       {"a", Action::Left},
        {"right", Action::Right}, {"kp6", Action::Right},      {"d", Action::Right},
        {"space", Action::Fire},  {"return", Action::Pause},   {"kpenter", Action::Pause},
        {"escape", Action::Quit}, {"f12", Action::Screenshot},
    };
    for (const Case& c : cases) EXPECT_EQ(b.actionOfKey(*keyFromName(c.key)), c.action) << c.key;
    EXPECT_FALSE(b.actionOfKey(*keyFromName("q")));
    // Pushing the stick up is the negative direction of its y axis. A pad input gives a list of
    // actions, a key at most one.
    EXPECT_EQ(b.actionsOfPad(*padInputFromName("lefty-")), std::vector<Action>{Action::Up});
    EXPECT_EQ(b.actionsOfPad(*padInputFromName("a")), std::vector<Action>{Action::Fire});
    EXPECT_EQ(b.actionsOfPad(*padInputFromName("start")), std::vector<Action>{Action::Pause});
    EXPECT_EQ(b.actionsOfPad(*padInputFromName("back")), std::vector<Action>{Action::Quit});
}

TEST(Bindings, KeyNamesAreTheKeyboardsUsbNumbers) {
    // SDL numbers keys by USB usage, so these must match its scan codes.
    struct Case {
        const char* name;
        KeyUsage usage;
    };
    const Case cases[] = {{"a", 4},       {"z", 29},     {"1", 30},      {"0", 39},
                          {"return", 40}, {"Enter", 40}, {"escape", 41}, {"space", 44},
                          {"f1", 58},     {"F12", 69},   {"right", 79},  {"up", 82},
                          {"kp1", 89},    {"kp0", 98},   {"lctrl", 224}, {"rgui", 231}};
    for (const Case& c : cases) {
        EXPECT_EQ(keyFromName(c.name), c.usage) << c.name;
        // The round trip compares numbers, not names, because return and Enter share 40 and
        // keyName can give back only one spelling.
        EXPECT_EQ(keyFromName(keyName(c.usage)), c.usage) << c.name;  // names read back
    }
    for (const char* bad : {"", "f0", "f13", "f01", "kp", "aa", "shift"})
        EXPECT_FALSE(keyFromName(bad)) << bad;
    for (const char* pad : {"a", "dpright", "leftx-", "righty+", "lefttrigger"})
        EXPECT_EQ(padInputName(*padInputFromName(pad)), pad);
    EXPECT_FALSE(padInputFromName("leftx"));  // a stick needs its direction
    EXPECT_FALSE(padInputFromName("lefttrigger-"));
}

TEST(Bindings, GameKeysSendTheCodesThePcKeyboardSends) {
    // The high byte E0 is the prefix the PC keyboard puts before the arrow keys; without it, 0x48
    // is the keypad twin tested below.
    EXPECT_EQ(actionKeyCode(Action::Up), 0xE048);
    EXPECT_EQ(actionKeyCode(Action::Fire), 0x39);
    EXPECT_EQ(actionKeyCode(Action::Quit), 0x01);
    // Zero means the action has no key code for the game.
    EXPECT_EQ(actionKeyCode(Action::Screenshot), 0);
    // The keypad twins of the arrows are game keys to the handler too.
    EXPECT_TRUE(isGameKeyCode(0x48));
    EXPECT_TRUE(isGameKeyCode(0xE01C));
    EXPECT_FALSE(isGameKeyCode(0x10));  // Q
}

TEST(Bindings, SeveralKeysOnOneGameKeyPressOnceAndReleaseWithTheLast) {
    HeldActions held;
    // The result tells whether the game key itself changed. Left goes from 0 to 1 held keys here
    // and returns true, then from 1 to 2 and returns false; on release only the step from 1 to 0
    // returns true.
    EXPECT_TRUE(held.press(Action::Left));   // arrow
    EXPECT_FALSE(held.press(Action::Left));  // and A
    EXPECT_TRUE(held.press(Action::Fire));
    // Left appears once although two keys hold it, and the codes do not come in the order of
    // pressing: Fire was pressed last but is listed first.
    EXPECT_EQ(held.heldCodes(), (std::vector<uint16_t>{0x39, 0xE04B}));
    EXPECT_FALSE(held.release(Action::Left));
    EXPECT_TRUE(held.release(Action::Left));
    EXPECT_FALSE(held.release(Action::Left));  // an extra release is nothing
    EXPECT_EQ(held.heldCodes(), std::vector<uint16_t>{0x39});
    // Fire is still held at this point, so clearing has something to drop without a release.
    held.clear();
    EXPECT_TRUE(held.heldCodes().empty());
}

}  // namespace
}  // namespace zk
