// Messages that echo what came from outside (file names, key and directive names,
// settings, the environment, the runner's options) show it as text: control bytes
// escaped, so a shared recording cannot reach the player's terminal, and a long value
// cut with a mark, so a huge one costs a line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "files/file_write.h"
#include "hosts/headless/headless_options.h"
#include "kit/audio/wav_writer.h"
#include "kit/input/key_script.h"
#include "kit/run/text.h"
#include "kit/settings/settings.h"
#include "kit/taps/mission_recording.h"
#include "test_support.h"
#include "whole_game_support.h"

namespace zk {
namespace {

using text::printable;

// An escape sequence that sets the clipboard in terminals that allow it.
const std::string kOsc52 = "\x1b]52;c;aGVsbG8=\x07";
// 10 times 1,048,576 is 10,485,760 bytes. The table below counts on that exact size: with 80 bytes
// shown, 10,485,680 are left out.
const std::string kTenMegabytes(10u << 20, 'x');

// Nothing but printable ASCII, and line ends where `lines` allows them.
bool onlyPrintable(const std::string& s, bool lines = false) {
    for (char c : s) {
        const auto byte = static_cast<unsigned char>(c);
        // Accepts 20h to 7Eh. Delete and every byte from 80h up are refused, UTF-8 text included,
        // and a tab is refused even where line ends are allowed.
        if ((byte < 0x20 && !(lines && c == '\n')) || byte >= 0x7F) return false;
    }
    return true;
}

TEST(Printable, EscapesControlBytesAndCutsLongValuesWithACount) {
    struct Case {
        const char* name;
        std::string in;
        // Counts bytes of the input, not of the result: an escaped byte takes four characters, and
        // the mark comes on top. When the input is longer, the start gets the larger half. A limit
        // of 5 on "abcdefg" keeps 3 bytes in front and 2 behind, and 7 - 5 = 2 are left out.
        size_t limit;
        std::string out;
    };
    const Case cases[] = {
        {"plain text", "fps = 35", 80, "fps = 35"},
        {"an OSC 52 sequence", kOsc52, 80, "\\x1b]52;c;aGVsbG8=\\x07"},
        {"cursor and colour", "\x1b[2J\r\b\t\n", 80, "\\x1b[2J\\x0d\\x08\\x09\\x0a"},
        {"delete and bytes beyond ASCII", "\x7f\x9b\xc3\xa9", 80, "\\x7f\\x9b\\xc3\\xa9"},
        {"exactly the limit", "abcdef", 6, "abcdef"},
        {"one past the limit", "abcdefg", 6, "abc...(1 byte left out)...efg"},
        {"an odd limit keeps more of the start", "abcdefg", 5, "abc...(2 bytes left out)...fg"},
        {"cut before escaping", "\x01\x02\x03\x04\x05", 2, "\\x01...(3 bytes left out)...\\x05"},
        {"ten megabytes", kTenMegabytes, 80,
         std::string(40, 'x') + "...(10485680 bytes left out)..." + std::string(40, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printable(c.in, c.limit), c.out);
    }
    // The default limit is 80: a value of that length passes whole, and one byte more brings the
    // cut.
    EXPECT_EQ(printable(std::string(80, 'y')), std::string(80, 'y'));
    EXPECT_EQ(printable(std::string(81, 'y')),
              std::string(40, 'y') + "...(1 byte left out)..." + std::string(40, 'y'));
}

// Every reader that names a bad value in its message, fed a hostile one in each place
// it echoes: the message holds no control byte, and a huge value is cut, not dropped.
TEST(Printable, EveryMessageShowsOutsideValuesAsText) {
    using Echo = std::function<std::string(const std::string&)>;
    auto script = [](std::string text, std::string name = "keys.txt") {
        std::string error;
        EXPECT_FALSE(parseKeyScript(text, name, &error));
        return error;
    };
    auto header = [](std::string text) {
        std::string error;
        HeadlessOptions options;
        EXPECT_FALSE(applyScriptHeader(text, "keys.txt", false, false, options, &error));
        return error;
    };
    auto commandLine = [](std::vector<std::string> args) {
        std::string error;
        HeadlessOptions options;
        EXPECT_FALSE(parseHeadlessCommandLine(args, options, &error));
        return error;
    };
    auto settings = [](std::string text, std::string name = "settings.ini") {
        Settings s;
        // Bad settings do not make the parse fail as a bad script does; they come back as
        // warnings. These are joined, so the checks below, the one on length too, cover all of
        // them together, and no warning at all shows as an empty message.
        std::vector<std::string> warnings;
        parseSettings(text, name, s, warnings);
        std::string all;
        for (const std::string& w : warnings) all += w;
        return all;
    };
    const auto dir = test::freshDirectory();
    struct Case {
        const char* where;
        Echo echo;
    };
    // In some rows the value itself is the fault. In others, such as a script's name or a settings
    // file's name, the text is what is wrong, and the value is the file name the message has to
    // give.
    const Case cases[] = {
        {"a key name", [&](auto& v) { return script("5 up+" + v); }},
        {"a make code", [&](auto& v) { return script("5 key:" + v); }},
        {"a flip number", [&](auto& v) { return script(v + " up"); }},
        {"milliseconds", [&](auto& v) { return script("5+" + v + " up"); }},
        {"how a game ended", [&](auto& v) { return script("#! end 5 " + v); }},
        {"a header line below the keys", [&](auto& v) { return script("5 up\n#! " + v); }},
        {"a header line given twice", [&](auto& v) { return script("#! " + v + "\n#! " + v); }},
        {"a script's name", [&](auto& v) { return script("up", v); }},
        {"a directive's name", [&](auto& v) { return header("#! " + v + " 3\n"); }},
        {"a pace", [&](auto& v) { return header("#! fps " + v); }},
        {"an adapter", [&](auto& v) { return header("#! adapter " + v); }},
        {"game arguments", [&](auto& v) { return header("#! args " + v); }},
        {"a sound setting", [&](auto& v) { return header("#! sound " + v); }},
        {"an option", [&](auto& v) { return commandLine({"--" + v}); }},
        {"an option's value",
         [&](auto& v) {
             return commandLine({"--fps", v});
         }},
        {"a count",
         [&](auto& v) {
             return commandLine({"--flips", v});
         }},
        {"a mission",
         [&](auto& v) {
             return commandLine({"--mission", v});
         }},
        {"a trace's detail",
         [&](auto& v) {
             return commandLine({"--trace-detail", v});
         }},
        {"a screenshot",
         [&](auto& v) {
             return commandLine({"--shot", v});
         }},
        {"a key script that is not there",
         [&](auto& v) {
             // No such file is in the directory, and ten megabytes are more than the system takes
             // as a path, so the open fails for each hostile value.
             return commandLine({"--input", (dir / v).string()});
         }},
        {"a setting's name", [&](auto& v) { return settings("[game]\n" + v + " = 1\n"); }},
        {"a section", [&](auto& v) { return settings("[" + v + "]\n"); }},
        {"a name outside a section", [&](auto& v) { return settings(v + " = 1\n"); }},
        {"a setting's value", [&](auto& v) { return settings("[game]\nfps = " + v + "\n"); }},
        {"a binding's name", [&](auto& v) { return settings("[keys]\n" + v + " = a\n"); }},
        {"a bound key", [&](auto& v) { return settings("[keys]\nfire = " + v + "\n"); }},
        {"a bound gamepad input",
         [&](auto& v) { return settings("[gamepad]\nfire = " + v + "\n"); }},
        {"a settings file's name", [&](auto& v) { return settings("fps\n", v); }},
        {"an environment variable",
         [&](auto& v) {
             Settings s;
             std::vector<std::string> warnings;
             applyEnvironment(
                 [&](const char* name) -> const char* {
                     // Answers like getenv: the value for the one variable under test, null for
                     // those that are not set.
                     return std::string(name) == "ZANDORK_SCALE" ? v.c_str() : nullptr;
                 },
                 s, warnings);
             // Without a warning the empty string goes back, which the loop below reports as a
             // failure; taking the first element of an empty list would be undefined.
             return warnings.empty() ? std::string() : warnings[0];
         }},
        {"a mission recording's name",
         [&](auto& v) {
             std::string error;
             // An empty recording is refused whatever it is called, so the message has to come up
             // with the name.
             EXPECT_FALSE(parseMissionRecording({}, v, &error));
             return error;
         }},
        {"a WAV's name",
         [&](auto& v) {
             std::string error;
             // The folder "missing" is not created, so the write fails for each name. Directly in
             // dir, a name with control bytes could be a valid one on Linux, and the file would
             // simply be written.
             EXPECT_FALSE(writeWav((dir / "missing" / v).string(), 44100, {0}, &error));
             return error;
         }},
    };
    struct Hostile {
        const char* name;
        std::string value;
    };
    const Hostile hostiles[] = {
        {"OSC 52", kOsc52},
        {"cursor and colour", "\x1b[2J\x1b[31m\rred\b\x9b"},
        {"ten megabytes", kTenMegabytes},
    };
    for (const Case& c : cases) {
        for (const Hostile& h : hostiles) {
            SCOPED_TRACE(std::string(c.where) + ", " + h.name);
            const std::string message = c.echo(h.value);
            // An empty message would pass the next two checks without showing anything, so it is
            // ruled out first.
            ASSERT_FALSE(message.empty());
            // The failure text goes through printable as well, or a failing test would itself send
            // the escape sequence to the terminal.
            EXPECT_TRUE(onlyPrintable(message)) << printable(message, 400);
            EXPECT_LT(message.size(), 2 * text::kShownNameBytes) << printable(message, 400);
            // Being short is not enough for the huge value: the mark must be there, so a reader
            // that silently dropped the value fails.
            if (h.value == kTenMegabytes) {
                EXPECT_NE(message.find(" bytes left out)..."), std::string::npos)
                    << printable(message, 400);
            }
        }
    }
}

// What a linked "best" or settings file leads to is named by the file layer: a link
// planted in a shared directory cannot reach the terminal through it either.
TEST(Printable, ALinksTargetIsShownAsText) {
    const auto dir = test::freshDirectory();
    // Common Linux file systems allow 255 bytes for one name, but a link may hold a longer target.
    // So the link can be made, while looking up what it leads to fails.
    const std::string longName(3000, 'z');  // the system takes no longer link
    struct Case {
        const char* name;
        std::filesystem::path target;
        // Only the end of the message is given, since the path in front of it changes with the
        // fresh directory.
        const char* shown;
    };
    const Case cases[] = {
        {"nowhere", dir / kOsc52, "\\x1b]52;c;aGVsbG8=\\x07, which is not there"},
        {"a directory", dir / (kOsc52 + "dir"), "\\x07dir, which is a directory, not a file"},
        {"a long name", dir / longName, " bytes left out)...zzz"},
    };
    std::filesystem::create_directory(dir / (kOsc52 + "dir"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto link = dir / "best";
        // Takes away the link of the case before, not what it leads to. create_symlink fails if
        // the name is already there, even when that link leads nowhere.
        std::filesystem::remove(link);
        std::filesystem::create_symlink(c.target, link);
        std::string fault;
        EXPECT_FALSE(rewriteTarget(link, &fault));
        EXPECT_TRUE(onlyPrintable(fault)) << printable(fault, 400);
        EXPECT_NE(fault.find(c.shown), std::string::npos) << printable(fault, 400);
        EXPECT_LT(fault.size(), 2 * text::kShownNameBytes);
    }
}

// A list of a thousand unknown names is told in a few and a count; the rest is taken.
TEST(Printable, AListOfUnknownNamesIsToldInAFew) {
    std::string list = "space";
    // The list is one real key followed by nokey0 to nokey999. The warning names the first four,
    // nokey0 to nokey3, and counts the other 1000 - 4 = 996. Looking for "nokey4" below also rules
    // out nokey40 and nokey400, and of all the names only space ends up bound to fire.
    for (int i = 0; i < 1000; ++i) list += " nokey" + std::to_string(i);
    Settings s;
    std::vector<std::string> warnings;
    parseSettings("[keys]\nfire = " + list + "\n", "settings.ini", s, warnings);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("unknown key \"nokey3\""), std::string::npos) << warnings[0];
    EXPECT_EQ(warnings[0].find("nokey4"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("; 996 more unknown keys; the others are taken"), std::string::npos)
        << warnings[0];
    EXPECT_EQ(s.bindings.keys[static_cast<size_t>(Action::Fire)].size(), 1u);
}

// The runner as a player starts it on a shared recording: nothing of the recording's
// own bytes reaches the terminal, and a huge header line costs a line of it.
TEST(Printable, TheRunnerEchoesAHostileRecordingAsText) {
    const auto dir = test::freshDirectory();
    const std::string runner =
        std::string(ZANDORK_HEADLESS) + " --data " + test::shellQuote(dir.string());
    // Each stream is a temporary that closes at the end of its statement, so the three scripts are
    // complete before the runner reads them. The first two hide the value in a directive's name,
    // the third in a header line that comes after a key.
    std::ofstream(dir / "osc.keys") << "#! fps 35\n#! " << kOsc52 << " 1\n0 fire\n";
    std::ofstream(dir / "huge.keys") << "#! " << kTenMegabytes << " 1\n0 fire\n";
    std::ofstream(dir / "late.keys") << "0 fire\n#! args " << kOsc52 << "\n";
    for (const char* name : {"osc.keys", "huge.keys", "late.keys"}) {
        SCOPED_TRACE(name);
        const auto run =
            test::runCommand(runner + " --input " + test::shellQuote((dir / name).string()));
        // A script that is refused ends the runner with 2; a data directory that is not there,
        // tried last, ends it with 1.
        EXPECT_EQ(run.exitCode, 2) << printable(run.output, 400);
        EXPECT_TRUE(onlyPrintable(run.output, true)) << printable(run.output, 400);
        EXPECT_LT(run.output.size(), 8192u);
    }
    // The path holds semicolons as well as control bytes, so it must be quoted: the shell would
    // otherwise split the command at the first semicolon and the runner would get another name.
    const auto data = test::runCommand(std::string(ZANDORK_HEADLESS) + " --data " +
                                       test::shellQuote((dir / kOsc52).string()));
    EXPECT_EQ(data.exitCode, 1) << printable(data.output, 400);
    EXPECT_NE(data.output.find("\\x1b]52;c;aGVsbG8=\\x07: no such directory"), std::string::npos)
        << printable(data.output, 400);
}

}  // namespace
}  // namespace zk
