// Recording keys in the window so that the headless runner replays the same game, and
// where the window finds the game's data.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "hosts/headless/headless_options.h"
#include "kit/input/key_recording.h"
#include "kit/input/key_script.h"
#include "kit/settings/data_home.h"
#include "test_support.h"
#include "whole_game_support.h"

namespace zk {
namespace {

constexpr int64_t kMs = 1'000'000;

TEST(ReplayClock, EveryRecordedChangeReplaysAtTheSamePoll) {
    // Polls with every kind of spacing (late, bunched, two at one moment), flips between
    // them, and changes asked for at random polls. A replay delivers a change at the
    // first poll at or after its flip's time plus its whole milliseconds; that must be
    // the poll the window delivered it at.
    std::mt19937 random(1234);
    for (int run = 0; run < 50; ++run) {
        std::vector<int64_t> polls;
        std::vector<int64_t> flipTimes{0};
        std::vector<int> flipsBeforePoll;  // flips that happened before each poll
        ReplayClock clock;
        struct Delivered {
            size_t poll;
            ScriptMoment moment;
        };
        std::vector<Delivered> delivered;
        bool waiting = false;
        int64_t now = 0;
        for (size_t i = 0; i < 400; ++i) {
            const int spacing = static_cast<int>(random() % 6);
            now += spacing == 0   ? 0
                   : spacing == 1 ? 300'000
                                  : static_cast<int64_t>(random() % 3'000'000);
            if (random() % 5 == 0) {
                now += static_cast<int64_t>(random() % 500'000);
                clock.onFlip(now);
                flipTimes.push_back(now);
            }
            polls.push_back(now);
            flipsBeforePoll.push_back(clock.flips());
            waiting |= random() % 4 == 0;
            const auto moment = clock.atPoll(now);
            if (moment && waiting) {
                delivered.push_back({i, *moment});
                waiting = false;
            }
        }
        ASSERT_GT(delivered.size(), 20u);
        for (const Delivered& d : delivered) {
            const int64_t due =
                flipTimes[static_cast<size_t>(d.moment.flip)] + d.moment.afterMs * kMs;
            size_t replayed = 0;
            while (replayed < polls.size() &&
                   (flipsBeforePoll[replayed] < d.moment.flip || polls[replayed] < due))
                ++replayed;
            ASSERT_EQ(replayed, d.poll) << "run " << run;
        }
    }
}

TEST(KeyRecording, LinesReadBackAsTheHeldKeys) {
    const std::vector<std::vector<uint16_t>> sets = {
        {}, {0xE048}, {0x0039, 0xE04B}, {0x0001}, {0x001C, 0x0010, 0xE05B}};
    std::string script = recordingHeaderText({50, true, {"e"}});
    int flip = 0;
    for (const auto& set : sets) script += scriptLine({flip++, flip * 7}, set) + "\n";
    std::string error;
    auto events = parseKeyScript(script, "rec", &error);
    ASSERT_TRUE(events) << error;
    ASSERT_EQ(events->size(), sets.size());
    for (size_t i = 0; i < sets.size(); ++i) {
        std::vector<KeyCode> want(sets[i].begin(), sets[i].end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ((*events)[i].keys, want) << i;
        EXPECT_EQ((*events)[i].flip, static_cast<int>(i));
        EXPECT_EQ((*events)[i].afterMs, static_cast<int64_t>(i + 1) * 7);
    }
    EXPECT_EQ(scriptLine({3, 0}, {0x39, 0xE048}), "3 fire+up");
    EXPECT_EQ(scriptLine({3, 12}, {0x10, 0xE05B}), "3+12 key:10+key:E05B");
}

TEST(KeyRecording, HeaderStandsInForTheCommandLineWhereItSaysNothing) {
    auto dir = test::freshDirectory();
    const std::string path = (dir / "rec.txt").string();
    {
        KeyRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.open(path, {50, true, {"v"}}, &error)) << error;
        recorder.change({0, 5}, {0x39});
        recorder.finish(1, 1234 * kMs, 0, nullptr);
    }
    HeadlessOptions plain;
    std::string error;
    ASSERT_TRUE(parseHeadlessCommandLine({"--input", path}, plain, &error)) << error;
    EXPECT_EQ(plain.fps, 50);
    EXPECT_TRUE(plain.ega);
    EXPECT_EQ(plain.gameArgs, std::vector<std::string>{"v"});

    HeadlessOptions overridden;
    ASSERT_TRUE(
        parseHeadlessCommandLine({"--fps", "35", "--input", path, "e"}, overridden, &error));
    EXPECT_EQ(overridden.fps, 35);
    EXPECT_EQ(overridden.gameArgs, std::vector<std::string>{"e"});

    struct Bad {
        const char* line;
        const char* fault;
    };
    for (const Bad& bad :
         {Bad{"#! fps fast", "bad pace"}, Bad{"#! adapter cga", "bad adapter"},
          Bad{"#! args x", "bad game arguments"}, Bad{"#! speed 3", "unknown header line"}}) {
        std::ofstream(dir / "bad.txt") << "# recorded\n" << bad.line << "\n0 fire\n";
        HeadlessOptions options;
        EXPECT_FALSE(
            parseHeadlessCommandLine({"--input", (dir / "bad.txt").string()}, options, &error));
        EXPECT_NE(error.find("bad.txt:2: "), std::string::npos) << error;
        EXPECT_NE(error.find(bad.fault), std::string::npos) << error;
    }
}

// One rule for the header wherever it is read: a byte-order mark before it is no part
// of it, its lines stand above the keys ("#! end" is the script's and goes anywhere),
// and each is given once, whatever its value.
TEST(KeyRecording, HeaderLinesStandAboveTheKeysEachOnce) {
    struct Case {
        const char* name;
        std::string text;
        const char* fault;  // nullptr: read; else the whole message starts with this
    };
    const std::string bom = "\xEF\xBB\xBF";
    const Case cases[] = {
        {"a byte-order mark", bom + "#! fps 50\n#! args e\n0 fire\n", nullptr},
        {"a mark before a key line", bom + "0 fire\n", nullptr},
        {"an end among the keys", "#! fps 50\n0 fire\n#! end 3\n3+1 none\n#! end 4 forced\n",
         nullptr},
        {"a header line below the keys", "#! fps 50\n# note\n0 fire\n\n#! adapter ega\n",
         "k.txt:5: \"#! adapter\" stands below the first key line (line 3)"},
        {"an unknown one below the keys", "0 fire\n#! speed 3\n",
         "k.txt:2: \"#! speed\" stands below the first key line (line 1)"},
        {"a pace given twice", "#! fps 50\n#! adapter ega\n#! fps 50\n0 fire\n",
         "k.txt:3: \"#! fps\" is given a second time (first on line 1)"},
        {"arguments given twice", "#! args\n\n#! args e\n",
         "k.txt:3: \"#! args\" is given a second time (first on line 1)"},
        {"a mark only at the very start", "#! fps 50\n" + bom + "#! adapter ega\n",
         "k.txt:2: expected a flip number and keys"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        HeadlessOptions options;
        const bool header = applyScriptHeader(c.text, "k.txt", false, false, options, &error);
        const bool script = header && parseKeyScript(c.text, "k.txt", &error).has_value();
        if (!c.fault) {
            EXPECT_TRUE(script) << error;
            continue;
        }
        EXPECT_FALSE(script);
        EXPECT_EQ(error.rfind(c.fault, 0), 0u) << error;
    }
    // Read through the runner's command line as a recording is.
    auto dir = test::freshDirectory();
    std::ofstream(dir / "marked.txt") << bom << "#! fps 50\n#! adapter ega\n0 fire\n";
    HeadlessOptions options;
    std::string error;
    ASSERT_TRUE(
        parseHeadlessCommandLine({"--input", (dir / "marked.txt").string()}, options, &error))
        << error;
    EXPECT_EQ(options.fps, 50);
    EXPECT_TRUE(options.ega);
}

// The window notes when it ended the game from outside; the keys it went on holding
// while the game was ending follow. A replay reads the end back at its moment.
TEST(KeyRecording, AnEndFromOutsideReadsBackAtItsMoment) {
    auto dir = test::freshDirectory();
    const std::string path = (dir / "rec.txt").string();
    {
        KeyRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.open(path, {35, false, {}}, &error)) << error;
        recorder.change({0, 5}, {0x39});
        recorder.end({45, 12}, EndKind::Requested);
        recorder.change({45, 100}, {0x01});
        recorder.finish(45, 9000 * kMs, 0, nullptr);
    }
    std::string error;
    auto events = loadKeyScript(path, &error);
    ASSERT_TRUE(events) << error;
    ASSERT_EQ(events->size(), 3u);
    EXPECT_EQ((*events)[1].action, ScriptAction::End);
    EXPECT_EQ((*events)[1].flip, 45);
    EXPECT_EQ((*events)[1].afterMs, 12);
    EXPECT_TRUE((*events)[1].keys.empty());
    EXPECT_EQ((*events)[2].action, ScriptAction::Keys);
    EXPECT_EQ(endLine({7, 0}, EndKind::Forced), "#! end 7 forced");

    // A game ended at once has no key line: the header reader passes its end over.
    HeadlessOptions options;
    EXPECT_TRUE(
        applyScriptHeader("#! fps 35\n#! end 1+3\n", "k.txt", false, false, options, &error))
        << error;
    auto ended = parseKeyScript("#! fps 35\n#! end 1+3\n", "k.txt", &error);
    ASSERT_TRUE(ended) << error;
    ASSERT_EQ(ended->size(), 1u);
    EXPECT_EQ((*ended)[0].action, ScriptAction::End);

    struct Bad {
        const char* text;
        const char* fault;
    };
    for (const Bad& bad : {Bad{"#! end\n", "k.txt:1: \"#! end\" wants the moment"},
                           Bad{"#! end 4 softly\n", "k.txt:1: \"#! end\" takes a moment"},
                           Bad{"#! end x+3\n", "k.txt:1: bad flip number"},
                           Bad{"5 fire\n#! end 4+900\n", "k.txt:2: this moment comes before"}}) {
        EXPECT_FALSE(parseKeyScript(bad.text, "k.txt", &error)) << bad.text;
        EXPECT_EQ(error.rfind(bad.fault, 0), 0u) << error;
    }
}

// The header is read from the script's text: lines ended either way, the last one
// without an end, comments and blank lines counted in the line numbers.
TEST(KeyRecording, HeaderIsReadFromTheText) {
    HeadlessOptions options;
    std::string error;
    ASSERT_TRUE(applyScriptHeader("\r\n# made by hand\r\n#! fps 50\r\n#!adapter ega\n#! args e",
                                  "k.txt", false, false, options, &error))
        << error;
    EXPECT_EQ(options.fps, 50);
    EXPECT_TRUE(options.ega);
    EXPECT_EQ(options.gameArgs, std::vector<std::string>{"e"});

    HeadlessOptions given;
    given.fps = 20;
    ASSERT_TRUE(
        applyScriptHeader("#! fps 50\n#! adapter ega\n", "k.txt", true, true, given, &error));
    EXPECT_EQ(given.fps, 20);
    EXPECT_FALSE(given.ega);

    EXPECT_FALSE(applyScriptHeader("\n\n#! fps\n", "k.txt", false, false, options, &error));
    EXPECT_EQ(error, "k.txt:3: bad pace \"\" (want flips per second)");

    // A kept sound setting is written only when it is not the game's own, and read back.
    RecordingHeader header;
    EXPECT_EQ(recordingHeaderText(header).find("#! sound"), std::string::npos);
    header.sound = 3;
    HeadlessOptions sound;
    ASSERT_TRUE(
        applyScriptHeader(recordingHeaderText(header), "k.txt", false, false, sound, &error))
        << error;
    EXPECT_EQ(sound.startSound, 3);
    EXPECT_FALSE(applyScriptHeader("#! sound 4\n", "k.txt", false, false, sound, &error));
    EXPECT_EQ(error, "k.txt:1: bad sound setting \"4\" (want 0 to 3)");

    // An argument holding a line break stays on its own line: no key line is slipped in.
    RecordingHeader odd;
    odd.args = {"e\n100 quit"};
    const std::string text = recordingHeaderText(odd);
    EXPECT_NE(text.find("#! args e\\x0a100 quit\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("\n100 quit"), std::string::npos) << text;
}

TEST(DataHome, InstalledDataIsCopiedForThePlayerKeepingTheBestTimes) {
    namespace fs = std::filesystem;
    auto dir = test::freshDirectory();
    const fs::path shipped = dir / "prefix/share/zandork/data";
    fs::create_directories(shipped);
    fs::create_directories(dir / "prefix/bin");
    test::writeFile(shipped / "ships.spr", {1, 2, 3});
    test::writeFile(shipped / "best", {0, 0});
    const fs::path mine = dir / "data-home/zandork";
    fs::create_directories(mine);
    test::writeFile(mine / "best", {9, 9, 9});
    test::writeFile(mine / "ships.spr", {7});

    const std::string dataHome = (dir / "data-home").string();
    auto env = [&](const char* name) -> const char* {
        return std::string(name) == "XDG_DATA_HOME" ? dataHome.c_str() : nullptr;
    };
    std::vector<std::string> warnings;
    EXPECT_EQ(findDataDirectory("", env, dir / "prefix/bin/zandork", warnings), mine);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(test::readFile(mine / "ships.spr"), (std::vector<uint8_t>{1, 2, 3}));  // updated
    EXPECT_EQ(test::readFile(mine / "best"), (std::vector<uint8_t>{9, 9, 9}));       // kept
    EXPECT_FALSE(fs::exists(mine / "ships.spr.new"));

    fs::remove(mine / "best");
    findDataDirectory("", env, dir / "prefix/bin/zandork", warnings);
    EXPECT_EQ(test::readFile(mine / "best"), (std::vector<uint8_t>{0, 0}));  // a first one

    // The next start writes nothing: a copy already the same is left as it is (its
    // own inode, so not replaced), and only a changed one is written again.
    test::writeFile(shipped / "mapl1", {4, 5});
    findDataDirectory("", env, dir / "prefix/bin/zandork", warnings);
    struct stat before {};
    ASSERT_EQ(::stat((mine / "ships.spr").c_str(), &before), 0);
    test::writeFile(shipped / "mapl1", {4, 6});
    findDataDirectory("", env, dir / "prefix/bin/zandork", warnings);
    struct stat after {};
    ASSERT_EQ(::stat((mine / "ships.spr").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(test::readFile(mine / "mapl1"), (std::vector<uint8_t>{4, 6}));

    // A directory the settings name wins; without shipped data, the player's copy of an
    // earlier install (a headless replay's case too), and with no copy the current
    // directory.
    EXPECT_EQ(findDataDirectory("/my/data", env, dir / "prefix/bin/zandork", warnings), "/my/data");
    EXPECT_EQ(findDataDirectory("", env, dir / "elsewhere/zandork", warnings), mine);
    fs::remove_all(mine);
    EXPECT_EQ(findDataDirectory("", env, dir / "elsewhere/zandork", warnings), ".");
}

// A window's recording replays with no --data: the runner finds the game's files as the
// window does (here: installed beside the program, copied for the player into a home of
// the test's own), or says how to name them.
TEST(HeadlessReplay, FindsThePlayersDataAsTheWindowDoes) {
    namespace fs = std::filesystem;
    const auto dir = test::freshDirectory();
    fs::create_directories(dir / "elsewhere");
    std::ofstream(dir / "keys.txt") << "#! fps 0\n0+1500 fire\n";
    const std::string environment =
        "cd " + test::shellQuote((dir / "elsewhere").string()) +
        " && env -u ZANDORK_DATA -u XDG_DATA_HOME HOME=" + test::shellQuote(dir.string()) +
        " XDG_CONFIG_HOME=" + test::shellQuote((dir / "config").string()) + " ";
    const std::string replay = " --input " + test::shellQuote((dir / "keys.txt").string()) +
                               " --flips 3 --trace " + test::shellQuote((dir / "t").string());

    const auto found = test::runCommand(environment + ZANDORK_HEADLESS + replay);
    EXPECT_EQ(found.exitCode, 0) << found.output;
    EXPECT_TRUE(fs::is_regular_file(dir / ".local/share/zandork/cfg"));
    EXPECT_TRUE(fs::is_regular_file(dir / "t"));

    // A runner with nothing beside it and no copy in the home: said, not played.
    fs::remove_all(dir / ".local");
    fs::create_directories(dir / "alone");
    fs::copy_file(ZANDORK_HEADLESS, dir / "alone/zandork-headless");
    const auto alone = test::runCommand(
        environment + test::shellQuote((dir / "alone/zandork-headless").string()) + replay);
    EXPECT_EQ(alone.exitCode, 1) << alone.output;
    EXPECT_NE(alone.output.find("--data DIR says where they are"), std::string::npos)
        << alone.output;
}

}  // namespace
}  // namespace zk
