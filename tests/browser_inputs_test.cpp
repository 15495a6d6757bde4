// What the page hands the web host, read as the window's bindings read the keyboard and
// a gamepad: browser key codes and the standard gamepad mapping, and settings in the
// page's address.

#include "hosts/web/browser_inputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/web/url_query.h"
#include "kit/input/bindings.h"
#include "kit/input/scan_codes.h"
#include "kit/settings/settings.h"

namespace zk {
namespace {

TEST(BrowserInputs, KeyCodesNameTheKeysTheSettingsFileNames) {
    struct Case {
        const char* code;
        const char* name;  // the settings file's name of the same key
    };
    for (const Case& c :
         {Case{"KeyW", "w"}, Case{"KeyA", "a"}, Case{"KeyZ", "z"}, Case{"Digit1", "1"},
          Case{"Digit0", "0"}, Case{"ArrowUp", "up"}, Case{"ArrowLeft", "left"},
          Case{"Space", "space"}, Case{"Enter", "return"}, Case{"NumpadEnter", "kpenter"},
          Case{"Numpad8", "kp8"}, Case{"Numpad0", "kp0"}, Case{"Escape", "escape"},
          Case{"ControlLeft", "lctrl"}, Case{"AltRight", "ralt"}, Case{"F1", "f1"},
          Case{"F12", "f12"}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(keyFromDomCode(c.code), keyFromName(c.name));
    }
    EXPECT_FALSE(keyFromDomCode("Lang1"));
    EXPECT_FALSE(keyFromDomCode(""));
    EXPECT_FALSE(keyFromDomCode("keyw"));  // the browser's names are exact
    // Through to the PC keyboard: W is make code 11h, the grey Up arrow E0h 48h.
    EXPECT_EQ(scanCodeOf(*keyFromDomCode("KeyW")).code, 0x11);
    const ScanCode up = scanCodeOf(*keyFromDomCode("ArrowUp"));
    EXPECT_TRUE(up.extended);
    EXPECT_EQ(up.code, 0x48);
}

TEST(BrowserInputs, StandardGamepadButtonsAreTheLayoutsInputs) {
    struct Case {
        int button;
        const char* name;
    };
    for (const Case& c :
         {Case{0, "a"}, Case{1, "b"}, Case{2, "x"}, Case{3, "y"}, Case{4, "leftshoulder"},
          Case{5, "rightshoulder"}, Case{6, "lefttrigger"}, Case{7, "righttrigger"},
          Case{8, "back"}, Case{9, "start"}, Case{10, "leftstick"}, Case{11, "rightstick"},
          Case{12, "dpup"}, Case{13, "dpdown"}, Case{14, "dpleft"}, Case{15, "dpright"},
          Case{16, "guide"}}) {
        SCOPED_TRACE(c.button);
        const auto input = padInputFromStandardButton(c.button);
        ASSERT_TRUE(input);
        EXPECT_EQ(padInputName(*input), c.name);
    }
    EXPECT_FALSE(padInputFromStandardButton(17));
    EXPECT_FALSE(padInputFromStandardButton(-1));
    // The default bindings: the south button fires, Start pauses, Back quits.
    const Bindings b = defaultBindings();
    EXPECT_EQ(b.actionsOfPad(*padInputFromStandardButton(0)), std::vector<Action>{Action::Fire});
    EXPECT_EQ(b.actionsOfPad(*padInputFromStandardButton(9)), std::vector<Action>{Action::Pause});
    EXPECT_EQ(b.actionsOfPad(*padInputFromStandardButton(8)), std::vector<Action>{Action::Quit});
}

TEST(UrlQuery, NamesAndValuesAreDecoded) {
    const auto q = parseQuery("?adapter=ega&fps=50&note=two%20words+more&flag&&fps=60&%41=%4");
    EXPECT_EQ(q.at("adapter"), "ega");
    EXPECT_EQ(q.at("fps"), "60");  // the last wins
    EXPECT_EQ(q.at("note"), "two words more");
    EXPECT_EQ(q.at("flag"), "");
    EXPECT_EQ(q.at("A"), "%4");  // a broken escape stays as written
    EXPECT_TRUE(parseQuery("").empty());
    EXPECT_TRUE(parseQuery("?").empty());
}

TEST(UrlQuery, TheAddressSetsWhatTheEnvironmentWould) {
    Settings settings;
    std::vector<std::string> warnings;
    applyEnvironment(queryAsEnvironment(parseQuery("?adapter=ega&fps=50&pace=display&scale=9")),
                     settings, warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(settings.ega);
    EXPECT_EQ(settings.fps, 50);
    EXPECT_TRUE(settings.displayLocked);
    EXPECT_EQ(settings.scale, Settings{}.scale);  // the window's size is no page setting

    Settings bad;
    applyEnvironment(queryAsEnvironment(parseQuery("?fps=fast&adapter=cga")), bad, warnings);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(bad.fps, Settings{}.fps);
    EXPECT_FALSE(bad.ega);
}

}  // namespace
}  // namespace zk
