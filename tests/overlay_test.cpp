// The window's own pages and words: what they show, what they take, and how the options
// a player changes reach the settings file.

#include "kit/overlay/overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/settings/settings.h"

namespace zk {
namespace {

constexpr KeyUsage kEscape = 41, kReturn = 40, kF1 = 58, kF2 = 59, kF12 = 69, kDown = 81,
                   kRight = 79, kKeyG = 10;

OverlayFont someFont() {
    OverlayFont font;
    font.glyphs.fill(0xFF);
    return font;
}

TEST(Overlay, PagesHoldTheGameAndTakeItsKeysButNotAPicture) {
    Settings settings;
    Overlay overlay(settings, someFont());
    std::vector<uint32_t> picture(320 * 200, 0x123456);
    EXPECT_FALSE(overlay.takeKey(kKeyG, true)) << "no page: keys are the game's";
    EXPECT_FALSE(overlay.draw(picture.data()));
    EXPECT_EQ(picture[0], 0x123456u) << "nothing shown, nothing drawn";

    overlay.hostAction(Action::Help);
    EXPECT_TRUE(overlay.holdsGame());
    EXPECT_TRUE(overlay.takeKey(kKeyG, true));
    EXPECT_FALSE(overlay.takeKey(kF12, true)) << "a screenshot of the page may be taken";
    EXPECT_TRUE(overlay.draw(picture.data()));
    overlay.takeKey(kF2, true);  // from help straight to the options
    EXPECT_TRUE(overlay.holdsGame());
    overlay.takeKey(kEscape, true);
    EXPECT_FALSE(overlay.holdsGame());
    overlay.hostAction(Action::Help);
    overlay.hostAction(Action::Help);
    EXPECT_FALSE(overlay.holdsGame());
}

TEST(Overlay, OptionsChangeTheSettingsAndKeepOnlyTheLinesThatChanged) {
    Settings settings;
    settings.scale = 5;  // as the environment might give it: never written by the page
    Overlay overlay(settings, someFont());
    std::vector<std::vector<SettingLine>> kept;
    int applied = 0;
    overlay.keep = [&kept](const std::vector<SettingLine>& lines) {
        kept.push_back(lines);
        return std::string();
    };
    overlay.apply = [&applied](const Settings&) { ++applied; };
    overlay.hostAction(Action::Options);

    for (int i = 0; i < 6; ++i) overlay.takeKey(kDown, true);  // the volume
    overlay.takeKey(kDown, false);
    overlay.takeKey(kRight, true);  // already at 100
    EXPECT_EQ(settings.volume, 100);
    overlay.takeKey(kRight, false);
    const std::vector<std::string> rows = overlay.optionRows();
    ASSERT_GE(rows.size(), 26u);
    EXPECT_EQ(rows[6], "Volume           100%");

    // Down to "Key fire" (row 9 + 4) and bind it to G; G is taken from every other action.
    for (int i = 6; i < 13; ++i) overlay.takeKey(kDown, true);
    overlay.takeKey(kReturn, true);
    overlay.takeKey(kKeyG, true);
    EXPECT_EQ(settings.bindings.keys[static_cast<size_t>(Action::Fire)],
              std::vector<KeyUsage>{kKeyG});
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_EQ(kept[0].size(), 1u) << "only the changed line, not the scale";
    EXPECT_EQ(kept[0][0].section, "keys");
    EXPECT_EQ(kept[0][0].name, "fire");
    EXPECT_EQ(kept[0][0].value, "g");
    EXPECT_EQ(applied, 1);

    // Esc while a binding waits cancels it and leaves the page open.
    overlay.takeKey(kReturn, true);
    overlay.takeKey(kEscape, true);
    EXPECT_TRUE(overlay.holdsGame());
    EXPECT_EQ(settings.bindings.keys[static_cast<size_t>(Action::Fire)],
              std::vector<KeyUsage>{kKeyG});
}

TEST(Settings, OptionLinesChangeTheirValuesKeepingComments) {
    const std::string before = "# mine\n[window]\nscale = 3   # how big\n\n[keys]\nfire = space\n";
    const std::string after = withSettings(before, {{"window", "scale", "4"},
                                                    {"keys", "fire", "g"},
                                                    {"game", "volume", "50"},
                                                    {"window", "hints", "no"}});
    EXPECT_EQ(after,
              "# mine\n[window]\nhints = no\nscale = 4   # how big\n\n[keys]\nfire = g\n\n"
              "[game]\nvolume = 50\n");
    Settings s;
    std::vector<std::string> warnings;
    parseSettings(after, "s.ini", s, warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(s.scale, 4);
    EXPECT_EQ(s.volume, 50);
    EXPECT_FALSE(s.hints);
}

}  // namespace
}  // namespace zk
