// What the game writes over, and what it will not: "best" and the settings reached
// through links, the modes the player set, outputs on a full disk or a link, the copy
// of the data in the player's home, and a game ending while another holds the lock.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "files/file_commit.h"
#include "files/output_file.h"
#include "game/state/best_times.h"
#include "kit/settings/data_home.h"
#include "kit/settings/kept_settings.h"
#include "test_support.h"
#include "whole_game_support.h"

// posix_spawn takes the environment as an argument, so the last test hands this on and the game it
// starts sees what the test program sees.
extern char** environ;

namespace zk {
namespace {

namespace fs = std::filesystem;
using test::GameDirectory;
using test::Rig;

const std::vector<uint8_t> kNotes = {'m', 'y', ' ', 'n', 'o', 't', 'e', 's', '\n'};

// Ten times of two bytes each, low byte first, make the 20 bytes of a best file. A time of 900 is
// 0x0384, so it is stored as 0x84, 0x03, ten times over.
std::vector<uint8_t> bestBytes(uint16_t time) {
    std::vector<uint8_t> bytes;
    for (int k = 0; k < 10; ++k) {
        bytes.push_back(static_cast<uint8_t>(time & 0xFF));
        bytes.push_back(static_cast<uint8_t>(time >> 8));
    }
    return bytes;
}

// fs::status follows links, so for a link this is the mode of the file it leads to.
fs::perms modeOf(const fs::path& path) {
    return fs::status(path).permissions();
}

// A small file system of our own that fills up quickly; skipped where none can be had.
class SmallDisk {
  public:
    // The mount needs rights that a test run may not have. A failure is only remembered in
    // mounted_, and where_ is then a plain directory on the disk beneath, so a test that depends
    // on the size has to ask mounted() first.
    explicit SmallDisk(const fs::path& where, const char* size = "size=64k") : where_(where) {
        fs::create_directories(where_);
        mounted_ = ::mount("tmpfs", where_.c_str(), "tmpfs", 0, size) == 0;
    }
    ~SmallDisk() {
        // MNT_DETACH takes the mount out of the tree even while something in it is still open,
        // where a plain unmount would fail as busy.
        if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    // Takes all the room there is.
    void fill() const {
        // Call this only when mounted() is true: the loop ends at the first failed write, so on a
        // plain directory it would go on until the real disk was full. The filler file stays, and
        // keeps the room taken.
        std::ofstream out(where_ / "filler", std::ios::binary);
        const std::vector<char> block(4096, 'x');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }

  private:
    fs::path where_;
    // Set only after a mount that worked, so the destructor never unmounts something that is not
    // ours.
    bool mounted_ = false;
};

// ---- "best" and the settings through links ----------------------------------------------

struct LinkCase {
    const char* name;
    // Makes "best" in dir; the file it leads to, if any, is dir / "elsewhere".
    void (*make)(const fs::path& dir);
    bool written;          // the new times reach "elsewhere" (or "best")
    const char* saidPart;  // what the player is told, or "" for nothing
};

// Each case pairs what "best" leads to with what must happen to it. Only a file of the right size
// or an empty one may be written; for the others the link and what it names stay, and the player
// is told.
const LinkCase kLinkCases[] = {
    {"LinkToABestFile",
     [](const fs::path& d) {
         test::writeFile(d / "elsewhere", bestBytes(900));
         fs::create_symlink(d / "elsewhere", d / "best");
     },
     true, ""},
    {"LinkToAnEmptyFile",
     [](const fs::path& d) {
         // No bytes at all means there is nothing to lose, so an empty file is taken as a best
         // file still to be filled.
         test::writeFile(d / "elsewhere", {});
         fs::create_symlink(d / "elsewhere", d / "best");
     },
     true, ""},
    {"LinkToNotes",
     [](const fs::path& d) {
         // kNotes is 9 bytes long, which is where the 9 in the expected message comes from; change
         // the one and the other must follow.
         test::writeFile(d / "elsewhere", kNotes);
         fs::create_symlink(d / "elsewhere", d / "best");
     },
     false, "is a link to a file of 9 bytes, not the 20 of a best file"},
    {"LinkToADirectory",
     [](const fs::path& d) {
         fs::create_directory(d / "elsewhere");
         fs::create_symlink(d / "elsewhere", d / "best");
     },
     false, "is a directory"},
    {"DanglingLink", [](const fs::path& d) { fs::create_symlink(d / "elsewhere", d / "best"); },
     false, "which is not there; the link is left as it is"},
};

TEST(Rewrites, ALinkedBestIsWrittenOnlyWhereItLeadsToABestFile) {
    for (const LinkCase& c : kLinkCases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        c.make(rig.directory);
        const fs::path elsewhere = rig.directory / "elsewhere";
        // False both for a directory and for a dangling link. In those cases the value of before
        // is only a filler that is not compared; the check further down is that no regular file
        // has appeared there.
        const bool wasFile = fs::is_regular_file(elsewhere);
        const std::vector<uint8_t> before = wasFile ? test::readFile(elsewhere) : kNotes;
        readBestTimes(*rig.game);
        // The game counts its times from 1 to 10 while the file starts at byte 0, so time k lies
        // at bytes 2(k-1) and 2(k-1)+1.
        for (int k = 1; k <= 10; ++k) rig.game->counters.bestTimes[k] = 77;
        writeBestTimes(*rig.game);

        EXPECT_TRUE(fs::is_symlink(rig.directory / "best"));  // a link stays a link
        if (c.written) {
            EXPECT_EQ(test::readFile(elsewhere), bestBytes(77));
        } else if (wasFile) {
            EXPECT_EQ(test::readFile(elsewhere), before);
        } else {
            EXPECT_FALSE(fs::is_regular_file(elsewhere));
        }
        std::string said;
        // Lines from the reading and from the writing are joined, so a case passes whichever of
        // the two steps tells the player.
        for (const std::string& line : rig.printed) said += line + "\n";
        // An empty saidPart is a claim too: nothing at all may be printed when the link is simply
        // followed.
        if (*c.saidPart) {
            EXPECT_NE(said.find(c.saidPart), std::string::npos) << said;
            EXPECT_NE(said.find("\"best\""), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "");
        }
    }
}

TEST(Rewrites, EveryRewriteKeepsTheFilesMode) {
    Rig rig;
    test::writeFile(rig.directory / "best", bestBytes(900));
    // Owner only, 0600, is narrower than what a newly made file usually gets, so a rewrite that
    // puts a new file in place without carrying the mode over would show.
    fs::permissions(rig.directory / "best", fs::perms::owner_read | fs::perms::owner_write);
    readBestTimes(*rig.game);
    rig.game->counters.bestTimes[3] = 5;
    writeBestTimes(*rig.game);
    // Time 3 starts at byte 2 * (3 - 1) = 4, low byte first. It held 132, the low byte of 900, so
    // a 5 there can only come from this write.
    EXPECT_EQ(test::readFile(rig.directory / "best")[4], 5);
    EXPECT_EQ(modeOf(rig.directory / "best"), fs::perms::owner_read | fs::perms::owner_write);

    const fs::path settings = rig.directory / "settings.ini";
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // mode is set and the setting is changed.
    std::ofstream(settings) << "# mine\n[game]\nfps = 35\n";
    const fs::perms mine = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(settings, mine);
    // The returned string is the message for the player; an empty one means the setting was kept.
    EXPECT_EQ(keepSoundSetting(settings.string(), 2, {}), "");
    const std::vector<uint8_t> text = test::readFile(settings);
    EXPECT_NE(std::string(text.begin(), text.end()).find("# mine"), std::string::npos);
    EXPECT_EQ(modeOf(settings), mine);
}

TEST(Rewrites, TheSoundSettingIsKeptOnlyInSettingsText) {
    const fs::path dir = test::freshDirectory();
    // A picture linked where the settings should be: left whole, the player told.
    std::vector<uint8_t> picture = {0x89, 'P', 'N', 'G', 0, 0, 0, 13};
    test::writeFile(dir / "picture.png", picture);
    fs::create_symlink(dir / "picture.png", dir / "settings.ini");
    std::string said = keepSoundSetting((dir / "settings.ini").string(), 2, {});
    EXPECT_NE(said.find("no settings text"), std::string::npos) << said;
    EXPECT_EQ(test::readFile(dir / "picture.png"), picture);

    // A link that leads nowhere stays as it is.
    fs::create_symlink(dir / "gone.ini", dir / "dangling.ini");
    // Writing through the dangling link would create gone.ini, so both ends are checked: the link
    // is still there and its target still is not.
    said = keepSoundSetting((dir / "dangling.ini").string(), 2, {});
    EXPECT_NE(said.find("not there"), std::string::npos) << said;
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.ini"));
    EXPECT_FALSE(fs::exists(dir / "gone.ini"));

    // A linked settings file is changed where it lives.
    std::ofstream(dir / "real.ini") << "[window]\nscale = 2\n";
    fs::create_symlink(dir / "real.ini", dir / "linked.ini");
    // real.ini has no sound line and no section but [window], so the setting has to be added, not
    // just changed.
    EXPECT_EQ(keepSoundSetting((dir / "linked.ini").string(), 0, {}), "");
    const std::vector<uint8_t> text = test::readFile(dir / "real.ini");
    EXPECT_NE(std::string(text.begin(), text.end()).find("sound = 0"), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(dir / "linked.ini"));
}

// ---- outputs written as a run goes ------------------------------------------------------

TEST(Rewrites, AnOutputOnAFullDiskKeepsTheOldFileAndSaysWhy) {
    const fs::path dir = test::freshDirectory();
    SmallDisk disk(dir / "small");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a file system of our own here";
    const fs::path trace = dir / "small" / "old.trace";
    const std::string old = "{\"flip\":1}\n{\"flip\":2}\n";
    std::ofstream(trace) << old;
    disk.fill();

    OutputFile out;
    std::string fault;
    ASSERT_TRUE(out.open(trace, &fault)) << fault;
    // The lines are 11 to 14 bytes long and come to 138890 bytes, about twice the whole 64k disk,
    // so they cannot fit even without the filler. Single writes report nothing here; the failure
    // is read from finish().
    for (int i = 0; i < 10000; ++i) out.write("{\"flip\":" + std::to_string(i) + "}\n");
    EXPECT_FALSE(out.finish(&fault));
    EXPECT_EQ(fault, "cannot be written: No space left on device; the old file is kept");
    std::ifstream in(trace);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
    // A temporary file left beside the target would keep room taken on a disk that is already
    // full, so none may remain after a failed finish().
    for (const auto& entry : fs::directory_iterator(dir / "small"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos)
            << entry.path();

    // A new name on the full disk: nothing torn is left under it.
    ASSERT_TRUE(out.open(dir / "small" / "new.trace", &fault)) << fault;
    // The same OutputFile is used again after its failed finish(), so the earlier fault must not
    // stick to it in a way that blocks a new open().
    for (int i = 0; i < 10000; ++i) out.write("{\"flip\":" + std::to_string(i) + "}\n");
    EXPECT_FALSE(out.finish(&fault));
    EXPECT_FALSE(fs::exists(dir / "small" / "new.trace"));
}

TEST(Rewrites, AnOutputReplacesALinkNeverWritesThroughIt) {
    const fs::path dir = test::freshDirectory();
    test::writeFile(dir / "precious", kNotes);
    fs::create_symlink(dir / "precious", dir / "out.trace");
    OutputFile out;
    std::string fault;
    ASSERT_TRUE(out.open(dir / "out.trace", &fault)) << fault;
    out.write("line\n");
    // Flushing before finish() pushes the line out of any buffer, so a writer that had opened the
    // link's target would be caught by the next check.
    out.flush();
    EXPECT_EQ(test::readFile(dir / "precious"), kNotes);  // not yet, and never
    ASSERT_TRUE(out.finish(&fault)) << fault;
    EXPECT_EQ(test::readFile(dir / "precious"), kNotes);
    EXPECT_FALSE(fs::is_symlink(dir / "out.trace"));
    EXPECT_EQ(test::readFile(dir / "out.trace"), (std::vector<uint8_t>{'l', 'i', 'n', 'e', '\n'}));

    // A FIFO of our own under the name is refused and left.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The refusal has to come from open() itself: opening a FIFO for writing in the ordinary way
    // waits until a reader turns up, and here there is none.
    EXPECT_FALSE(out.open(dir / "fifo", &fault));
    EXPECT_EQ(fault, "is a pipe (FIFO), not a file");
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
}

// Two shots are asked for, the first into a directory that does not exist. The run must fail with
// one message about that file, and must not add a second complaint at the end for either of them.
TEST(Rewrites, AScreenshotThatCannotBeWrittenIsReportedOnce) {
    GameDirectory game({1, 1, 0}, {{1, "win"}});
    const test::GameRun run =
        game.run("0+1500 quit\n", "--shot 1:" + (game.path() / "no/such/dir/a.png").string() +
                                      " --shot 1:" + (game.path() / "b.png").string());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    const size_t first = run.output.find("a.png: cannot be written");
    EXPECT_NE(first, std::string::npos) << run.output;
    // Searching from one past the first hit finds any second mention. Were there no first hit,
    // npos + 1 wraps to 0 and the whole output is searched.
    EXPECT_EQ(run.output.find("a.png", first + 1), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("not written"), std::string::npos) << run.output;
}

// ---- the copy of the data in the player's home -------------------------------------------

TEST(Rewrites, AFirstCopyThatCannotFinishPlaysFromTheInstalledData) {
    const fs::path dir = test::freshDirectory();
    const fs::path shipped = dir / "prefix/share/zandork/data";
    fs::create_directories(shipped);
    fs::create_directories(dir / "prefix/bin");
    for (const char* name : {"ships.spr", "blocks.spr", "mapl1"})
        test::writeFile(shipped / name, std::vector<uint8_t>(30000, 1));
    // 48k is 49152 bytes: one file of 30000 fits, a second does not, so the copy breaks off part
    // way with something already written that has to be cleaned up.
    SmallDisk disk(dir / "home", "size=48k");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a file system of our own here";
    const std::string home = (dir / "home").string();
    // This stands in for the real environment and answers null for every other name, so the home
    // of whoever runs the tests is never touched. The pointer it returns lives as long as the
    // string home.
    auto env = [&](const char* name) -> const char* {
        return std::string(name) == "XDG_DATA_HOME" ? home.c_str() : nullptr;
    };
    std::vector<std::string> warnings;
    // equivalent() asks whether both paths name the same directory, so it does not matter how the
    // path found from the program's place is spelled. The program file itself need not exist; only
    // its directory was made.
    EXPECT_TRUE(
        fs::equivalent(findDataDirectory("", env, dir / "prefix/bin/zandork", warnings), shipped));
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find("playing from the installed data"), std::string::npos)
        << warnings.back();
    EXPECT_TRUE(fs::is_empty(dir / "home")) << "no half copy is left";

    // With room, the copy is made whole and used.
    SmallDisk roomy(dir / "home2", "size=1m");
    const std::string home2 = (dir / "home2").string();
    auto env2 = [&](const char* name) -> const char* {
        return std::string(name) == "XDG_DATA_HOME" ? home2.c_str() : nullptr;
    };
    warnings.clear();
    EXPECT_EQ(findDataDirectory("", env2, dir / "prefix/bin/zandork", warnings),
              dir / "home2/zandork");
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(fs::file_size(dir / "home2/zandork/mapl1"), 30000u);
}

// The number after .tmp. is the process that was writing. A leftover goes only if it fits the
// pattern, is a regular file or a killed first copy, and its process is gone; the neighbours made
// here each break one of these rules.
TEST(Rewrites, LeftoversOfKilledWritesAreRemovedAtTheNextStart) {
    const fs::path dir = test::freshDirectory();
    const fs::path shipped = dir / "prefix/share/zandork/data";
    fs::create_directories(shipped);
    fs::create_directories(dir / "prefix/bin");
    test::writeFile(shipped / "ships.spr", {1, 2, 3});
    const fs::path home = dir / "home/zandork";
    fs::create_directories(home);

    // A child that has ended and been waited for leaves a number no process has, unless the system
    // hands it out again. _exit keeps the child from running the test program's own exit work.
    const pid_t gone = [] {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        int status = 0;
        ::waitpid(child, &status, 0);
        return child;
    }();
    const std::string deadMark = ".tmp." + std::to_string(gone) + ".123";
    // The test's own process number serves as the live game, since it is sure to exist while the
    // check runs.
    const std::string liveMark = ".tmp." + std::to_string(::getpid()) + ".123";
    test::writeFile(home / ("best" + deadMark), {1});
    test::writeFile(home / ("best" + liveMark), {1});                    // a live game's: kept
    test::writeFile(home / "notes.tmp.txt", {1});                        // not our pattern: kept
    ASSERT_EQ(::mkfifo((home / ("fifo" + deadMark)).c_str(), 0600), 0);  // not a file: kept
    fs::create_directories(dir / "home" / ("zandork" + deadMark));       // a first copy killed
    test::writeFile(dir / "home" / ("zandork" + deadMark) / "ships.spr", {1});

    const std::string homeText = (dir / "home").string();
    auto env = [&](const char* name) -> const char* {
        return std::string(name) == "XDG_DATA_HOME" ? homeText.c_str() : nullptr;
    };
    std::vector<std::string> warnings;
    EXPECT_EQ(findDataDirectory("", env, dir / "prefix/bin/zandork", warnings), home);
    EXPECT_FALSE(fs::exists(home / ("best" + deadMark)));
    EXPECT_TRUE(fs::exists(home / ("best" + liveMark)));
    EXPECT_TRUE(fs::exists(home / "notes.tmp.txt"));
    EXPECT_TRUE(fs::is_fifo(home / ("fifo" + deadMark)));
    // The home was there already, so a first copy's leftover waits for a first copy.
    fs::remove_all(home);
    // With the home gone the next call has to make a first copy again, and that is when the half
    // copy beside it is cleared away.
    warnings.clear();
    EXPECT_EQ(findDataDirectory("", env, dir / "prefix/bin/zandork", warnings), home);
    EXPECT_FALSE(fs::exists(dir / "home" / ("zandork" + deadMark)));
}

// ---- a game ending while another holds the lock ------------------------------------------

// The game waits for the lock, says so, and a signal then ends it at once with the old
// "best" whole.
TEST(Rewrites, ASignalDuringTheLockWaitEndsTheGameKeepingTheOldBest) {
    GameDirectory game({1, 1, 0}, {{1, "win"}});
    game.setBestTimes(std::vector<uint16_t>(10, 900));
    // A flock belongs to the open file, not to the process or the directory. The game opens the
    // directory for itself, so it is kept out until this descriptor is closed, even though it
    // inherits a copy of it.
    const int other = ::open(game.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);

    std::ofstream(game.path() / "keys.txt") << "0+1500 quit\n";
    const std::string out = (game.path() / "out.txt").string();
    // exec lets the game take the shell's place, so pid is the game's own number. Without it the
    // signal below could end the shell and leave the game waiting.
    const std::string command = "exec " + std::string(ZANDORK_HEADLESS) + " --data " +
                                test::shellQuote(game.path().string()) + " --input " +
                                test::shellQuote((game.path() / "keys.txt").string()) + " > " +
                                test::shellQuote(out) + " 2>&1";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ),
              0);
    // The output file is opened afresh on each call, so each one sees what the game has written up
    // to then.
    const auto said = [&] {
        std::ifstream in(out);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The signal must not be sent before the game is in its wait, so its output is polled every 20
    // ms. The limit of 60 seconds turns a game that never says so into a failure, not a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (said().find("waiting") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(said().find("another game is writing it"), std::string::npos) << said();
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(other);
    // True only if the game left through its own exit. Had SIGTERM simply killed it, this would be
    // false and the message about the wait would be missing.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(said().find("\"best\": the wait for another game was cut short"), std::string::npos)
        << said();
    EXPECT_EQ(game.bestTimes(), std::vector<uint16_t>(10, 900));
}

}  // namespace
}  // namespace zk
