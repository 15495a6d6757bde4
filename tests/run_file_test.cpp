// The run format: what is written reads back the same, as a file and as a link; a cut,
// newer, absurd or junk run is refused with a message naming it and the fault; and the
// byte a run keeps for a frame does for the gun what the frame did.

#include "kit/runs/run_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/input_sound/keyboard.h"
#include "kit/runs/run_capture.h"

namespace zk {
namespace {

// Builds the run that the file and link tests share. The byte offsets further down hold just for
// this content: its two cooling cells take bytes 54 to 59, three bytes each, so adding or removing
// one moves the frame count away from byte 60 and the refusal cases would then damage the wrong
// field.
zk::Run sampleRun() {
    zk::Run run;
    run.mission = 7;
    run.timePoints = 412;
    // The first and last values need more than 32 bits, so a coding that dropped the upper half
    // would fail the round trip.
    run.data = {0x0123456789abcdefULL, 42, 0xffffffffffffffffULL};
    run.start.seed = 0xdeadbeef;
    run.start.credits = 3;
    run.start.lastControl = 0x14;
    run.start.reloadTimer = 6;
    run.start.spawnTick = 200;
    run.start.superGunTimer = 65000;
    // Slot 0 stays at its default while slot 1 is filled, so a shot read back into the wrong slot
    // breaks the equality. The -9 values do the same for a lost sign.
    run.start.shots[1] = RunShot{true, 150, 40, -9, -9, 11, 7};
    run.start.cooldown[1] = 10;
    // Cell 320 doesn't fit in one byte, so both bytes of a cell's number get used.
    run.start.cooldown[320] = 3;
    // Runs of every length the coding treats apart: 1, 7, 8, and long ones.
    for (int n : {1, 7, 8, 9, 200, 70000})
        run.controls.insert(run.controls.end(), static_cast<size_t>(n),
                            static_cast<uint8_t>(n % 32));
    // One differing frame after 70000 equal ones ends the run on a stretch of length 1. The total
    // is 1 + 7 + 8 + 9 + 200 + 70000 + 1 = 70226 frames.
    run.controls.push_back(0x1F);
    return run;
}

TEST(RunFile, ReadsBackWhatItWritesAsAFileAndAsALink) {
    const zk::Run run = sampleRun();
    const auto bytes = encodeRun(run);
    const auto parsed = parseRun(bytes, "a.run");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, run);
    // The link may hold only the URL-safe base64 characters, without the "=" padding, so it needs
    // no escaping inside an address.
    const std::string link = runLink(run);
    EXPECT_EQ(
        link.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
        std::string::npos);
    const auto fromLink = parseRunLink(link);
    ASSERT_TRUE(fromLink);
    EXPECT_EQ(*fromLink, run);
}

// One way to damage a good run: the change edits the encoded bytes in place, and the fault is a
// piece of the message expected back, not the whole of it. The name becomes part of the test's
// name, so it must be unique and made of letters, digits or underscores.
struct Hostile {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> change;
    const char* fault;
};

// Offsets in the bytes of sampleRun.
constexpr size_t kVersion = 4, kMission = 5, kReload = 38, kShotSprite = 49, kCoolingCount = 52,
                 kFirstCoolingCell = 54, kFrames = 60;

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    // Lowest byte first: 100 is stored as 100, 0, 0, 0. The four bytes from "at" must already
    // exist, as nothing here grows the vector.
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> 8 * k);
}

class RunFileRefuses : public ::testing::TestWithParam<Hostile> {};

TEST_P(RunFileRefuses, NamingTheFileAndTheFault) {
    std::vector<uint8_t> bytes = encodeRun(sampleRun());
    GetParam().change(bytes);
    std::string error;
    EXPECT_FALSE(parseRun(bytes, "friend.run", &error));
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the file's name.
    EXPECT_EQ(error.rfind("friend.run: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().fault), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunFileRefuses,
    ::testing::Values(
        Hostile{"Empty", [](auto& b) { b.clear(); }, "is empty"},
        Hostile{"Junk",
                [](auto& b) {
                    // The fifth byte sits where the version would be, yet the expected fault is
                    // "is not a run": the opening four bytes must be judged before the version.
                    b = {'h', 'e', 'l', 'l', 'o'};
                },
                "is not a run"},
        Hostile{"Newer", [](auto& b) { b[kVersion] = 2; },
                "version 2, made by a newer game; this one reads runs up to version 1"},
        Hostile{"VersionZero", [](auto& b) { b[kVersion] = 0; }, "version 0"},
        Hostile{"CutInHeader", [](auto& b) { b.erase(b.begin() + 20, b.end()); },
                "cut short: it ends inside its header"},
        Hostile{"CutInCooling",
                [](auto& b) { b.erase(b.begin() + kFirstCoolingCell + 2, b.end()); },
                "inside its cooling cells"},
        Hostile{"CutInFrames", [](auto& b) { b.erase(b.end() - 3, b.end()); },
                "cut short: it ends after frame"},
        Hostile{"NoMission", [](auto& b) { b[kMission] = 0; },
                "mission 0; the missions are 1 to 10"},
        Hostile{"MissionEleven", [](auto& b) { b[kMission] = 11; }, "mission 11"},
        Hostile{"NoFrames", [](auto& b) { put32(b, kFrames, 0); }, "holds no frames"},
        Hostile{"AbsurdFrames", [](auto& b) { put32(b, kFrames, 0xFFFFFFFF); },
                "claims 4294967295 frames, more than the 4194304"},
        Hostile{"FewerFramesThanHeld", [](auto& b) { put32(b, kFrames, 100); },
                "more frames than the 100 it claims"},
        Hostile{"Trailing", [](auto& b) { b.push_back(0); }, "1 bytes after its last frame"},
        Hostile{"LongReload", [](auto& b) { b[kReload] = 11; }, "reloads for 11 frames"},
        Hostile{"ShotSprite", [](auto& b) { b[kShotSprite] = 250; }, "sprite 250, not a shot's"},
        Hostile{"CoolingCount", [](auto& b) { b[kCoolingCount + 1] = 9; }, "cells cooling down"},
        Hostile{"CoolingCell",
                [](auto& b) {
                    // Low byte first, 0x41 + 1 * 256 = 321, one past the cell 320 that the sample
                    // run uses and that is accepted.
                    b[kFirstCoolingCell] = 0x41;
                    b[kFirstCoolingCell + 1] = 1;
                },
                "cooling cell 321"}),
    [](const auto& param) { return std::string(param.param.name); });

// A link can fail as text or, once decoded, as a run. Nine characters are two groups of four and
// one left over, whose six bits can't fill a byte; forty decode to 30 bytes, which end too early.
// Characters are counted from 1, so index 10 is reported as character 11, and a control character
// is shown escaped.
TEST(RunLink, RefusesWhatNoLinkHolds) {
    const std::string good = runLink(sampleRun());
    struct Case {
        std::string text;
        const char* fault;
    };
    for (const Case& c : std::vector<Case>{
             {"", "is empty"},
             {good.substr(0, 9), "cut short: it ends one character into a byte"},
             {good.substr(0, 40), "cut short"},
             {good.substr(0, 10) + "%" + good.substr(11), "character 11 (\"%\") is not one"},
             {good.substr(0, 10) + "\x1b" + good.substr(11), "character 11 (\"\\x1b\")"},
             {"QUFBQQ", "is not a run"},
             {std::string(12u << 20, 'A'), "characters long, more than any run's"}}) {
        // Fresh for each case, so a message left by an earlier one can't satisfy the checks.
        std::string error;
        EXPECT_FALSE(parseRunLink(c.text, &error)) << c.fault;
        EXPECT_EQ(error.rfind("the link: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
}

// The control is read once early in the frame and again when the gun is tried. In these cases the
// fire bit kept is the later one if the gun fired or had reloaded, and the first one if it was
// still reloading; the direction is kept and pause is dropped.
TEST(RunControl, KeepsTheFireBitTheGunActedOn) {
    // These must be compile-time constants: kRight | kFire is an int, and braces accept an int for
    // a uint8_t field only when it is a constant that fits.
    constexpr uint8_t kFire = kControlFire, kRight = kControlRight;
    struct Case {
        uint8_t first, now;
        bool fired, reloaded;
        uint8_t kept;
        const char* why;
    };
    for (const Case& c : std::vector<Case>{
             {kRight, kRight, false, true, kRight, "as read"},
             {kRight | kFire | kControlPause, kRight | kFire, true, false, kRight | kFire,
              "pause left out"},
             {kRight, kRight | kFire, true, false, kRight | kFire,
              "pressed while the ship was drawn"},
             {kRight | kFire, kRight, false, true, kRight, "let go before the gun was tried"},
             {kRight | kFire, kRight | kFire, false, true, kRight | kFire,
              "three shots in the air"},
             {kRight | kFire, kRight, false, false, kRight | kFire, "still reloading"},
         }) {
        EXPECT_EQ(runControl(c.first, c.now, c.fired, c.reloaded), c.kept) << c.why;
    }
}

}  // namespace
}  // namespace zk
