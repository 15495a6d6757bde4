#pragma once
// The headless runner's command line, and the "#!" header of a window's recording that
// stands in for what the command line leaves unsaid.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/taps/screenshot_tap.h"
#include "kit/taps/trace_line.h"

namespace zk {

struct HeadlessOptions {
    std::string inputPath;
    std::string inputText;  // the key script, read once while the command line is parsed
    TraceDetail traceDetail = TraceDetail::Summary;
    std::string demoOutPath;  // the first mission played, one ControlByte a frame
    int startMission = 0;     // 1..10: a game of that mission alone ("cfg" in memory)
    std::string replayPath;   // a mission recording: frame k of play reads byte k
    int maxFlips = -1;        // no limit
    // --hold: the screen the run stands still on, once shown, until a signal ends it.
    std::string holdScreen;
    std::vector<ScreenshotRequest> shots;
    // Writes a screenshot (the native runner: PNG). A build without one refuses --shot.
    ShotWriter writeShot;
    // By emulated time: the screen as shown at the first refresh from then on (flip is
    // the time in milliseconds here), for screens that wait without flipping.
    std::vector<ScreenshotRequest> timedShots;
    std::string tracePath;
    // Each trace line reaches the file at its flip: a window's trace, watched as it plays.
    bool traceEachFlip = false;
    std::string wavPath;
    std::string dataDirectory = ".";
    bool dataGiven = false;  // --data: else the runner finds the player's data itself
    // --verify: a run played on the data and checked against what it claims; nothing
    // else is done.
    std::string verifyPath;
    // --run-out: with --replay, the run the recording flies, as a run file.
    std::string runOutPath;
    bool ega = false;
    int fps = 35;                       // 0 runs unpaced
    bool paceReport = false;            // how long each page was shown, on standard error
    std::vector<std::string> gameArgs;  // passed to the game as its own command line
    int startSound = 1;                 // the sound setting the game starts with
};

// False (with error set) on an unknown option or a bad value, or a screenshot asked of a
// build that cannot write one (options.writeShot unset). The "#! fps N",
// "#! adapter vga|ega" and "#! args [e|v]" lines at the top of an --input script (a
// window's recording) fill in what the command line leaves unsaid.
bool parseHeadlessCommandLine(const std::vector<std::string>& args, HeadlessOptions& options,
                              std::string* error);
const char* headlessUsage();

// A recording made in the window says in "#! NAME VALUE" lines at the top of its key
// script how it was played: "fps N", "adapter vga|ega", "args [e|v]", "sound N" (the
// sound setting the player had kept, when not the game's own 1) ("end" lines are
// the script's, see parseKeyScript). They fill in what
// the command line left unsaid (fpsGiven, egaGiven, an empty gameArgs); the header ends
// at the first line that is neither empty nor a comment. False on a bad header line or
// one given twice, with error set to "NAME:LINE: fault".
bool applyScriptHeader(std::string_view text, const std::string& name, bool fpsGiven, bool egaGiven,
                       HeadlessOptions& options, std::string* error);

}  // namespace zk
