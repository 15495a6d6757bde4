#pragma once
// Whole games through zandork-headless: a directory with the game's resident files (the
// built sprite banks, font and pictures), small fixture missions compiled from
// tests/fixtures/game, a "cfg", and a key script; the run's exit code, what it printed
// and its trace.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace zk::test {

// The data the build made from assets/: the pictures, the banks and the font are the
// game's own, the missions are the fixtures'.
inline std::filesystem::path builtDataDirectory() {
    return std::filesystem::path(ZANDORK_HEADLESS).parent_path() / "data";
}

inline std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Runs a command line; its exit code and everything it wrote to both outputs.
struct CommandResult {
    int exitCode = -1;
    std::string output;
};

inline CommandResult runCommand(const std::string& command) {
    CommandResult r;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) r.output.append(buf, n);
    int status = ::pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// One line of the trace, with the few look-ups the tests need.
struct TraceLine {
    std::string text;

    std::optional<std::string> raw(const std::string& key) const {
        const std::string want = "\"" + key + "\":";
        size_t at = text.find(want);
        if (at == std::string::npos) return std::nullopt;
        at += want.size();
        size_t end = at;
        if (text[at] == '"') {
            end = text.find('"', at + 1);
            return text.substr(at + 1, end - at - 1);
        }
        while (end < text.size() && text[end] != ',' && text[end] != '}' && text[end] != ']') ++end;
        return text.substr(at, end - at);
    }
    long long num(const std::string& key) const {
        auto v = raw(key);
        if (!v || *v == "null") return -1;
        return std::stoll(*v);
    }
    std::string screen() const { return raw("screen").value_or(""); }
    bool inPlay() const { return raw("playFrame").value_or("null") != "null"; }
    std::string message() const {
        const std::string want = "\"message\":{\"text\":\"";
        size_t at = text.find(want);
        if (at == std::string::npos) return "";
        at += want.size();
        return text.substr(at, text.find('"', at) - at);
    }
    long long messageTimer() const {
        size_t at = text.find("\"message\":{");
        return TraceLine{text.substr(at)}.num("timer");
    }
    // The player's own fields (the first "x", "y", ... after "player").
    long long player(const std::string& key) const {
        size_t at = text.find("\"player\":{");
        return TraceLine{text.substr(at)}.num(key);
    }
};

struct GameRun {
    int exitCode = -1;
    std::string output;
    std::vector<TraceLine> trace;

    // The screens in the order they were seen, each run of equal names once.
    std::vector<std::string> screens() const {
        std::vector<std::string> out;
        for (const TraceLine& t : trace)
            if (out.empty() || out.back() != t.screen()) out.push_back(t.screen());
        return out;
    }
    const TraceLine& last() const { return trace.back(); }
};

class GameDirectory {
  public:
    // cfg: first mission, last mission, credits. missions: number -> fixture name.
    GameDirectory(std::vector<uint8_t> cfg, const std::map<int, std::string>& missions)
        : dir_(freshDirectory()) {
        const auto data = builtDataDirectory();
        for (const char* name : {"blocks.spr", "ships.spr", "kravn.fnt", "intro.pak", "intro.dac",
                                 "intro.lbm", "back.lbm", "final.lbm"}) {
            std::filesystem::copy_file(data / name, dir_ / name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        for (const auto& [n, fixture] : missions) compileMission(n, fixture);
        if (!cfg.empty()) writeFile(dir_ / "cfg", cfg);
    }

    const std::filesystem::path& path() const { return dir_; }

    void compileMission(int n, const std::string& fixture) {
        const auto source =
            std::filesystem::path(ZANDORK_SOURCE_DIR) / "tests/fixtures/game" / (fixture + ".txt");
        const auto result = runCommand(std::string(ZANDORK_DATA_TOOL) + " mission-compile " +
                                       shellQuote(source.string()) + " " +
                                       shellQuote((dir_ / ("mapl" + std::to_string(n))).string()));
        EXPECT_EQ(result.exitCode, 0) << result.output;
    }

    // Plays with the key script; extra are more options of the runner.
    GameRun run(const std::string& keys, const std::string& extra = "") const {
        const auto script = dir_ / "keys.txt";
        const auto trace = dir_ / "trace.jsonl";
        std::ofstream(script, std::ios::trunc) << keys;
        GameRun run;
        const auto result = runCommand(
            std::string(ZANDORK_HEADLESS) + " --data " + shellQuote(dir_.string()) + " --input " +
            shellQuote(script.string()) + " --trace " + shellQuote(trace.string()) + " " + extra);
        run.exitCode = result.exitCode;
        run.output = result.output;
        std::ifstream in(trace);
        std::string line;
        while (std::getline(in, line)) run.trace.push_back({line});
        return run;
    }

    std::vector<uint16_t> bestTimes() const {
        auto bytes = readFile(dir_ / "best");
        std::vector<uint16_t> words;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            words.push_back(static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8));
        return words;
    }
    void setBestTimes(const std::vector<uint16_t>& words) const {
        std::vector<uint8_t> bytes;
        for (uint16_t w : words) {
            bytes.push_back(static_cast<uint8_t>(w & 0xFF));
            bytes.push_back(static_cast<uint8_t>(w >> 8));
        }
        writeFile(dir_ / "best", bytes);
    }

  private:
    std::filesystem::path dir_;
};

inline constexpr const char* kFarewell = "THANKS FOR PLAYING \"KRAVENTOLIMUS ZANDORK\" !!!";

}  // namespace zk::test
