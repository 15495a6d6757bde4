/*
 * Writes chosen settings into the player's settings file while leaving its other lines alone.
 * keepSettingLines finds the file to write, makes its directory and has updateFile run
 * withSettings on the present bytes; a failure at either step ends in the one "not kept" message.
 */
#include "kit/settings/kept_settings.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "files/file_commit.h"
#include "files/file_write.h"
#include "kit/run/text.h"
#include "kit/settings/settings.h"

namespace zk {

std::string keepSoundSetting(const std::string& path, int sound,
                             const std::function<bool()>& stopWaiting) {
    return keepSettingLines(path, {{"game", "sound", std::to_string(sound)}},
                            "the sound setting is", stopWaiting);
}

std::string keepSettingLines(const std::string& path, const std::vector<SettingLine>& lines,
                             const std::string& what, const std::function<bool()>& stopWaiting) {
    if (path.empty()) return {};
    std::string fault;
    if (const std::optional<std::filesystem::path> target = rewriteTarget(path, &fault)) {
        // ec keeps a failure from throwing; only the result of updateFile below decides what the
        // player hears.
        std::error_code ec;
        std::filesystem::create_directories(target->parent_path(), ec);
        PosixDisk disk;
        LockWait wait;
        wait.stopWaiting = stopWaiting;
        const FileUpdate kept = updateFile(
            disk, *target,
            [&lines](const std::optional<std::vector<uint8_t>>& present)
                -> std::optional<std::vector<uint8_t>> {
                // A missing file counts as empty text, so the first setting kept creates the file
                // with its heading.
                const std::string was =
                    present ? std::string(present->begin(), present->end()) : std::string();
                const std::string text = withSettings(was, lines);
                if (present && text == was) return std::nullopt;
                return std::vector<uint8_t>(text.begin(), text.end());
            },
            notSettingsText, wait);
        // A write that went through can still carry a warning, and the player is told of it.
        if (kept.ok)
            return kept.warning.empty()
                       ? ""
                       : text::printable(path, text::kShownNameBytes) + ": " + kept.warning;
        fault = kept.fault;
    }
    return text::printable(path, text::kShownNameBytes) + ": " + fault + "; " + what + " not kept";
}

}  // namespace zk
