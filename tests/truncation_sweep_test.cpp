// Every data file of the game, cut short at many lengths and with bytes flipped, played
// by the whole game: each run ends with a message naming the file or plays on soundly,
// never with a crash, a hang or a message about some other file.
//
// The runs are the game on the headless way of running it, in this process, with every
// file held in memory: a run takes milliseconds, so the sweep of a file takes about a
// second, and the sanitizer build checks every one of them too.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/flow/program.h"
#include "game/input_sound/keyboard.h"
#include "machine/host.h"
#include "whole_game_support.h"

namespace zk::test {
namespace {

// What a run must reach to count as sound: the file was read, and the game went on with
// it as it would with the shipped one.
enum class Scenario {
    Attract,     // no key: start-up, the title (VGA), the first frames of the demo
    AttractEga,  // the same on an EGA, whose title is "intro.lbm"
    WholeDemo,   // no key: the demo to its end, and the title again
    Mission,     // "cfg" naming mission n alone, a key at the title, frames of play
    Final,       // a mission won at once, Enter on the results: the final screen
};

struct Reached {};
struct Hung {};

constexpr int64_t kBudgetNs = 400'000'000'000;  // emulated; the demo takes about 70 s
constexpr int kDemoFramesSeen = 35;
constexpr int kPlayFramesSeen = 40;
constexpr int kDemoEnoughFlips = 2600;  // a demo whose end is cut off runs until a key
constexpr int64_t kNoDemoNs = 30'000'000'000;

class SweepHost final : public Host {
  public:
    explicit SweepHost(Scenario scenario) : scenario_(scenario) {}
    Game* game = nullptr;

    void onFlip(Machine&, uint16_t) override {
        if (game && game->screen == "demo") ++demoFlips_;
    }

    void poll(Machine& machine) override {
        if (machine.now() > kBudgetNs) throw Hung{};
        if (!game) return;
        const std::string& screen = game->screen;
        uint8_t& control = game->keyboard.controlByte;
        switch (scenario_) {
            case Scenario::Attract:
            case Scenario::AttractEga:
                if (demoFlips_ >= kDemoFramesSeen) throw Reached{};
                break;
            case Scenario::WholeDemo:
                if (screen == "demo") demoSeen_ = true;
                if ((demoSeen_ && screen == "title") || demoFlips_ >= kDemoEnoughFlips)
                    throw Reached{};
                // Without a demo the title shows again: it has long started over by then.
                if (!demoSeen_ && machine.now() > kNoDemoNs) throw Reached{};
                break;
            case Scenario::Mission:
                if (screen == "title") control = kControlFire;
                if (screen == "banner") control = 0;
                if (screen == "play" && game->playFrameNumber >= kPlayFramesSeen) throw Reached{};
                break;
            case Scenario::Final:
                if (screen == "title") control = kControlFire;
                if (screen == "banner") control = 0;
                if (screen == "mission complete") control = kControlPause;
                if (screen == "final") {
                    if (!finalAt_) finalAt_ = machine.now();
                    if (machine.now() - *finalAt_ > 500'000'000) throw Reached{};
                }
                break;
        }
    }

  private:
    Scenario scenario_;
    int demoFlips_ = 0;
    bool demoSeen_ = false;
    std::optional<int64_t> finalAt_;
};

using Files = std::map<std::string, std::vector<uint8_t>>;

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// How a run ended.
struct Ending {
    enum Kind { Sound, Named, Other } kind = Other;
    std::string what;     // for a failure message
    std::string message;  // the line that named the file
};

Ending play(const Files& files, Scenario scenario, const std::string& subject) {
    const bool ega = scenario == Scenario::AttractEga;
    Machine machine(MachineConfig{ega, "/nonexistent-zandork-sweep", 0});
    machine.dos.output = [](const std::string&) {};
    for (const auto& [name, bytes] : files) machine.dos.provideFile(name, bytes);
    SweepHost host(scenario);
    machine.attachHost(&host);
    Ending ending;
    try {
        const int code = runProgram(machine, {}, [&host](Game& g) { host.game = &g; });
        const auto& printed = machine.dos.printed();
        const std::string last = printed.empty() ? "" : printed.back();
        // Names are matched without regard to case: the closing picture's palette is read
        // as "Final.lbm", as it always was.
        const std::string named = "\"" + lower(subject) + "\": ";
        ending.what = "exit code " + std::to_string(code) + ", last line \"" + last + "\"";
        // The regular stop for a faulty file is exit code 1; the picture reader's own
        // stops for a missing chunk keep the 0 they always had.
        if ((code == 1 || code == 0) && lower(last).rfind(named, 0) == 0 &&
            last.size() > named.size()) {
            ending.kind = Ending::Named;
            ending.message = last.substr(named.size());
        }
    } catch (const Reached&) {
        ending.kind = Ending::Sound;
    } catch (const Hung&) {
        ending.what = "no end after 400 s of emulated time on screen \"" +
                      (host.game ? host.game->screen : std::string("?")) + "\"";
    }
    machine.attachHost(nullptr);
    return ending;
}

std::vector<uint8_t> u16le(uint16_t v) {
    return {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
}

// The game's files as the build made them, a "best" with records, and what the scenario
// needs besides: a "cfg" naming one mission, or a first mission without targets.
Files gameFiles(Scenario scenario, int mission) {
    Files files;
    const auto data = builtDataDirectory();
    for (const char* name : {"blocks.spr", "ships.spr", "kravn.fnt", "intro.pak", "intro.dac",
                             "intro.lbm", "back.lbm", "final.lbm", "cfg", "demo"})
        files[name] = readFile(data / name);
    for (int n = 1; n <= 10; ++n)
        files["mapl" + std::to_string(n)] = readFile(data / ("mapl" + std::to_string(n)));
    for (int k = 1; k <= 10; ++k) {
        const auto word = u16le(static_cast<uint16_t>(300 + 17 * k));
        files["best"].insert(files["best"].end(), word.begin(), word.end());
    }
    if (scenario == Scenario::Mission)
        files["cfg"] = {static_cast<uint8_t>(mission), static_cast<uint8_t>(mission), 0};
    if (scenario == Scenario::Final) {
        files["cfg"] = {1, 1, 0};
        // No targets: the mission is won with its first frame.
        auto& map = files["mapl1"];
        std::fill(map.begin() + 640, map.begin() + 960, uint8_t{0});
    }
    return files;
}

// The places where the file's header, or its first record, changes meaning.
std::vector<size_t> boundariesOf(const std::string& name, const std::vector<uint8_t>& b) {
    std::vector<size_t> at;
    auto word = [&](size_t p) { return static_cast<size_t>(b[p] | b[p + 1] << 8); };
    auto bigLong = [&](size_t p) {
        return static_cast<size_t>(b[p]) << 24 | static_cast<size_t>(b[p + 1]) << 16 |
               static_cast<size_t>(b[p + 2]) << 8 | b[p + 3];
    };
    if (name.ends_with(".spr")) {
        const size_t dataStart = 4 + 2 * word(0);
        at = {2, 4, 6, dataStart - 2, dataStart, dataStart + 1, dataStart + 2};
    } else if (name.ends_with(".lbm") || name == "intro.dac") {
        // FORM, then chunks: their names, lengths and ends.
        size_t p = name == "intro.dac" ? 0 : 12;
        at = {4, 8, 12};
        while (p + 8 <= b.size()) {
            const size_t length = bigLong(p + 4);
            at.insert(at.end(), {p, p + 4, p + 8, p + 8 + length});
            p += 8 + length + (length & 1);
            if (name == "intro.dac") break;
        }
    } else if (name.starts_with("mapl")) {
        for (size_t k = 1; k <= 7; ++k) at.push_back(320 * k);
        at.insert(at.end(), {2880, 2884, 2888, 2936, 2938, 2940, 2936 + 42});
    } else if (name == "kravn.fnt") {
        at = {8, 1024};
    } else if (name == "intro.pak") {
        at = {1, 2, 3};
    } else if (name == "cfg") {
        at = {1, 2};
    } else if (name == "best") {
        at = {2, 10, 18};
    }
    return at;
}

struct Variant {
    std::string label;
    std::optional<std::vector<uint8_t>> bytes;  // none: the file is missing
};

std::vector<Variant> variantsOf(const std::string& name, const std::vector<uint8_t>& whole) {
    std::vector<Variant> variants;
    variants.push_back({"missing", std::nullopt});
    std::set<size_t> cuts = {0, 1, whole.size() / 2, whole.size() - 1};
    std::set<size_t> flips;
    for (size_t p : boundariesOf(name, whole)) {
        cuts.insert(p);
        // The byte at a boundary, and the one before it (the last of a field).
        flips.insert(p);
        if (p > 0) flips.insert(p - 1);
    }
    for (size_t p = 0; p < std::min<size_t>(whole.size(), 16); ++p) flips.insert(p);
    for (size_t k = 0; k < 8; ++k) flips.insert(whole.size() * (2 * k + 1) / 16);
    flips.insert(whole.size() - 1);
    for (size_t n : cuts) {
        if (n >= whole.size()) continue;
        variants.push_back(
            {"cut to " + std::to_string(n) + " bytes",
             std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n))});
    }
    for (size_t p : flips) {
        if (p >= whole.size()) continue;
        std::vector<uint8_t> flipped = whole;
        flipped[p] ^= 0xFF;
        variants.push_back({"byte " + std::to_string(p) + " flipped", flipped});
    }
    return variants;
}

struct SweptFile {
    const char* name;
    Scenario scenario;
    int mission;            // for Scenario::Mission
    bool refusable = true;  // "best" and "demo" are taken whatever they hold
};

void PrintTo(const SweptFile& f, std::ostream* os) {
    *os << f.name;
}

// A message with its numbers written as N, as docs/messages.md gives them.
std::string withNumbersAsN(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            if (out.empty() || out.back() != 'N') out += 'N';
            continue;
        }
        out += text[i];
    }
    // "1 byte" and "N bytes" are one message.
    for (size_t at = 0; (at = out.find("N bytes", at)) != std::string::npos;) out.erase(at + 6, 1);
    return out;
}

const std::string& messageTable() {
    static const std::string table = [] {
        const auto bytes =
            readFile(std::filesystem::path(ZANDORK_SOURCE_DIR) / "docs" / "messages.md");
        return withNumbersAsN(std::string(bytes.begin(), bytes.end()));
    }();
    return table;
}

class TruncationSweep : public ::testing::TestWithParam<SweptFile> {};

TEST_P(TruncationSweep, EveryCutAndFlipIsNamedOrPlaysOn) {
    const SweptFile& file = GetParam();
    const Files files = gameFiles(file.scenario, file.mission);
    // The files as built play soundly: the scenario reaches its end.
    const Ending shipped = play(files, file.scenario, file.name);
    ASSERT_EQ(shipped.kind, Ending::Sound) << shipped.what;

    int named = 0, sound = 0;
    for (const Variant& v : variantsOf(file.name, files.at(file.name))) {
        Files changed = files;
        if (v.bytes)
            changed[file.name] = *v.bytes;
        else
            changed.erase(file.name);
        const Ending e = play(changed, file.scenario, file.name);
        EXPECT_NE(e.kind, Ending::Other) << file.name << " " << v.label << ": " << e.what;
        // Every message the sweep meets is in the table of messages.
        if (e.kind == Ending::Named) {
            EXPECT_NE(messageTable().find(withNumbersAsN(e.message)), std::string::npos)
                << "docs/messages.md lacks: " << e.message;
        }
        (e.kind == Ending::Named ? named : sound) += 1;
    }
    // The file is read at all in this scenario: some damage to it is noticed.
    if (file.refusable)
        EXPECT_GT(named, 0);
    else
        EXPECT_EQ(named, 0);
    RecordProperty("named", named);
    RecordProperty("sound", sound);
    std::printf("%s: %d runs named the file, %d played on\n", file.name, named, sound);
}

INSTANTIATE_TEST_SUITE_P(
    EveryDataFile, TruncationSweep,
    ::testing::Values(
        SweptFile{"blocks.spr", Scenario::Attract, 0}, SweptFile{"ships.spr", Scenario::Attract, 0},
        SweptFile{"kravn.fnt", Scenario::Attract, 0},
        SweptFile{"best", Scenario::Attract, 0, false},
        SweptFile{"intro.pak", Scenario::Attract, 0}, SweptFile{"intro.dac", Scenario::Attract, 0},
        SweptFile{"intro.lbm", Scenario::AttractEga, 0},
        SweptFile{"back.lbm", Scenario::Attract, 0}, SweptFile{"cfg", Scenario::Attract, 0},
        SweptFile{"demo", Scenario::WholeDemo, 0, false},
        SweptFile{"final.lbm", Scenario::Final, 0}, SweptFile{"mapl1", Scenario::Mission, 1},
        SweptFile{"mapl2", Scenario::Mission, 2}, SweptFile{"mapl3", Scenario::Mission, 3},
        SweptFile{"mapl4", Scenario::Mission, 4}, SweptFile{"mapl5", Scenario::Mission, 5},
        SweptFile{"mapl6", Scenario::Mission, 6}, SweptFile{"mapl7", Scenario::Mission, 7},
        SweptFile{"mapl8", Scenario::Mission, 8}, SweptFile{"mapl9", Scenario::Mission, 9},
        SweptFile{"mapl10", Scenario::Mission, 10}),
    [](const ::testing::TestParamInfo<SweptFile>& param) {
        std::string name = param.param.name;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

}  // namespace
}  // namespace zk::test

namespace zk::test {
namespace {

// The same through the runner itself, files on disk: each file cut to half its length
// stops the program with its name, and the runner passes the game's exit code on.
TEST(TruncationSweep, TheRunnerNamesEveryFileCutInHalf) {
    const auto data = builtDataDirectory();
    struct Case {
        const char* name;
        const char* options;
        int exitCode;
    };
    const Case cases[] = {
        {"blocks.spr", "--flips 2", 1}, {"ships.spr", "--flips 2", 1},
        {"kravn.fnt", "--flips 2", 1},  {"intro.pak", "--flips 2", 1},
        {"intro.dac", "--flips 2", 1},  {"intro.lbm", "--ega --flips 2", 1},
        {"back.lbm", "--flips 2", 1},   {"cfg", "--flips 2", 1},
        {"mapl1", "--flips 2", 1},      {"mapl7", "--mission 7 --input keys.txt --flips 200", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = freshDirectory();
        for (const auto& entry : std::filesystem::directory_iterator(data))
            std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
        std::vector<uint8_t> bytes = readFile(dir / c.name);
        bytes.resize(bytes.size() / 2);
        writeFile(dir / c.name, bytes);
        std::ofstream(dir / "keys.txt") << "0+1500 fire\n3 none\n";  // a game, not the demo
        const CommandResult run = runCommand("cd " + shellQuote(dir.string()) + " && " +
                                             ZANDORK_HEADLESS + " --fps 0 " + c.options);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(std::string("\"") + c.name + "\": "), std::string::npos)
            << run.output;
    }
}

}  // namespace
}  // namespace zk::test
