/*
 * Turns the command line, and the "#!" lines at the top of a key script, into one HeadlessOptions,
 * or into a message saying why not. The arguments are walked first, then checked against each
 * other, and only then is the script read, so that its header fills in what the command line left
 * open. The script's text stays in the options for the caller to parse the keys from. Values are
 * stored as they are met, so after a false return the options may be half filled and should not be
 * used.
 */
#include "hosts/headless/headless_options.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

#include "kit/input/key_script.h"
#include "kit/run/text.h"

namespace zk {

using text::isDigits;
using text::parseNumber;
using text::trim;

// Main prints this on standard output for --help and on standard error after a refused command
// line. It is written by hand, apart from the parser: a new option has to be added here as well as
// to the parser's table and its chain of branches.
const char* headlessUsage() {
    return "usage: zandork-headless [options] [e|v]\n"
           "  --input FILE        keys held from given moments on (\"FLIP[+MS] KEYS\" lines)\n"
           "                      \"#! fps N\", \"#! adapter ega\", \"#! args e\" at its top\n"
           "                      stand in for --fps, --ega and the letter (a window's recording)\n"
           "                      \"#! end FLIP+MS\" in it ends the game there, as the window did\n"
           "  --flips N           stop after page flip N\n"
           "  --hold SCREEN       once a page of SCREEN (a trace's screen name) is shown, stand\n"
           "                      still there, emulated time too, until a signal ends the game\n"
           "  --shot N:FILE.png   the displayed page after flip N, as PNG (repeatable)\n"
           "  --shot-at MS:FILE.png  the screen at MS ms of emulated time (repeatable)\n"
           "  --trace FILE        the game state at every flip, one JSON object a line\n"
           "  --trace-detail D    summary (default) or full: every active pool slot with\n"
           "                      all its fields, the stars, the cell cooldowns and the\n"
           "                      cells that play has changed\n"
           "  --demo-out FILE     the ControlByte of every frame of the first mission\n"
           "                      played, in the format of the \"demo\" file\n"
           "  --mission N         a game of mission N alone, no credits (\"cfg\" is not read)\n"
           "  --replay FILE       with --mission: press a key at the title, then give frame\n"
           "                      k of play byte k of FILE; the run ends with the mission:\n"
           "                      exit 0 and a last trace line {\"replay\":\"won\",...} when\n"
           "                      it is won, exit 4 and \"lost\" (or \"unfinished\" when the\n"
           "                      recording runs out first) otherwise\n"
           "  --run-out FILE      with --replay: the run the recording flies (a run file,\n"
           "                      docs/source-formats.md), written once the mission is won\n"
           "  --verify FILE       play the run in FILE on the data and check that it wins in\n"
           "                      exactly the time it claims, on the files it was flown on:\n"
           "                      exit 0 (\"mission N in T time points, verified on this\n"
           "                      data\"), 3 when a data file differs, 4 when it does not\n"
           "                      win as claimed, 1 when it cannot be read\n"
           "  --wav FILE          the speaker, as a 44100 Hz WAV\n"
           "  --data DIR          where the game's files are (default: found as the window\n"
           "                      finds them: ZANDORK_DATA or the data setting, else the\n"
           "                      current directory when they are there, else the player's\n"
           "                      copy in ~/.local/share/zandork, kept from the installed data)\n"
           "  --ega               model an EGA instead of a VGA\n"
           "  --pace-report       at the end, on standard error: how many pages were shown for\n"
           "                      how many refreshes of the modelled display\n"
           "  --fps N             page flips per second at most (default 35: each page for two\n"
           "                      refreshes of the modelled display; 0 unpaced)\n"
           "\n"
           "SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM and SIGPIPE end the\n"
           "game the regular way: \"best\" is written, exit 0.\n"
           "\n"
           "Trace lines (one per page flip) hold: flip, ms (emulated), screen, playFrame\n"
           "(frames of play in this mission, null off play), control (the ControlByte the\n"
           "last frame of play or of the demo read), controlByte (now), mission,\n"
           "lastMission, ships, credits, timePoints, totalTime, targetsLeft, frameCount,\n"
           "scrollOffset, viewLine, linesAboveMap, player {x y vx vy frame}, lastControl,\n"
           "reloadTimer, shotSprite, gunLevel, playerVisible, invisibleTimer,\n"
           "superGunTimer, spawnTick, message {text timer on}, seed, soundSetting,\n"
           "musicMode, pools {playerShots enemyShots enemies explosions pickups} (active\n"
           "slots), speaker [[ms, Hz or 0 for off], ...] (changes since the last flip);\n"
           "with --trace-detail full also detail {pools: {NAME: [{slot, every field}]},\n"
           "stars: [[x, y]], cooldowns: [[cell, n]], cells: [[cell, hitPoints, link]]\n"
           "(cells whose hit points or link differ from the mission file)}.\n";
}

// The two flags say whether --fps and --ega stood on the command line, which wins over the header.
// Lines are applied in order, so of two fps lines the later one counts. The name serves the
// messages and is not opened here.
bool applyScriptHeader(std::string_view text, const std::string& name, bool fpsGiven, bool egaGiven,
                       HeadlessOptions& options, std::string* error) {
    const auto header = parseScriptHeader(text, name, error);
    if (!header) return false;
    for (const ScriptHeaderLine& line : *header) {
        const std::string_view key = line.name, value = line.value;
        // Builds messages of the form name:line: fault, such as keys.txt:3: bad pace "x", and
        // returns false so that a branch can report and leave in one statement.
        auto fail = [&](const std::string& fault) {
            if (error)
                *error = text::printable(name, text::kShownNameBytes) + ":" +
                         std::to_string(line.line) + ": " + fault;
            return false;
        };
        const std::string shown = "\"" + text::printable(value) + "\"";
        if (key == "fps") {
            int fps = 0;
            // Checked even when --fps overrides it: a broken header is refused, not passed over.
            // Parsing into a local keeps options.fps untouched until the value is known to be
            // good. 0 is let through and means unpaced.
            if (!isDigits(value) || !parseNumber(value, fps) || fps > 100000)
                return fail("bad pace " + shown + " (want flips per second)");
            if (!fpsGiven) options.fps = fps;
        } else if (key == "adapter") {
            if (value != "vga" && value != "ega")
                return fail("bad adapter " + shown + " (want vga or ega)");
            // Without --ega on the command line the header decides both ways: "vga" clears the
            // flag just as "ega" sets it.
            if (!egaGiven) options.ega = value == "ega";
        } else if (key == "args") {
            if (!value.empty() && value != "e" && value != "v")
                return fail("bad game arguments " + shown + " (want e, v or nothing)");
            // Any game argument on the command line keeps the header's out: with "v" given there,
            // "args e" changes nothing. Unlike fps, the first non-empty args line wins, as the
            // list is no longer empty at the second.
            if (options.gameArgs.empty() && !value.empty()) options.gameArgs.emplace_back(value);
        } else if (key == "sound") {
            // Exactly one character, so "02" is refused as well as "4". That makes the subtraction
            // below enough to get the number: '2' - '0' is 2. No command-line option sets the
            // sound, hence no check for one.
            if (value.size() != 1 || value[0] < '0' || value[0] > '3')
                return fail("bad sound setting " + shown + " (want 0 to 3)");
            options.startSound = value[0] - '0';
        } else {
            // An unknown name stops the run, so a misspelt header line cannot quietly leave a
            // recording to be played under other conditions.
            return fail("unknown header line \"#! " + text::printable(key) +
                        "\" (known: fps adapter args sound end)");
        }
    }
    return true;
}

namespace {

// A recording made in the window says in "#! NAME VALUE" lines at its top how it was
// played. The script is read here, once: it may come through a pipe.
bool applyScriptHeaderOf(const std::string& path, bool fpsGiven, bool egaGiven,
                         HeadlessOptions& options, std::string* error) {
    std::optional<std::string> text = readKeyScriptText(path, error);
    if (!text) return false;
    // The text is moved into the options before the header is read from it, so views into it refer
    // to the string that stays, not to the local one.
    options.inputText = std::move(*text);
    return applyScriptHeader(options.inputText, path, fpsGiven, egaGiven, options, error);
}

}  // namespace

// Options may come in any order, as the checks that involve two of them wait until the loop is
// done. A value given twice is overwritten by the later one, while --shot and --shot-at add a
// request each time.
bool parseHeadlessCommandLine(const std::vector<std::string>& args, HeadlessOptions& options,
                              std::string* error) {
    auto fail = [&](const std::string& fault) {
        if (error) *error = fault;
        return false;
    };
    // The values alone cannot tell: --fps 35 stores the same number as the default, yet must still
    // win over a header that says otherwise.
    bool fpsGiven = false, egaGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // Whatever does not begin with two dashes is handed to the game, a single-dash word
        // included. A bare "--" gets past this test and is refused below as an unknown option.
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            options.gameArgs.push_back(arg);
            continue;
        }
        std::optional<std::string> inlineValue;
        // Split at the first equals sign only, so "--trace=a=b" names the file "a=b".
        if (size_t eq = arg.find('='); eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg.resize(eq);
        }
        if (arg == "--ega") {
            if (inlineValue) return fail("--ega takes no value");
            options.ega = true;
            egaGiven = true;
            continue;
        }
        if (arg == "--pace-report") {
            if (inlineValue) return fail("--pace-report takes no value");
            options.paceReport = true;
            continue;
        }
        // Membership is tested before a value is fetched, so an unknown option is reported as such
        // and not as lacking a value. An option listed here also needs its own branch below:
        // without one it would fall into the last branch and be read as a screenshot request.
        static constexpr std::string_view kWithValue[] = {
            "--input",        "--flips",    "--shot", "--shot-at", "--trace",
            "--trace-detail", "--demo-out", "--wav",  "--data",    "--fps",
            "--mission",      "--replay",   "--hold", "--verify",  "--run-out"};
        if (std::find(std::begin(kWithValue), std::end(kWithValue), arg) == std::end(kWithValue)) {
            return fail("unknown option " + text::printable(arg));
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like: "--trace --ega" traces to a file
            // called "--ega" and does not switch the adapter. The increment keeps the loop from
            // reading it again as an option.
            value = args[++i];
        } else {
            return fail(arg + " needs a value");
        }
        static constexpr std::string_view kFiles[] = {"--input",  "--trace",  "--demo-out",
                                                      "--replay", "--wav",    "--data",
                                                      "--verify", "--run-out"};
        // An empty value can come from "--wav=" or from an empty argument. The host takes an empty
        // path as output not asked for, so without this test the option would be dropped in
        // silence.
        if (value.empty() &&
            std::find(std::begin(kFiles), std::end(kFiles), arg) != std::end(kFiles))
            return fail(arg + " needs a file name");
        if (arg == "--input") {
            options.inputPath = value;
        } else if (arg == "--trace") {
            options.tracePath = value;
        } else if (arg == "--trace-detail") {
            if (value == "summary") {
                options.traceDetail = TraceDetail::Summary;
            } else if (value == "full") {
                options.traceDetail = TraceDetail::Full;
            } else {
                return fail("--trace-detail wants summary or full, not \"" +
                            text::printable(value) + "\"");
            }
        } else if (arg == "--demo-out") {
            options.demoOutPath = value;
        } else if (arg == "--mission") {
            // 0 has to be refused because startMission uses it for "not given": the host then
            // provides no "cfg", and the check for --replay below relies on it too.
            if (!isDigits(value) || !parseNumber(value, options.startMission) ||
                options.startMission < 1 || options.startMission > 10) {
                return fail("--mission wants a mission 1 to 10, not \"" + text::printable(value) +
                            "\"");
            }
        } else if (arg == "--replay") {
            options.replayPath = value;
        } else if (arg == "--hold") {
            // An empty name is how the host knows that no screen is to be held.
            if (value.empty()) return fail("--hold needs a screen name");
            options.holdScreen = value;
        } else if (arg == "--wav") {
            options.wavPath = value;
        } else if (arg == "--data") {
            options.dataDirectory = value;
            // Tells main to use this directory as it is and not to search for the player's data.
            options.dataGiven = true;
        } else if (arg == "--verify") {
            options.verifyPath = value;
        } else if (arg == "--run-out") {
            options.runOutPath = value;
        } else if (arg == "--flips") {
            // The host stops once its flip count reaches this number, so 1 ends the run at the
            // first flip.
            if (!isDigits(value) || !parseNumber(value, options.maxFlips) || options.maxFlips < 1) {
                return fail("--flips wants a count of 1 or more, not \"" + text::printable(value) +
                            "\"");
            }
        } else if (arg == "--fps") {
            // The same bounds as for the header's fps line; a change to one belongs in both.
            if (!isDigits(value) || !parseNumber(value, options.fps) || options.fps > 100000) {
                return fail("--fps wants a rate in flips per second (0 for unpaced), not \"" +
                            text::printable(value) + "\"");
            }
            fpsGiven = true;
        } else {  // --shot, --shot-at
            // The first colon ends the number, so "12:a:b.png" asks for flip 12 in the file
            // "a:b.png". The test against value.size() refuses "12:", which names no file.
            size_t colon = value.find(':');
            ScreenshotRequest shot;
            if (colon == std::string::npos || !isDigits(value.substr(0, colon)) ||
                !parseNumber(std::string_view(value).substr(0, colon), shot.flip) ||
                colon + 1 == value.size()) {
                return fail(arg + " wants " + (arg == "--shot" ? "FLIP" : "MS") +
                            ":FILE.png, not \"" + text::printable(value, text::kShownNameBytes) +
                            "\"");
            }
            // Both options share one request type. For --shot-at the flip field holds
            // milliseconds: 1500 there is compared by the host with 1500 * 1'000'000 ns of
            // emulated time.
            shot.path = value.substr(colon + 1);
            (arg == "--shot" ? options.shots : options.timedShots).push_back(shot);
        }
    }
    // writeShot is set by the caller before parsing. Refusing here keeps the host from calling an
    // empty function in the middle of a run.
    if ((!options.shots.empty() || !options.timedShots.empty()) && !options.writeShot)
        return fail("--shot and --shot-at need a build that writes PNG files");
    if (!options.replayPath.empty() && options.startMission == 0)
        return fail("--replay needs --mission: a recording belongs to one mission");
    // Together with the next check this also rules out --run-out with --verify: without --replay
    // it fails here, with --replay it fails there.
    if (!options.runOutPath.empty() && options.replayPath.empty())
        return fail("--run-out needs --replay: it is the run a recording flies");
    if (!options.verifyPath.empty() && (!options.replayPath.empty() || !options.inputPath.empty()))
        return fail("--verify plays the run alone; leave out --replay and --input");
    if (!options.replayPath.empty() && !options.inputPath.empty())
        return fail("--replay and --input both give the keys; use one");
    // Left until last for two reasons: fpsGiven and egaGiven are final only after the loop, and a
    // refused command line should not use up a script that comes through a pipe.
    if (!options.inputPath.empty())
        return applyScriptHeaderOf(options.inputPath, fpsGiven, egaGiven, options, error);
    return true;
}

}  // namespace zk
