#pragma once
// The game without a window or a sound card: emulated time only, keys from a script,
// screenshots to PNG, the speaker to WAV and the state of every frame to a JSON-lines
// trace. Tests, benchmarks and bug reports run the game this way.

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/audio/speaker_renderer.h"
#include "hosts/common/pacing.h"
#include "platform/host.h"
#include "platform/pit.h"
#include "shell/game.h"

namespace zk {

struct Game;

// ---- the key script -------------------------------------------------------------------

// A key as the keyboard sends it: the set-1 make code, with 0xE000 added for the keys
// that come with an E0h prefix (the grey arrows).
using KeyCode = uint16_t;
inline constexpr KeyCode kExtendedKey = 0xE000;

// What happens at a moment of the script.
enum class ScriptAction : uint8_t {
    Keys,       // from then on exactly `keys` are held
    End,        // the game is asked to end the regular way (a window closed, a signal)
    ForcedEnd,  // the game did not end when asked, and was stopped with exit code 130
};

struct ScriptEvent {
    int flip = 0;               // 0 is the start of the run, before the first flip
    int64_t afterMs = 0;        // milliseconds of emulated time after that flip
    std::vector<KeyCode> keys;  // sorted, no repeats; empty for an end
    int line = 0;
    ScriptAction action = ScriptAction::Keys;
};

// Parses a whole script. Lines read "FLIP[+MS] KEYS" with KEYS being "none" or names
// joined by '+': up down left right fire pause quit, or key:HEX for a raw make code
// (two hex digits, or four starting E0 for a prefixed key); '#' starts a comment.
// "#! end FLIP[+MS]" (with " forced" after it for a forced end) says when the window's
// game was ended from outside; the keys after it are those the window held while the
// game was on its way out. The other "#!" lines belong to the header (applyScriptHeader). Moments
// must not go back in time from one line to the next. On a bad line returns nothing and sets error
// to "NAME:LINE: fault".
std::optional<std::vector<ScriptEvent>> parseKeyScript(std::string_view text,
                                                       const std::string& name,
                                                       std::string* error = nullptr);
std::optional<std::vector<ScriptEvent>> loadKeyScript(const std::string& path,
                                                      std::string* error = nullptr);

// The scan codes that take the keyboard from holding `from` to holding `to`: breaks of
// the keys let go, then makes of the keys pressed, each with its E0h prefix if it has one.
std::vector<uint8_t> scanCodesForChange(const std::vector<KeyCode>& from,
                                        const std::vector<KeyCode>& to);

// ---- the command line -------------------------------------------------------------------

struct ScreenshotRequest {
    int flip = 0;
    std::string path;
};

enum class TraceDetail { Summary, Full };

struct HeadlessOptions {
    std::string inputPath;
    TraceDetail traceDetail = TraceDetail::Summary;
    std::string demoOutPath;  // the first mission played, one ControlByte a frame
    int startMission = 0;     // 1..10: a game of that mission alone ("cfg" in memory)
    std::string replayPath;   // a mission recording: frame k of play reads byte k
    int maxFlips = -1;        // no limit
    std::vector<ScreenshotRequest> shots;
    // By emulated time: the screen as shown at the first refresh from then on (flip is
    // the time in milliseconds here), for screens that wait without flipping.
    std::vector<ScreenshotRequest> timedShots;
    std::string tracePath;
    // Each trace line reaches the file at its flip: a window's trace, watched as it plays.
    bool traceEachFlip = false;
    std::string wavPath;
    std::string dataDirectory = ".";
    bool ega = false;
    int fps = 35;                       // 0 runs unpaced
    bool paceReport = false;            // how long each page was shown, on standard error
    std::vector<std::string> gameArgs;  // passed to the game as its own command line
};

// False (with error set) on an unknown option or a bad value. The "#! fps N",
// "#! adapter vga|ega" and "#! args [e|v]" lines at the top of an --input script (a
// window's recording) fill in what the command line leaves unsaid.
bool parseHeadlessCommandLine(const std::vector<std::string>& args, HeadlessOptions& options,
                              std::string* error);
const char* headlessUsage();

// A recording made in the window says in "#! NAME VALUE" lines at the top of its key
// script how it was played: "fps N", "adapter vga|ega", "args [e|v]" ("end" lines are
// the script's, see parseKeyScript). They fill in what
// the command line left unsaid (fpsGiven, egaGiven, an empty gameArgs); the header ends
// at the first line that is neither empty nor a comment. False on a bad header line,
// with error set to "NAME:LINE: fault".
bool applyScriptHeader(std::string_view text, const std::string& name, bool fpsGiven, bool egaGiven,
                       HeadlessOptions& options, std::string* error);

// ---- the host -----------------------------------------------------------------------------

// Ends a run from inside a host callback, unwinding through the game.
struct HeadlessStop {
    int exitCode = 0;
    std::string message;  // for standard error; empty when the stop is the plan (--flips)
};

inline constexpr int64_t kRunawayNs = 60'000'000'000;
inline constexpr int kWavSampleRate = 44100;

// SIGINT and SIGTERM end the game the regular way from any screen: the machine is
// restored, "best" written and the exit code is 0. Installs the handlers.
void installEndSignals();
// Whether an end signal has come and not yet been handed to the game.
bool endSignalPending();

class HeadlessHost final : public Host, public GameObserver {
  public:
    HeadlessHost(HeadlessOptions options, std::vector<ScriptEvent> script);

    // Opens the trace and reads the recording to replay; false with error set when one
    // cannot be opened.
    bool open(std::string* error);
    // What the machine must hold before the game starts: the set-up of --mission.
    void prepare(Machine& machine) const;
    // The game, while it exists; traces read its state, and the host watches its frames
    // of play for --demo-out.
    void attachGame(Game* game);

    void onMissionStart(const Game& game) override;
    void onPlayFrame(const Game& game, uint8_t control) override;
    void onMissionEnd(const Game& game) override;

    void onRefresh(Machine& machine) override;
    void onFlip(Machine& machine, uint16_t start) override;
    void poll(Machine& machine) override;

    // Takes the last speaker changes, writes the WAV and closes the trace. Reports
    // screenshots never taken on standard error. False with error set when an output
    // cannot be written.
    bool finish(Machine& machine, std::string* error);

    int flips() const { return flipCount_; }

  private:
    void drainSpeaker(Machine& machine);
    void deliverDueKeys(Machine& machine);
    bool keyChangePending() const;
    void writeTraceLine(Machine& machine);
    void takeScreenshots(Machine& machine);
    void appendDetail(std::string& line) const;
    bool writeDemo(std::string* error);
    void endReplay(const Game& game, bool won, const std::string& why);

    HeadlessOptions options_;
    std::vector<ScriptEvent> script_;
    size_t nextEvent_ = 0;
    std::vector<KeyCode> held_;
    std::vector<int64_t> flipTimes_{0};  // flip n happened at flipTimes_[n]
    int flipCount_ = 0;
    int64_t lastKeyChangeNs_ = 0;
    bool stopAfterShots_ = false;
    Game* game_ = nullptr;

    std::ofstream trace_;
    std::vector<SpeakerEvent> speakerSinceFlip_;
    SpeakerEvent lastTraced_{};
    PaceReport paceReport_;
    std::unique_ptr<SpeakerRenderer> renderer_;
    std::vector<int16_t> samples_;

    // --demo-out: idle until the first mission is played, then recording, then done.
    enum class DemoState { Waiting, Recording, Done };
    DemoState demoState_ = DemoState::Waiting;
    std::vector<uint8_t> demo_;
    int demoFrames_ = 0;

    // --replay: the recording, and the frame of play it has reached.
    std::vector<uint8_t> replay_;
    size_t replayFrame_ = 0;
};

}  // namespace zk
