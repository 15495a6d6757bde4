// The headless host: its key script, its key delivery and stops on emulated time, and
// the PNG and WAV files it writes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "hosts/headless/headless_run.h"
#include "kit/audio/wav_writer.h"
#include "kit/picture/png_io.h"
#include "machine/machine.h"
#include "test_support.h"
#include "whole_game_support.h"

namespace zk {
namespace {

using test::freshDirectory;
using test::readFile;
using test::writeFile;

// Codes marked with kExtendedKey are sent as an E0h byte followed by the low byte; the others are
// a single byte.
constexpr KeyCode kUp = kExtendedKey | 0x48, kLeft = kExtendedKey | 0x4B, kFire = 0x39,
                  kPause = 0x1C, kQuit = 0x01;

// ---- the key script -------------------------------------------------------------------

TEST(KeyScript, LinesBecomeHeldKeySets) {
    // The key vectors are compared in order, and the parser is expected to give them sorted by
    // code whatever the order in the script: "up+fire" comes back as fire, then up.
    struct Case {
        const char* line;
        int flip;
        // Milliseconds counted from the flip, where flip 0 stands for the start of the run.
        int64_t afterMs;
        std::vector<KeyCode> keys;
    };
    const Case cases[] = {
        {"120 up+fire", 120, 0, {kFire, kUp}},
        {"300+500 none", 300, 500, {}},
        {"0+9500 pause", 0, 9500, {kPause}},
        {"  7\tQUIT+Left  # comment after", 7, 0, {kQuit, kLeft}},
        {"8 fire+fire+up", 8, 0, {kFire, kUp}},  // a key held twice is held once
        {"9 key:1c+key:E048", 9, 0, {kPause, kUp}},
        {"10 key:48", 10, 0, {0x48}},  // the keypad twin of the grey arrow, without E0h
        {"11 up\r", 11, 0, {kUp}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        auto events = parseKeyScript(c.line, "keys.txt", &error);
        ASSERT_TRUE(events) << error;
        ASSERT_EQ(events->size(), 1u);
        EXPECT_EQ((*events)[0].flip, c.flip);
        EXPECT_EQ((*events)[0].afterMs, c.afterMs);
        EXPECT_EQ((*events)[0].keys, c.keys);
        EXPECT_EQ((*events)[0].line, 1);
    }
}

TEST(KeyScript, CommentsAndBlankLinesCountInLineNumbers) {
    // The error pointer may be null when the caller does not want the message.
    auto events = parseKeyScript("# start\n\n5 up\n   # wait\n5+10 none\n", "k", nullptr);
    ASSERT_TRUE(events);
    ASSERT_EQ(events->size(), 2u);
    EXPECT_EQ((*events)[0].line, 3);
    EXPECT_EQ((*events)[1].line, 5);
    // An empty script is valid and yields an empty list, which is different from the missing
    // result of a faulty one.
    EXPECT_TRUE(parseKeyScript("", "k", nullptr)->empty());
}

TEST(KeyScript, BadLinesAreNamedWithTheirNumber) {
    struct Case {
        const char* text;
        const char* message;  // the whole message starts with this
    };
    // Moments are ordered by flip first and milliseconds second, so 10+20 after 10+50 is refused
    // although the flip is the same. Equal or later moments are not among the faults listed.
    const Case cases[] = {
        {"1 up\n2 jump", "keys.txt:2: unknown key \"jump\""},
        {"up", "keys.txt:1: expected a flip number"},
        {"x up", "keys.txt:1: bad flip number \"x\""},
        {"-1 up", "keys.txt:1: bad flip number \"-1\""},
        {"5+ up", "keys.txt:1: bad milliseconds \"\""},
        {"5+1x up", "keys.txt:1: bad milliseconds \"1x\""},
        {"99999999999 up", "keys.txt:1: bad flip number"},
        {"5 up fire", "keys.txt:1: keys are joined by '+'"},
        {"5 up++fire", "keys.txt:1: empty key name"},
        {"5 up+", "keys.txt:1: empty key name"},
        {"5 none+up", "keys.txt:1: \"none\" cannot be held together"},
        {"5 up+none", "keys.txt:1: \"none\" cannot be held together"},
        {"5 key:80", "keys.txt:1: \"key:80\" is not a make code"},
        {"5 key:00", "keys.txt:1: \"key:00\" is not a make code"},
        {"5 key:1", "keys.txt:1: \"key:1\" is not a make code"},
        {"5 key:E1", "keys.txt:1: \"key:E1\" is not a make code"},
        {"10 up\n\n9 none", "keys.txt:3: this moment comes before the one on line 1"},
        {"10+50 up\n10+20 none", "keys.txt:2: this moment comes before the one on line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(parseKeyScript(c.text, "keys.txt", &error));
        // Searching backwards from position 0 can match only at the start, so this checks a prefix
        // and allows more text after it.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

TEST(KeyScript, ChangesSendBreaksThenMakesWithPrefixes) {
    // Going from nothing to fire and up sends makes only: 39h, then E0h 48h for the extended key.
    EXPECT_EQ(scanCodesForChange({}, {kFire, kUp}), (std::vector<uint8_t>{0x39, 0xE0, 0x48}));
    // Fire is held before and after, so it sends nothing. Up is released first, its break code
    // being 48h + 80h = C8h behind the same E0h prefix, and only then is left pressed.
    EXPECT_EQ(scanCodesForChange({kFire, kUp}, {kFire, kLeft}),
              (std::vector<uint8_t>{0xE0, 0xC8, 0xE0, 0x4B}));
    EXPECT_EQ(scanCodesForChange({kFire, kUp}, {}), (std::vector<uint8_t>{0xB9, 0xE0, 0xC8}));
    EXPECT_TRUE(scanCodesForChange({kQuit}, {kQuit}).empty());
}

// ---- the host on a machine -------------------------------------------------------------

// A machine whose keyboard interrupt just records what arrives at port 60h.
// Options as the native runner has them: screenshots written as PNG.
HeadlessOptions writingPng(HeadlessOptions options) {
    options.writeShot = writePngRgb;
    return options;
}

// Joins a runner, its machine and the headless run under test, and collects the bytes the keyboard
// interrupt receives. The script must be valid, as the parsed result is dereferenced without a
// check. The handler keeps a pointer to the rig, so a rig has to stay where it was built.
struct HostRig {
    explicit HostRig(const std::string& script, HeadlessOptions options = {})
        : runner(MachineConfig{false, std::filesystem::temp_directory_path(), 0}),
          machine(runner.machine()),
          taps(writingPng(std::move(options)), *parseKeyScript(script, "keys", nullptr)) {
        taps.addTo(runner);
        machine.attachHost(&runner);
        // Vector 9 is the keyboard interrupt. The handler must read the byte and then signal the
        // end of the interrupt, or the interrupt controller would hold back the bytes that follow,
        // such as the 48h after an E0h.
        machine.setVector(0x09, {machine.newHandlerAddress(), [this] {
                                     codes.push_back(machine.readKeyboardData());
                                     machine.endOfInterrupt(0x20);
                                 }});
    }
    // Hands over the bytes so far and leaves the record empty, so each expectation sees only what
    // arrived since the previous one.
    std::vector<uint8_t> take() { return std::exchange(codes, {}); }

    // Members are built in this order: machine refers to the one inside runner, so runner has to
    // come first.
    Runner runner;
    Machine& machine;
    HeadlessRun taps;
    std::vector<uint8_t> codes;
};

// A run of any length holds a few flip times, not one for every flip, and a change
// named after a flip long past is still met at its moment.
TEST(HeadlessHost, ALongRunHoldsAFewFlipTimes) {
    // The first change waits for the very last flip of the loop; the second names a flip that does
    // not come and stays pending throughout.
    HostRig rig("200000+20 fire\n100000000 none\n");
    Machine& m = rig.machine;
    for (int flip = 1; flip <= 200000; ++flip) {
        // The small delay gives every flip its own time and keeps the run far from the limit on
        // time without flips.
        m.delayMs(1);
        rig.runner.onFlip(m, 0);
        // Keeping a time for each flip would fail here at the third one, long before memory use
        // could show it.
        ASSERT_LE(rig.taps.keys().keptFlipTimes(), 2u) << "at flip " << flip;
    }
    EXPECT_TRUE(rig.take().empty());
    // The loop ended on flip 200000 with no time passed since, so 21 ms carries the run just past
    // the 20 ms asked for.
    m.delayMs(21);
    EXPECT_EQ(rig.take(), (std::vector<uint8_t>{0x39}));
}

TEST(HeadlessHost, KeysArriveAtTheirMomentAfterTheirFlip) {
    // Three changes: one tied to the start, one at flip 2 itself and one 50 ms after that flip.
    HostRig rig("0+10 fire\n2 up+fire\n2+50 none\n");
    Machine& m = rig.machine;
    // The pause is split around the 10 ms mark: nothing at 8 ms, the key by 12 ms.
    m.delayMs(8);
    EXPECT_TRUE(rig.take().empty());
    m.delayMs(4);  // past 10 ms after the start
    EXPECT_EQ(rig.take(), (std::vector<uint8_t>{0x39}));

    rig.runner.onFlip(m, 0);
    m.delayMs(100);
    EXPECT_TRUE(rig.take().empty()) << "flip 2 has not come yet";
    rig.runner.onFlip(m, 8000);
    m.delayMs(3);
    // Fire is already held, so only the make code of up is sent.
    EXPECT_EQ(rig.take(), (std::vector<uint8_t>{0xE0, 0x48}));
    // With the 3 ms before, this is 48 ms after flip 2, still short of 50; the next 5 ms reach 53
    // and release both keys.
    m.delayMs(45);
    EXPECT_TRUE(rig.take().empty());
    m.delayMs(5);
    EXPECT_EQ(rig.take(), (std::vector<uint8_t>{0xB9, 0xE0, 0xC8}));
}

TEST(HeadlessHost, StopsWhenTimeRunsOnWithoutFlipsOrPendingKeys) {
    {
        HostRig rig("");
        // Stays just under the limit of 60 seconds. The flip restarts the count, so the second 59
        // seconds pass too, although 118 have gone by in all.
        rig.machine.delayMs(59'000);
        rig.runner.onFlip(rig.machine, 0);
        rig.machine.delayMs(59'000);  // the clock counts from the last flip
        try {
            // Reaches 61 seconds after the flip, so the delay has to throw; returning normally
            // leads to the failure below it.
            rig.machine.delayMs(2'000);
            FAIL() << "no stop";
        } catch (const RunStop& stop) {
            EXPECT_EQ(stop.exitCode, 3);
            EXPECT_NE(stop.message.find("no page flip for 60 s"), std::string::npos);
        }
    }
    {
        // A change still to come keeps the run going, and a change just sent gets its
        // minute to be acted on; one tied to a flip still to come keeps nothing going.
        HostRig rig("0+70000 quit\n5 none\n");
        // Already 69 seconds without a flip, but the key due at 70 seconds holds the stop off.
        EXPECT_NO_THROW(rig.machine.delayMs(69'000));
        EXPECT_NO_THROW(rig.machine.delayMs(2'000));
        EXPECT_EQ(rig.take(), (std::vector<uint8_t>{0x01}));
        // Now at 129 seconds, 59 after the key was sent. The next delay reaches 131, which is 61
        // after it, and the pending change at flip 5 does not prevent the stop.
        EXPECT_NO_THROW(rig.machine.delayMs(58'000));
        EXPECT_THROW(rig.machine.delayMs(2'000), RunStop);
    }
}

TEST(HeadlessHost, FlipLimitStopsAfterTheScreenshotOfItsFlip) {
    auto dir = freshDirectory();
    {
        HeadlessOptions options;
        options.maxFlips = 2;
        HostRig rig("", options);
        EXPECT_NO_THROW(rig.runner.onFlip(rig.machine, 0));
        try {
            // Reaching the flip limit throws from the second flip itself, as no screenshot is
            // waiting. Exit code 0 and an empty message mark it as a normal end, unlike the code 3
            // of a run that got stuck.
            rig.runner.onFlip(rig.machine, 0);
            FAIL() << "no stop";
        } catch (const RunStop& stop) {
            EXPECT_EQ(stop.exitCode, 0);
            EXPECT_TRUE(stop.message.empty());
        }
    }
    {
        HeadlessOptions options;
        options.maxFlips = 1;
        // Each entry is a flip number and a file. They are listed out of order on purpose of
        // coverage: the one for flip 0 is due before any flip has happened.
        options.shots = {{1, (dir / "one.png").string()}, {0, (dir / "zero.png").string()}};
        HostRig rig("", options);
        // Mode 0Dh is the planar 320 by 200 mode with 16 colours, which is where the size checked
        // below comes from.
        rig.machine.biosSetMode(0x0D);
        rig.machine.delayMs(20);
        EXPECT_TRUE(std::filesystem::exists(dir / "zero.png"));
        // The limit is 1, yet this flip does not throw, because its screenshot is still to be
        // taken. The stop comes during the delay that follows, once the file has been written.
        EXPECT_NO_THROW(rig.runner.onFlip(rig.machine, 0));
        EXPECT_THROW(rig.machine.delayMs(20), RunStop);
        auto image = readPngRgb((dir / "one.png").string());
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, 320);
        EXPECT_EQ(image->height, 200);
    }
}

// ---- PNG --------------------------------------------------------------------------------

IndexedImage patternImage(int width, int height, size_t colours) {
    // Builds an image whose errors are easy to spot. The multiplier is odd, so the palette entries
    // all differ within 24 bits, and a wrong index shows up as a wrong colour.
    IndexedImage image;
    image.width = width;
    image.height = height;
    for (size_t i = 0; i < colours; ++i) {
        image.palette.push_back(static_cast<uint32_t>((i * 0x3B1F7u + 0x102030u) & 0xFFFFFFu));
    }
    for (int i = 0; i < width * height; ++i) {
        // Adding the row number shifts the pattern from row to row, so rows read in the wrong
        // place are noticed. The remainder keeps each pixel within the palette; one colour gives
        // all zeros.
        image.pixels.push_back(static_cast<uint8_t>((i * 7 + i / width) % colours));
    }
    return image;
}

TEST(Png, IndexedImagesComeBackExactlyAtEveryDepth) {
    auto dir = freshDirectory();
    // Odd widths leave part of the last byte of each packed row unused.
    for (size_t colours : {1u, 2u, 3u, 4u, 16u, 17u, 256u}) {
        SCOPED_TRACE(colours);
        // PNG palettes use 1, 2, 4 or 8 bits a pixel. The counts lie on both sides of the steps: 2
        // colours fit in 1 bit, 3 need 2 bits, 16 fit in 4 bits and 17 need 8.
        IndexedImage image = patternImage(13, 5, colours);
        std::string path = (dir / "image.png").string();
        std::string error;
        ASSERT_TRUE(writePngIndexed(path, image, &error)) << error;
        // No temporary file may be left beside the picture after a successful write.
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
        auto back = readPngIndexed(path, &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->width, 13);
        EXPECT_EQ(back->height, 5);
        EXPECT_EQ(back->pixels, image.pixels);
        EXPECT_EQ(back->palette, image.palette);

        // The RGB reader has to take palette files too and give each pixel its palette colour.
        auto rgb = readPngRgb(path, &error);
        ASSERT_TRUE(rgb) << error;
        ASSERT_EQ(rgb->pixels.size(), image.pixels.size());
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            ASSERT_EQ(rgb->pixels[i], image.palette[image.pixels[i]]) << i;
        }
    }
}

TEST(Png, RgbImagesComeBackExactly) {
    auto path = (freshDirectory() / "rgb.png").string();
    RgbImage image{3, 2, {0x000000, 0xFFFFFF, 0x123456, 0xFF0000, 0x00FF00, 0x0000FF}};
    ASSERT_TRUE(writePngRgb(path, image));
    auto back = readPngRgb(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->pixels, image.pixels);
}

TEST(Png, FaultsAreNamedWithTheFile) {
    auto dir = freshDirectory();
    const std::string indexed = (dir / "indexed.png").string();
    const std::string rgb = (dir / "rgb.png").string();
    ASSERT_TRUE(writePngIndexed(indexed, patternImage(40, 30, 16)));
    ASSERT_TRUE(writePngRgb(rgb, RgbImage{2, 1, {1, 2}}));
    const std::vector<uint8_t> good = readFile(indexed);

    auto truncated = good;
    // The closing chunk of a PNG is 12 bytes long, so cutting 20 also cuts into the chunk before
    // it.
    truncated.resize(good.size() - 20);
    writeFile(dir / "truncated.png", truncated);
    auto badCrc = good;
    // The signature takes 8 bytes, the chunk's length and type 8 more and the header data 13,
    // which puts the stored checksum at bytes 29 to 32. Changing byte 30 spoils the checksum and
    // leaves the size and depth readable.
    badCrc[30] ^= 0x01;  // inside the header chunk
    writeFile(dir / "crc.png", badCrc);
    writeFile(dir / "text.png", {'h', 'e', 'l', 'l', 'o'});
    // Nothing writes to this pipe, so a reader that simply opened it would block and the test
    // would hang.
    ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0644), 0);

    struct Case {
        std::string path;
        bool indexedReader;
        const char* fault;
    };
    const Case cases[] = {
        {(dir / "truncated.png").string(), true, "unexpected end of file"},
        {(dir / "truncated.png").string(), false, "unexpected end of file"},
        {(dir / "crc.png").string(), true, "CRC"},
        {(dir / "text.png").string(), false, "not a PNG file"},
        {(dir / "missing.png").string(), true, "file not found"},
        // Read by the one reader: a FIFO is named, never waited on.
        {(dir / "fifo.png").string(), false, "is a pipe (FIFO), not a file"},
        {rgb, true, "not a palette image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        // The two readers return different types, so each result is reduced to whether there was
        // one.
        bool read = c.indexedReader ? readPngIndexed(c.path, &error).has_value()
                                    : readPngRgb(c.path, &error).has_value();
        EXPECT_FALSE(read);
        EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }

    std::string error;
    IndexedImage outOfPalette = patternImage(4, 4, 4);
    // Colour 4 is one past the last entry, 3. Index 5 in a picture 4 wide is column 1, row 1, the
    // position the message has to give.
    outOfPalette.pixels[5] = 4;
    EXPECT_FALSE(writePngIndexed((dir / "out.png").string(), outOfPalette, &error));
    EXPECT_NE(error.find("pixel 1,1 uses colour 4"), std::string::npos) << error;
    // Three pixels for a size of 4 by 4 must be refused.
    EXPECT_FALSE(writePngRgb((dir / "short.png").string(), RgbImage{4, 4, {1, 2, 3}}, &error));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.png"));
    EXPECT_FALSE(
        writePngRgb((dir / "no" / "such" / "dir.png").string(), RgbImage{1, 1, {0}}, &error));
    EXPECT_NE(error.find("dir.png: cannot be written"), std::string::npos) << error;
}

// ---- WAV --------------------------------------------------------------------------------

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is cast before its shift because a byte is promoted to a signed int, where a
    // value of 80h or more would reach the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

TEST(Wav, HeaderDescribesMono16BitPcm) {
    auto dir = freshDirectory();
    const std::string path = (dir / "sound.wav").string();
    // The samples cover zero, both signs and both ends of the 16-bit range.
    ASSERT_TRUE(writeWav(path, 44100, {0, 1, -1, 32767, -32768}));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    const auto b = readFile(path);
    // The header takes 44 bytes and five samples of two bytes take 10.
    ASSERT_EQ(b.size(), 44u + 10u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The RIFF size leaves out the 8 bytes of its own tag and length: 54 - 8 = 46.
    EXPECT_EQ(le32(b, 4), 36u + 10u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(b, 16), 16u);     // format chunk size
    EXPECT_EQ(le16(b, 20), 1);       // PCM
    EXPECT_EQ(le16(b, 22), 1);       // mono
    EXPECT_EQ(le32(b, 24), 44100u);  // sample rate
    // Bytes per second: 44100 samples of 2 bytes.
    EXPECT_EQ(le32(b, 28), 88200u);  // byte rate
    EXPECT_EQ(le16(b, 32), 2);       // block align
    EXPECT_EQ(le16(b, 34), 16);      // bits per sample
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(le32(b, 40), 10u);
    // Samples are stored low byte first in two's complement, so -1 is FFh FFh and -32768 is 00h
    // 80h.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 44, b.end()),
              (std::vector<uint8_t>{0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80}));

    std::string error;
    EXPECT_FALSE(writeWav((dir / "no" / "sound.wav").string(), 44100, {}, &error));
    EXPECT_NE(error.find("sound.wav: cannot be written"), std::string::npos) << error;
}

// ---- the runner -------------------------------------------------------------------------

int runHeadless(const std::string& arguments) {
    // Output is thrown away, so a test learns about the run only from the exit code and the files
    // left behind.
    const std::string command =
        std::string(ZANDORK_HEADLESS) + " " + arguments + " > /dev/null 2>&1";
    int status = std::system(command.c_str());
    // The status has to be unpacked to get the exit code; -1 stands for a process that did not
    // exit normally, which no expected code equals.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HeadlessRunner, WritesOneTraceLinePerFlipAndStopsAtTheLimit) {
    test::GameDirectory game({1, 1, 0}, {{1, "win"}});
    const auto& dir = game.path();
    const auto trace = dir / "trace.jsonl";
    const auto wav = dir / "sound.wav";
    // A key starts the game, whose banner flips at once.
    writeFile(dir / "keys.txt", {'0', '+', '1', '5', '0', '0', ' ', 'f', 'i', 'r', 'e', '\n'});
    // Five flips end the run with exit code 0. It must succeed before the trace is read, since the
    // loop below relies on a finished file.
    ASSERT_EQ(runHeadless("--data " + dir.string() + " --input " + (dir / "keys.txt").string() +
                          " --flips 5 --trace " + trace.string() + " --wav " + wav.string()),
              0);
    std::ifstream in(trace);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // Lines are numbered from 1 without gaps, and each starts with the flip and its time, in
        // that order.
        EXPECT_EQ(line.rfind("{\"flip\":" + std::to_string(n) + ",\"ms\":", 0), 0u) << line;
        EXPECT_EQ(line.back(), '}');
    }
    EXPECT_EQ(n, 5);
    // A file of 44 bytes would be a bare header, so anything larger contains sound.
    EXPECT_GT(std::filesystem::file_size(wav), 44u);

    // Exit code 2 stands for a command line or key script that cannot be used: an unknown option,
    // a missing value, a limit of 0, a screenshot without a file name, or a bad key name.
    EXPECT_EQ(runHeadless("--no-such-option"), 2);
    EXPECT_EQ(runHeadless("--flips"), 2);
    EXPECT_EQ(runHeadless("--flips 0"), 2);
    EXPECT_EQ(runHeadless("--shot 5"), 2);
    writeFile(dir / "bad.txt", {'1', ' ', 'j', 'u', 'm', 'p', '\n'});
    EXPECT_EQ(runHeadless("--input " + (dir / "bad.txt").string()), 2);
}

}  // namespace
}  // namespace zk
