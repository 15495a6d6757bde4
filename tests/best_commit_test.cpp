// "best" put in place on a model disk: whenever the power goes, the disk comes back with
// the old file or the new one under the name, never a part of either; and a call that
// fails leaves the old file and no temporary one.

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/state/best_times.h"
#include "game/state/game.h"
#include "machine/machine.h"
#include "model_disk.h"
#include "test_support.h"

namespace zk {
namespace {

using test::ModelDisk;
using Bytes = ModelDisk::Bytes;

std::array<uint16_t, 11> timesFrom(uint16_t first) {
    std::array<uint16_t, 11> times{};
    for (int k = 1; k <= 10; ++k) times[k] = static_cast<uint16_t>(first + 257 * k);
    return times;
}

Bytes bytesOf(const std::array<uint16_t, 11>& times) {
    const auto bytes = encodeBestTimes(times);
    return {bytes.begin(), bytes.end()};
}

const std::array<uint16_t, 11> kNewTimes = timesFrom(1000);
// The old records are beaten by the new ones, so the game writes them.
const Bytes kOld = bytesOf(timesFrom(3000));
const Bytes kNew = bytesOf(kNewTimes);

// The temporary files a commit left behind.
std::vector<std::filesystem::path> temporaries(const ModelDisk& disk) {
    std::vector<std::filesystem::path> left;
    for (const auto& name : disk.names())
        if (name.filename().string().rfind("best.tmp", 0) == 0) left.push_back(name);
    return left;
}

// Writes kNewTimes as "best" in directory, on disk.
using BestWriter = void (*)(Disk& disk, const std::filesystem::path& directory);

// The game's own way: writeBestTimes through the Dos.
void writeThroughTheGame(Disk& disk, const std::filesystem::path& directory) {
    Machine machine(MachineConfig{false, directory, 0});
    machine.dos.useDisk(disk);
    Game game(machine);
    game.bestTimesLoaded = true;
    game.counters.bestTimes = kNewTimes;
    writeBestTimes(game);
}

// A commit that gives the new file the name before its bytes are on the disk.
void renameBeforeSync(Disk& disk, const std::filesystem::path& directory) {
    const auto tmp = directory / "best.tmp";
    const int file = disk.create(tmp);
    for (size_t done = 0; done < kNew.size();) {
        const ssize_t n = disk.write(file, kNew.data() + done, kNew.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
    disk.rename(tmp, directory / "best");
    disk.sync(file);
    disk.close(file);
    disk.syncDirectory(directory);
}

struct CutOutcome {
    int steps = 0;
    int oldKept = 0;   // cuts (at either extreme) that came back with the old file
    int newFound = 0;  // and with the new one
    std::string loss;  // the first cut that came back with anything else
};

// Writes over old (or over no file) once whole, then once for every step N of that,
// with the power cut after step N; looks at "best" after each cut at both extremes.
CutOutcome cutAfterEveryStep(BestWriter write, const std::optional<Bytes>& old) {
    const auto directory = test::freshDirectory();
    const auto best = directory / "best";
    auto prepare = [&](ModelDisk& disk) {
        if (old) disk.place(best, *old);
    };
    CutOutcome out;
    ModelDisk whole;
    prepare(whole);
    write(whole, directory);
    EXPECT_EQ(whole.seen(best), kNew);
    EXPECT_TRUE(temporaries(whole).empty());
    out.steps = whole.steps();
    for (int n = 0; n <= out.steps; ++n) {
        ModelDisk disk;
        prepare(disk);
        disk.cutAfter(n);
        bool cut = false;
        try {
            write(disk, directory);
        } catch (const ModelDisk::PowerCut&) {
            cut = true;
        }
        EXPECT_EQ(cut, n < out.steps) << "cut after step " << n;
        for (const auto unsynced :
             {ModelDisk::Unsynced::NoneSurvive, ModelDisk::Unsynced::AllSurvive}) {
            const auto found = disk.survivor(best, unsynced);
            if (found == kNew) {
                ++out.newFound;
            } else if (found == old) {
                ++out.oldKept;
            } else if (out.loss.empty()) {
                out.loss = "cut after step " + std::to_string(n) + " (" +
                           (n > 0 ? whole.calls()[n - 1] : std::string("none")) + "), " +
                           (unsynced == ModelDisk::Unsynced::AllSurvive ? "all" : "none") +
                           " of the unsynced directory changes kept: \"best\" holds " +
                           (found ? std::to_string(found->size()) + " bytes of neither file"
                                  : std::string("nothing"));
            }
        }
    }
    // Nothing went past the model to the real directory.
    EXPECT_TRUE(std::filesystem::is_empty(directory));
    return out;
}

struct CutCase {
    const char* name;
    BestWriter write;
    bool oldFile;
    bool survives;
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class PowerCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(PowerCut, AfterAnyStepTheOldOrTheNewBestSurvivesWhole) {
    const CutCase& c = GetParam();
    const CutOutcome out =
        cutAfterEveryStep(c.write, c.oldFile ? std::optional<Bytes>(kOld) : std::nullopt);
    // Every byte is a step of its own.
    EXPECT_GT(out.steps, static_cast<int>(kNew.size()));
    if (c.survives) {
        EXPECT_EQ(out.loss, "");
        // Early cuts keep what was there and late ones find the new file: both are seen.
        EXPECT_GT(out.oldKept, 0);
        EXPECT_GT(out.newFound, 0);
    } else {
        EXPECT_NE(out.loss, "") << "the model disk let a commit through that loses \"best\"";
    }
    RecordProperty("first_loss", out.loss);
}

INSTANTIATE_TEST_SUITE_P(
    EveryCut, PowerCut,
    ::testing::Values(
        CutCase{"TheGameOverAnOldFile", writeThroughTheGame, true, true},
        CutCase{"TheGameWithNoFileBefore", writeThroughTheGame, false, true},
        CutCase{"RenameBeforeSyncIsCaughtOverAnOldFile", renameBeforeSync, true, false},
        CutCase{"RenameBeforeSyncIsCaughtWithNoFileBefore", renameBeforeSync, false, false}),
    [](const ::testing::TestParamInfo<CutCase>& param) { return std::string(param.param.name); });

TEST(BestOnDisk, AFailedCallKeepsTheOldFileAndLeavesNoTemporary) {
    const auto directory = test::freshDirectory();
    const auto best = directory / "best";
    // Creates, writes and closes "best" through the Dos: what close said.
    auto writeThroughTheDos = [&](ModelDisk& disk) {
        disk.place(best, kOld);
        Machine machine(MachineConfig{false, directory, 0});
        machine.dos.useDisk(disk);
        const int handle = machine.dos.create("best");
        EXPECT_EQ(machine.dos.write(handle, kNew.data(), kNew.size()), kNew.size());
        return machine.dos.close(handle);
    };
    ModelDisk whole;
    ASSERT_TRUE(writeThroughTheDos(whole));
    for (int step = 1; step <= whole.steps(); ++step) {
        const std::string& call = whole.calls()[step - 1];
        for (const int error : {EIO, EINTR}) {
            // A write that a signal cut short is the one call tried again.
            if (error == EINTR && call != "write") continue;
            SCOPED_TRACE("step " + std::to_string(step) + " (" + call + ") fails, errno " +
                         std::to_string(error));
            ModelDisk disk;
            disk.failAt(step, error);
            const bool closed = writeThroughTheDos(disk);
            // Once the rename is done the file is in place, synced directory or not.
            const bool inPlace = error == EINTR || call == "sync directory";
            EXPECT_EQ(closed, inPlace);
            EXPECT_EQ(disk.seen(best), inPlace ? kNew : kOld);
            EXPECT_TRUE(temporaries(disk).empty());
        }
    }
}

TEST(BestOnDisk, AGameWhoseBestCannotBeWrittenSaysSo) {
    // A disk that refuses the new file (full, or read-only), and one that takes it.
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "taken");
        const auto directory = test::freshDirectory();
        ModelDisk disk;
        disk.place(directory / "best", kOld);
        if (refused) disk.failAt(2, ENOSPC);  // the new file, after "best" is read again
        Machine machine(MachineConfig{false, directory, 0});
        machine.dos.useDisk(disk);
        std::vector<std::string> printed;
        machine.dos.output = [&](const std::string& line) { printed.push_back(line); };
        Game game(machine);
        game.bestTimesLoaded = true;
        game.counters.bestTimes = kNewTimes;
        writeBestTimes(game);
        // The player hears why.
        EXPECT_EQ(printed, refused ? std::vector<std::string>{bestNotKeptLine(
                                         "cannot be written: No space left on device")}
                                   : std::vector<std::string>{});
        EXPECT_EQ(disk.seen(directory / "best"), refused ? kOld : kNew);
    }
}

}  // namespace
}  // namespace zk
