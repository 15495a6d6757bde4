#pragma once
// What the game keeps in the player's settings file by itself: the sound setting chosen
// in the pause panel, and the options chosen in the window, for the next start. Only
// their lines change.

#include <functional>
#include <string>
#include <vector>

#include "kit/settings/settings.h"

namespace zk {

// Keeps sound in the settings file at path, under the lock games take on their files
// and keeping the file's mode. A file that cannot be read, or that holds what is no
// settings text, is left alone; one the player linked elsewhere is changed where it
// lives, and a link that leads nowhere stays as it is. stopWaiting gives up a wait for
// another game's lock. Returns what the player should hear ("PATH: FAULT; the sound
// setting is not kept"), or nothing.
std::string keepSoundSetting(const std::string& path, int sound,
                             const std::function<bool()>& stopWaiting);
// The same for any lines (the options chosen in the window); `what` names them in the
// message ("the options are not kept").
std::string keepSettingLines(const std::string& path, const std::vector<SettingLine>& lines,
                             const std::string& what, const std::function<bool()>& stopWaiting);

}  // namespace zk
