/*
 * Chooses the folder for screenshots and writes each shot there as a pair of PNG files.
 * picturesDirectory tries the environment first, then the path picturesFromUserDirs extracts from
 * user-dirs.dirs, then a folder it creates under home, and last the caller's fallback.
 * writeScreenshots takes the directory as an argument and refuses an empty one, so an empty
 * fallback ends in its error message.
 */
#include "kit/picture/screenshot.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "files/file_read.h"
#include "kit/run/text.h"

namespace zk {

namespace fs = std::filesystem;

namespace {

// The error_code overload turns a failed lookup into false instead of an exception, so callers
// simply move on to the next candidate.
bool isDirectory(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

}  // namespace

// The first line that starts with the key decides: a malformed or relative value there ends the
// search with nothing, and later lines are not tried.
std::optional<std::string> picturesFromUserDirs(std::string_view text, const std::string& home) {
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is still parsed; text then becomes empty, which ends the
        // loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.substr(0, kKey.size()) != kKey) continue;
        std::string_view value = line.substr(kKey.size());
        while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
            value.remove_suffix(1);
        // The size check stops a lone quote from counting as both opening and closing, and keeps
        // size() - 2 below from wrapping.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
        value = value.substr(1, value.size() - 2);
        std::string path;
        // With home "/home/u", "$HOME/Shots" becomes "/home/u/Shots".
        if (value.substr(0, 5) == "$HOME") {
            path = home + std::string(value.substr(5));
        } else if (!value.empty() && value.front() == '/') {
            path = std::string(value);
        } else {
            return std::nullopt;
        }
        // A pictures directory equal to home means "none" to the tools that write it.
        auto bare = [](std::string p) {
            while (p.size() > 1 && p.back() == '/') p.pop_back();
            // lexically_normal keeps a trailing slash, so it is stripped first: "$HOME/" and home
            // then compare equal. The size test leaves the root "/" intact.
            return fs::path(p).lexically_normal();
        };
        if (bare(path) == bare(home)) return std::nullopt;
        return path;
    }
    return std::nullopt;
}

std::string picturesDirectory(const EnvLookup& env, const std::string& fallback) {
    if (const char* dir = env("XDG_PICTURES_DIR"); dir && isDirectory(dir)) return dir;
    std::error_code ec;
    const char* homeVar = env("HOME");
    const std::string home = homeVar ? homeVar : "";
    std::string config;
    if (const char* c = env("XDG_CONFIG_HOME"); c && *c == '/')
        config = c;
    else if (!home.empty())
        config = home + "/.config";
    // Home is required even when the config folder is known, because values in the file may start
    // with $HOME.
    if (!config.empty() && !home.empty()) {
        // A directory or a FIFO in its place is passed over, as is a huge file.
        FileRead r = readFile(config + "/user-dirs.dirs", 1u << 20);
        if (r.ok()) {
            const std::string text(r.bytes.begin(), r.bytes.end());
            if (auto dir = picturesFromUserDirs(text, home); dir && isDirectory(*dir)) return *dir;
        }
    }
    // Never the game's data folder, nor wherever the game was started: a folder of its own
    // beside the player's other pictures.
    if (!home.empty() && home.front() == '/') {
        const fs::path ours = fs::path(home) / "Pictures" / "zandork";
        fs::create_directories(ours, ec);
        // This check, not ec, decides, so a folder that was already there serves as well as a new
        // one.
        if (isDirectory(ours.string())) return ours.string();
    }
    return fallback;
}

std::optional<std::vector<std::string>> writeScreenshots(const std::string& directory,
                                                         const std::string& stem,
                                                         const RgbImage& native,
                                                         const RgbImage& shown,
                                                         std::string* error) {
    if (directory.empty()) {
        if (error)
            *error =
                "no pictures folder to put it in: set XDG_PICTURES_DIR, or HOME for "
                "~/Pictures/zandork";
        return std::nullopt;
    }
    const fs::path dir(directory);
    const std::string size = "-" + std::to_string(shown.width) + "x" + std::to_string(shown.height);
    std::string name = stem;
    std::error_code ec;
    // Both names must be free, so the pair shares one number: if only shot.png exists, the next
    // try is shot-2.png with shot-2-640x400.png. The last stem tried ends in -999.
    for (int n = 2;
         fs::exists(dir / (name + ".png"), ec) || fs::exists(dir / (name + size + ".png"), ec);
         ++n) {
        if (n > 999) {
            if (error)
                *error = text::printable((dir / (stem + ".png")).string(), text::kShownNameBytes) +
                         ": too many shots of that name";
            return std::nullopt;
        }
        name = stem + "-" + std::to_string(n);
    }
    std::vector<std::string> written = {(dir / (name + ".png")).string(),
                                        (dir / (name + size + ".png")).string()};
    if (!writePngRgb(written[0], native, error)) return std::nullopt;
    if (!writePngRgb(written[1], shown, error)) {
        fs::remove(written[0], ec);  // a pair or nothing
        return std::nullopt;
    }
    return written;
}

}  // namespace zk
