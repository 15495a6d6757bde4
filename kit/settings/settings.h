#pragma once
// The window's settings: the file in the XDG config home, then the environment on top
// (the environment wins). None of them changes a rule of the game; the game's own
// command line stays as it always was.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/input/bindings.h"

namespace zk {

enum class Scaling { Sharp, Whole, Stretch };
enum class Aspect { Monitor, Square };  // the 4:3 of the old monitor, or square pixels
enum class Renderer { Auto, Gpu, Cpu };

struct Settings {
    int fps = 35;  // page flips per second at most; 0 runs unpaced
    // The pace taken from the monitor: whole refreshes per frame nearest 35 fps, shown
    // with vsync (ignores fps). Off: the modelled display's two refreshes.
    bool displayLocked = false;
    bool paceReport = false;  // at the end, how long each page was shown, on standard error
    int scale = 3;
    bool fullscreen = false;
    std::string data;  // empty: found as the launcher and the installed game do
    bool ega = false;
    Scaling scaling = Scaling::Sharp;
    Aspect aspect = Aspect::Monitor;
    Renderer renderer = Renderer::Auto;
    bool freezeUnfocused = true;  // emulated time stands still while the window is away
    Bindings bindings = defaultBindings();
    // The sound setting to start with (0 silent, 1 effects, 2 music, 3 both): the
    // player's last choice in the pause panel; none: the game's own 1.
    std::optional<int> sound;
    // The speaker's loudness in percent, 0 to 100.
    int volume = 100;
    // The window's own guidance: the keys on the title, notices over the picture.
    bool hints = true;
};

// Reads a settings file's text over `settings`. Every bad line is left out and reported
// in `warnings` as "NAME:LINE: fault"; the good lines still count.
void parseSettings(std::string_view text, const std::string& name, Settings& settings,
                   std::vector<std::string>& warnings);

// A yes-or-no value as the settings and the environment take it: yes, true, on, 1 or
// no, false, off, 0, in any case; nothing for anything else.
std::optional<bool> yesNo(std::string_view value);

// Looks up an environment variable; nullptr when unset.
using EnvLookup = std::function<const char*(const char*)>;

// ZANDORK_FPS, ZANDORK_PACE, ZANDORK_PACE_REPORT, ZANDORK_SCALE, ZANDORK_FULLSCREEN, ZANDORK_DATA,
// ZANDORK_ADAPTER, ZANDORK_SCALING, ZANDORK_ASPECT, ZANDORK_RENDERER over `settings`; an unusable
// value is reported in `warnings` and leaves the setting as the file had it.
// How a warning names a value: from the variable and the value as shown ("ZANDORK_FPS=-5"
// when none is given; the page names its address's parameter instead).
using EnvNaming = std::function<std::string(const char* variable, const std::string& shown)>;
void applyEnvironment(const EnvLookup& env, Settings& settings, std::vector<std::string>& warnings,
                      const EnvNaming& naming = nullptr);

// One line of a settings file: NAME = VALUE in [SECTION].
struct SettingLine {
    std::string section;
    std::string name;
    std::string value;
};
// The settings text with each line set: changed where it stands (its comment kept), or
// added at the end of its section (a section added at the end when there is none);
// every other line, comment and blank kept as it was.
std::string withSettings(std::string_view text, const std::vector<SettingLine>& lines);
// The lines that hold these settings' choices a player makes in the options: the
// window, the adapter, the volume, the hints, the freeze and every binding.
std::vector<SettingLine> optionLines(const Settings& settings);

// The settings text with "sound = N" in its [game] section: the line changed where it is,
// or added under [game] (a section added at the end when there is none); every other
// line, comment and blank kept as it was.
std::string withSoundSetting(std::string_view text, int sound);
// Why bytes found where the settings file should be are no settings text the game would
// write over (a picture linked there by mistake holds NUL bytes); empty when they are.
std::string notSettingsText(const std::vector<uint8_t>& bytes);

// $XDG_CONFIG_HOME/zandork/settings.ini, or ~/.config/zandork/settings.ini; empty when
// neither variable is set.
std::string settingsPath(const EnvLookup& env);

// Everything: the file (when there is one) and then the environment. A file that
// exists but cannot be read is a warning, never fatal.
Settings loadSettings(const EnvLookup& env, std::vector<std::string>& warnings);

// A commented settings file holding the defaults, for players who want to start one.
std::string defaultSettingsText();

}  // namespace zk
