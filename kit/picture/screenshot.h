#pragma once
// Screenshots from the window: the picture at its own 320 x 200 and as the window shows
// it, as PNG files in the player's pictures directory.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/picture/png_io.h"
#include "kit/settings/settings.h"

namespace zk {

// The pictures directory named in a user-dirs.dirs text ($HOME expanded), if any.
std::optional<std::string> picturesFromUserDirs(std::string_view text, const std::string& home);

// Where screenshots go: $XDG_PICTURES_DIR or the pictures directory of user-dirs.dirs in
// the config home, whichever comes first and exists; where neither is set, a folder of
// the game's own under the home's pictures folder (~/Pictures/zandork), made when it is
// not there yet; else (no HOME, or no folder can be made there) `fallback`.
std::string picturesDirectory(const EnvLookup& env, const std::string& fallback);

// Writes `stem`.png (the native picture) and `stem`-WxH.png (as shown) into directory,
// numbering the stem (-2, -3, ...) rather than overwrite an earlier shot. Returns the
// paths written, or nothing with error naming the file and the fault (an empty
// directory: that there is no pictures folder).
std::optional<std::vector<std::string>> writeScreenshots(const std::string& directory,
                                                         const std::string& stem,
                                                         const RgbImage& native,
                                                         const RgbImage& shown, std::string* error);

}  // namespace zk
