#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <iterator>

#include "hosts/common/png_io.h"
#include "hosts/common/wav_writer.h"
#include "hosts/headless/mission_recording.h"
#include "platform/costs.h"
#include "platform/machine.h"
#include "shell/game.h"
#include "shell/program.h"

namespace zk {

// ---- the key script -------------------------------------------------------------------

namespace {

struct NamedKey {
    std::string_view name;
    KeyCode code;
};

// The keys the game reads, as a real keyboard sends them: the arrows from the grey
// block, so each comes with its E0h prefix.
constexpr NamedKey kNamedKeys[] = {
    {"up", kExtendedKey | 0x48},
    {"down", kExtendedKey | 0x50},
    {"left", kExtendedKey | 0x4B},
    {"right", kExtendedKey | 0x4D},
    {"fire", 0x39},
    {"pause", 0x1C},
    {"quit", 0x01},
};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

template <typename T>
bool parseNumber(std::string_view s, T& value, int base = 10) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    return ec == std::errc() && end == s.data() + s.size();
}

bool isDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isHex(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// One key name; the fault in words when it is not one.
std::optional<KeyCode> parseKeyName(std::string_view word, std::string& fault) {
    const std::string name = lower(word);
    for (const NamedKey& key : kNamedKeys) {
        if (name == key.name) return key.code;
    }
    if (name.rfind("key:", 0) == 0) {
        std::string_view hex = std::string_view(name).substr(4);
        unsigned value = 0;
        bool extended = false;
        if (hex.size() == 4 && hex.substr(0, 2) == "e0") {
            extended = true;
            hex.remove_prefix(2);
        }
        if (hex.size() == 2 && isHex(hex) && parseNumber(hex, value, 16) && value >= 0x01 &&
            value <= 0x7F) {
            return static_cast<KeyCode>((extended ? kExtendedKey : 0) | value);
        }
        fault = "\"" + std::string(word) +
                "\" is not a make code (want key:01 to key:7F, or key:E001 to key:E07F)";
        return std::nullopt;
    }
    if (name == "none") {
        fault = "\"none\" cannot be held together with other keys";
    } else {
        fault = "unknown key \"" + std::string(word) +
                "\" (known: up down left right fire pause quit none key:HEX)";
    }
    return std::nullopt;
}

// "FLIP[+MS]" into the event; the fault in words when it is not a moment.
std::optional<std::string> parseMoment(std::string_view moment, ScriptEvent& e) {
    std::string_view flipText = moment, msText;
    if (size_t plus = moment.find('+'); plus != std::string_view::npos) {
        flipText = moment.substr(0, plus);
        msText = moment.substr(plus + 1);
        if (!isDigits(msText) || !parseNumber(msText, e.afterMs) || e.afterMs > 1'000'000'000) {
            return "bad milliseconds \"" + std::string(msText) + "\" after the flip number";
        }
    }
    if (!isDigits(flipText) || !parseNumber(flipText, e.flip) || e.flip > 100'000'000) {
        return "bad flip number \"" + std::string(flipText) + "\"";
    }
    return std::nullopt;
}

// A "#!" line: the end of the game, or a header line that is not the script's business.
std::optional<std::string> parseDirective(std::string_view text,
                                          std::optional<ScriptEvent>& event) {
    text = trim(text.substr(2));
    const size_t gap = text.find_first_of(" \t");
    const std::string_view key = text.substr(0, gap);
    if (key != "end") return std::nullopt;
    std::string_view rest =
        gap == std::string_view::npos ? std::string_view() : trim(text.substr(gap));
    const size_t space = rest.find_first_of(" \t");
    const std::string_view moment = rest.substr(0, space);
    const std::string_view how =
        space == std::string_view::npos ? std::string_view() : trim(rest.substr(space));
    if (moment.empty())
        return "\"#! end\" wants the moment the game was ended, as in \"#! end 45+12\"";
    ScriptEvent e;
    if (auto fault = parseMoment(moment, e)) return fault;
    if (how == "forced")
        e.action = ScriptAction::ForcedEnd;
    else if (how.empty())
        e.action = ScriptAction::End;
    else
        return "\"#! end\" takes a moment and optionally \"forced\", not \"" + std::string(how) +
               "\"";
    event = std::move(e);
    return std::nullopt;
}

// The fault in words, or nothing when the line holds an event (or only a comment).
std::optional<std::string> parseLine(std::string_view text, std::optional<ScriptEvent>& event) {
    event.reset();
    text = trim(text);
    if (text.substr(0, 2) == "#!") return parseDirective(text, event);
    if (size_t hash = text.find('#'); hash != std::string_view::npos)
        text = trim(text.substr(0, hash));
    if (text.empty()) return std::nullopt;

    size_t gap = text.find_first_of(" \t");
    if (gap == std::string_view::npos)
        return "expected a flip number and keys, as in \"120 up+fire\"";
    std::string_view moment = text.substr(0, gap);
    std::string_view keys = trim(text.substr(gap));
    if (keys.find_first_of(" \t") != std::string_view::npos) {
        return "keys are joined by '+', without spaces";
    }

    ScriptEvent e;
    if (auto fault = parseMoment(moment, e)) return fault;

    if (lower(keys) != "none") {
        size_t pos = 0;
        for (;;) {
            size_t plus = keys.find('+', pos);
            std::string_view word =
                keys.substr(pos, plus == std::string_view::npos ? keys.npos : plus - pos);
            if (word.empty()) return "empty key name in \"" + std::string(keys) + "\"";
            std::string fault;
            std::optional<KeyCode> code = parseKeyName(word, fault);
            if (!code) return fault;
            e.keys.push_back(*code);
            if (plus == std::string_view::npos) break;
            pos = plus + 1;
        }
        std::sort(e.keys.begin(), e.keys.end());
        e.keys.erase(std::unique(e.keys.begin(), e.keys.end()), e.keys.end());
    }
    event = std::move(e);
    return std::nullopt;
}

void appendScanCode(std::vector<uint8_t>& out, KeyCode key, bool release) {
    if (key & kExtendedKey) out.push_back(0xE0);
    out.push_back(static_cast<uint8_t>((key & 0x7F) | (release ? 0x80 : 0)));
}

}  // namespace

std::optional<std::vector<ScriptEvent>> parseKeyScript(std::string_view text,
                                                       const std::string& name,
                                                       std::string* error) {
    std::vector<ScriptEvent> events;
    int lineNumber = 0;
    while (!text.empty() || lineNumber == 0) {
        ++lineNumber;
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        std::optional<ScriptEvent> event;
        std::optional<std::string> fault = parseLine(line, event);
        if (!fault && event && !events.empty()) {
            const ScriptEvent& last = events.back();
            if (event->flip < last.flip ||
                (event->flip == last.flip && event->afterMs < last.afterMs)) {
                fault = "this moment comes before the one on line " + std::to_string(last.line);
            }
        }
        if (fault) {
            if (error) *error = name + ":" + std::to_string(lineNumber) + ": " + *fault;
            return std::nullopt;
        }
        if (event) {
            event->line = lineNumber;
            events.push_back(std::move(*event));
        }
    }
    return events;
}

std::optional<std::vector<ScriptEvent>> loadKeyScript(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot open the key script";
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        if (error) *error = path + ": cannot read the key script";
        return std::nullopt;
    }
    return parseKeyScript(text, path, error);
}

std::vector<uint8_t> scanCodesForChange(const std::vector<KeyCode>& from,
                                        const std::vector<KeyCode>& to) {
    std::vector<uint8_t> codes;
    for (KeyCode key : from) {
        if (std::find(to.begin(), to.end(), key) == to.end()) appendScanCode(codes, key, true);
    }
    for (KeyCode key : to) {
        if (std::find(from.begin(), from.end(), key) == from.end())
            appendScanCode(codes, key, false);
    }
    return codes;
}

// ---- the command line -------------------------------------------------------------------

const char* headlessUsage() {
    return "usage: zandork-headless [options] [e|v]\n"
           "  --input FILE        keys held from given moments on (\"FLIP[+MS] KEYS\" lines)\n"
           "                      \"#! fps N\", \"#! adapter ega\", \"#! args e\" at its top\n"
           "                      stand in for --fps, --ega and the letter (a window's recording)\n"
           "                      \"#! end FLIP+MS\" in it ends the game there, as the window did\n"
           "  --flips N           stop after page flip N\n"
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
           "  --wav FILE          the speaker, as a 44100 Hz WAV\n"
           "  --data DIR          where the game's files are (default: current directory)\n"
           "  --ega               model an EGA instead of a VGA\n"
           "  --pace-report       at the end, on standard error: how many pages were shown for\n"
           "                      how many refreshes of the modelled display\n"
           "  --fps N             page flips per second at most (default 35: each page for two\n"
           "                      refreshes of the modelled display; 0 unpaced)\n"
           "\n"
           "SIGINT and SIGTERM end the game the regular way: \"best\" is written, exit 0.\n"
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

bool applyScriptHeader(std::string_view text, const std::string& name, bool fpsGiven, bool egaGiven,
                       HeadlessOptions& options, std::string* error) {
    for (int number = 1; !text.empty(); ++number) {
        const size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty()) continue;
        if (line.front() != '#') break;  // the header ends where the keys begin
        if (line.substr(0, 2) != "#!") continue;
        line = trim(line.substr(2));
        const size_t gap = line.find_first_of(" \t");
        const std::string_view key = line.substr(0, gap);
        const std::string_view value =
            gap == std::string_view::npos ? std::string_view() : trim(line.substr(gap));
        auto fail = [&](const std::string& fault) {
            if (error) *error = name + ":" + std::to_string(number) + ": " + fault;
            return false;
        };
        if (key == "fps") {
            int fps = 0;
            if (!isDigits(value) || !parseNumber(value, fps) || fps > 100000)
                return fail("bad pace \"" + std::string(value) + "\" (want flips per second)");
            if (!fpsGiven) options.fps = fps;
        } else if (key == "adapter") {
            if (value != "vga" && value != "ega")
                return fail("bad adapter \"" + std::string(value) + "\" (want vga or ega)");
            if (!egaGiven) options.ega = value == "ega";
        } else if (key == "args") {
            if (!value.empty() && value != "e" && value != "v")
                return fail("bad game arguments \"" + std::string(value) +
                            "\" (want e, v or nothing)");
            if (options.gameArgs.empty() && !value.empty()) options.gameArgs.emplace_back(value);
        } else if (key != "end") {  // the end of a game ended at once is the script's
            return fail("unknown header line \"#! " + std::string(key) +
                        "\" (known: fps adapter args end)");
        }
    }
    return true;
}

namespace {

// A recording made in the window says in "#! NAME VALUE" lines at its top how it was
// played; the script loader names a file that cannot be read.
bool applyScriptHeaderOf(const std::string& path, bool fpsGiven, bool egaGiven,
                         HeadlessOptions& options, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return true;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return applyScriptHeader(text, path, fpsGiven, egaGiven, options, error);
}

}  // namespace

bool parseHeadlessCommandLine(const std::vector<std::string>& args, HeadlessOptions& options,
                              std::string* error) {
    auto fail = [&](const std::string& fault) {
        if (error) *error = fault;
        return false;
    };
    bool fpsGiven = false, egaGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            options.gameArgs.push_back(arg);
            continue;
        }
        std::optional<std::string> inlineValue;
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
        static constexpr std::string_view kWithValue[] = {
            "--input",    "--flips", "--shot", "--shot-at", "--trace",   "--trace-detail",
            "--demo-out", "--wav",   "--data", "--fps",     "--mission", "--replay"};
        if (std::find(std::begin(kWithValue), std::end(kWithValue), arg) == std::end(kWithValue)) {
            return fail("unknown option " + arg);
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return fail(arg + " needs a value");
        }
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
                return fail("--trace-detail wants summary or full, not \"" + value + "\"");
            }
        } else if (arg == "--demo-out") {
            options.demoOutPath = value;
        } else if (arg == "--mission") {
            if (!isDigits(value) || !parseNumber(value, options.startMission) ||
                options.startMission < 1 || options.startMission > 10) {
                return fail("--mission wants a mission 1 to 10, not \"" + value + "\"");
            }
        } else if (arg == "--replay") {
            options.replayPath = value;
        } else if (arg == "--wav") {
            options.wavPath = value;
        } else if (arg == "--data") {
            options.dataDirectory = value;
        } else if (arg == "--flips") {
            if (!isDigits(value) || !parseNumber(value, options.maxFlips) || options.maxFlips < 1) {
                return fail("--flips wants a count of 1 or more, not \"" + value + "\"");
            }
        } else if (arg == "--fps") {
            if (!isDigits(value) || !parseNumber(value, options.fps) || options.fps > 100000) {
                return fail("--fps wants a rate in flips per second (0 for unpaced), not \"" +
                            value + "\"");
            }
            fpsGiven = true;
        } else {  // --shot, --shot-at
            size_t colon = value.find(':');
            ScreenshotRequest shot;
            if (colon == std::string::npos || !isDigits(value.substr(0, colon)) ||
                !parseNumber(std::string_view(value).substr(0, colon), shot.flip) ||
                colon + 1 == value.size()) {
                return fail(arg + " wants " + (arg == "--shot" ? "FLIP" : "MS") +
                            ":FILE.png, not \"" + value + "\"");
            }
            shot.path = value.substr(colon + 1);
            (arg == "--shot" ? options.shots : options.timedShots).push_back(shot);
        }
    }
    if (!options.replayPath.empty() && options.startMission == 0)
        return fail("--replay needs --mission: a recording belongs to one mission");
    if (!options.replayPath.empty() && !options.inputPath.empty())
        return fail("--replay and --input both give the keys; use one");
    if (!options.inputPath.empty())
        return applyScriptHeaderOf(options.inputPath, fpsGiven, egaGiven, options, error);
    return true;
}

// ---- the host -----------------------------------------------------------------------------

namespace {

void appendJsonString(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            // The game's text is single bytes; anything outside plain ASCII is shown as
            // the code point of the same number.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", byte);
            out += buf;
        } else {
            out += c;
        }
    }
    out += '"';
}

std::string formatMs(int64_t ns) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(ns) / 1e6);
    return buf;
}

template <typename P>
int activeCount(const P& pool) {
    int n = 0;
    for (int i = 1; i <= P::kSize; ++i) n += pool.active[static_cast<size_t>(i)] ? 1 : 0;
    return n;
}

}  // namespace

namespace {

// The only state outside the host: a signal handler may touch nothing else.
volatile std::sig_atomic_t endSignalled = 0;

extern "C" void onEndSignal(int) {
    endSignalled = 1;
}

}  // namespace

void installEndSignals() {
    endSignalled = 0;
    std::signal(SIGINT, onEndSignal);
    std::signal(SIGTERM, onEndSignal);
}

bool endSignalPending() {
    return endSignalled != 0;
}

HeadlessHost::HeadlessHost(HeadlessOptions options, std::vector<ScriptEvent> script)
    : options_(std::move(options)), script_(std::move(script)) {
    std::stable_sort(
        options_.shots.begin(), options_.shots.end(),
        [](const ScreenshotRequest& a, const ScreenshotRequest& b) { return a.flip < b.flip; });
    if (!options_.wavPath.empty()) renderer_ = std::make_unique<SpeakerRenderer>(kWavSampleRate);
}

bool HeadlessHost::open(std::string* error) {
    if (!options_.replayPath.empty()) {
        auto recording = loadMissionRecording(options_.replayPath, error);
        if (!recording) return false;
        replay_ = std::move(*recording);
    }
    if (options_.tracePath.empty()) return true;
    trace_.open(options_.tracePath, std::ios::binary | std::ios::trunc);
    if (!trace_) {
        if (error) *error = options_.tracePath + ": cannot create the trace file";
        return false;
    }
    return true;
}

void HeadlessHost::drainSpeaker(Machine& machine) {
    std::vector<SpeakerEvent>& log = machine.pit.speakerLog();
    if (log.empty()) return;
    for (const SpeakerEvent& e : log) {
        if (renderer_) renderer_->addEvent(e);
        // The trace lists what is heard change: a control word or a count reloaded
        // with the same pitch is none.
        if (trace_.is_open() &&
            (e.on != lastTraced_.on || (e.on && e.divisor != lastTraced_.divisor))) {
            speakerSinceFlip_.push_back(e);
            lastTraced_ = e;
        }
    }
    log.clear();
}

bool HeadlessHost::keyChangePending() const {
    // A change tied to a flip still to come cannot arrive while no flip happens.
    return nextEvent_ < script_.size() && script_[nextEvent_].flip <= flipCount_;
}

void HeadlessHost::deliverDueKeys(Machine& machine) {
    while (keyChangePending()) {
        const ScriptEvent& e = script_[nextEvent_];
        const int64_t due = flipTimes_[static_cast<size_t>(e.flip)] + e.afterMs * 1'000'000;
        if (machine.now() < due) break;
        if (e.action == ScriptAction::ForcedEnd) throw ProgramExit{kForcedEndExitCode};
        if (e.action == ScriptAction::End) {
            // The window asks only while the game is not on its way out already.
            ++nextEvent_;
            if (game_ && !game_->ending) throw EndRequest{};
            continue;
        }
        for (uint8_t code : scanCodesForChange(held_, e.keys)) machine.keyboard.pushScanCode(code);
        held_ = e.keys;
        lastKeyChangeNs_ = machine.now();
        ++nextEvent_;
    }
}

void HeadlessHost::attachGame(Game* game) {
    // The game that was attached may be gone already: it is not looked at again.
    game_ = game;
    if (game_) game_->observer = this;
}

void HeadlessHost::prepare(Machine& machine) const {
    if (options_.startMission == 0) return;
    const auto m = static_cast<uint8_t>(options_.startMission);
    machine.dos.provideFile("cfg", {m, m, 0});
}

void HeadlessHost::endReplay(const Game& game, bool won, const std::string& why) {
    const Counters& c = game.counters;
    std::string line = "{\"replay\":";
    line += won ? "\"won\"" : why.empty() ? "\"lost\"" : "\"unfinished\"";
    line += ",\"mission\":" + std::to_string(c.mission);
    line += ",\"frames\":" + std::to_string(replayFrame_);
    line += ",\"timePoints\":" + std::to_string(c.timePoints);
    line += ",\"ships\":" + std::to_string(c.ships);
    line += ",\"targetsLeft\":" + std::to_string(c.targetsLeft) + "}\n";
    if (trace_.is_open()) trace_ << line;
    std::cout << line;
    throw HeadlessStop{won ? 0 : 4, why};
}

void HeadlessHost::onMissionStart(const Game&) {
    if (!replay_.empty() && game_) {
        replayFrame_ = 0;
        game_->keyboard.controlByte = replay_[0];
    }
    if (demoState_ == DemoState::Waiting && !options_.demoOutPath.empty())
        demoState_ = DemoState::Recording;
}

void HeadlessHost::onPlayFrame(const Game& game, uint8_t control) {
    if (!replay_.empty() && game_) {
        // The player has read this frame's byte: the next frame's goes in now. The
        // recording holds no Pause or Quit, so the rest of this frame reads it alike.
        if (++replayFrame_ < replay_.size()) {
            game_->keyboard.controlByte = replay_[replayFrame_];
        } else if (replayFrame_ > replay_.size()) {
            endReplay(game, false,
                      options_.replayPath + ": the recording ended with " +
                          std::to_string(game.counters.targetsLeft) + " targets left");
        }
    }
    if (demoState_ != DemoState::Recording) return;
    // The demo feeds the byte it reads in one frame to the player in the next, and its
    // first frame acts on no byte at all: so the first frame's control is not kept.
    if (++demoFrames_ > 1) demo_.push_back(control);
}

void HeadlessHost::onMissionEnd(const Game& game) {
    if (!replay_.empty())
        endReplay(game, game.counters.targetsLeft == 0 && game.counters.ships > 0, "");
    if (demoState_ == DemoState::Recording) demoState_ = DemoState::Done;
}

bool HeadlessHost::writeDemo(std::string* error) {
    if (options_.demoOutPath.empty()) return true;
    std::ofstream out(options_.demoOutPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(demo_.data()),
              static_cast<std::streamsize>(demo_.size()));
    out.close();
    if (!out) {
        if (error) *error = options_.demoOutPath + ": cannot write the demo file";
        return false;
    }
    if (demoState_ == DemoState::Waiting)
        std::cerr << options_.demoOutPath << ": empty; no mission was played\n";
    return true;
}

void HeadlessHost::poll(Machine& machine) {
    // A replay starts its game at once: a key is held while the title waits.
    if (!replay_.empty() && game_ && game_->screen == "title")
        game_->keyboard.controlByte = kControlFire;
    // A signal ends the game the regular way, once, from whatever screen it is on.
    if (endSignalled && game_ && !game_->ending) {
        endSignalled = 0;
        throw EndRequest{};
    }
    drainSpeaker(machine);
    if (renderer_) renderer_->renderUntil(machine.now(), samples_);
    deliverDueKeys(machine);
    // A key just sent deserves the same time to be acted on as a flip just shown: a
    // screen that waits for a key without flipping is not a runaway.
    const int64_t lastActivity = std::max(flipTimes_.back(), lastKeyChangeNs_);
    if (machine.now() - lastActivity > kRunawayNs && !keyChangePending()) {
        throw HeadlessStop{3,
                           "no page flip for 60 s of emulated time and no key pending; stopping"};
    }
}

void HeadlessHost::onFlip(Machine& machine, uint16_t /*start*/) {
    ++flipCount_;
    flipTimes_.push_back(machine.now());
    drainSpeaker(machine);
    if (trace_.is_open()) writeTraceLine(machine);
    if (options_.maxFlips >= 0 && flipCount_ >= options_.maxFlips) {
        // A screenshot of this very flip needs the refresh that shows it.
        bool shotDue =
            std::any_of(options_.shots.begin(), options_.shots.end(),
                        [&](const ScreenshotRequest& s) { return s.flip == flipCount_; });
        if (!shotDue) throw HeadlessStop{0, ""};
        stopAfterShots_ = true;
    }
}

void HeadlessHost::onRefresh(Machine& machine) {
    if (options_.paceReport) paceReport_.onRefresh(machine.now(), machine.flipsLatched());
    takeScreenshots(machine);
    if (stopAfterShots_) throw HeadlessStop{0, ""};
}

void HeadlessHost::takeScreenshots(Machine& machine) {
    for (auto it = options_.timedShots.begin(); it != options_.timedShots.end();) {
        if (machine.now() < static_cast<int64_t>(it->flip) * 1'000'000) {
            ++it;
            continue;
        }
        RgbImage image;
        image.width = 320;
        image.height = 200;
        image.pixels.resize(320 * 200);
        machine.vga.renderDisplayed(image.pixels.data());
        std::string error;
        if (!writePngRgb(it->path, image, &error)) throw HeadlessStop{1, error};
        it = options_.timedShots.erase(it);
    }
    auto& shots = options_.shots;  // sorted by flip; taken ones are removed
    auto end = std::find_if(shots.begin(), shots.end(),
                            [&](const ScreenshotRequest& s) { return s.flip > flipCount_; });
    if (end == shots.begin()) return;
    RgbImage image;
    image.width = 320;
    image.height = 200;
    image.pixels.resize(320 * 200);
    machine.vga.renderDisplayed(image.pixels.data());
    for (auto it = shots.begin(); it != end; ++it) {
        std::string error;
        if (!writePngRgb(it->path, image, &error)) throw HeadlessStop{1, error};
    }
    shots.erase(shots.begin(), end);
}

namespace {

void appendRecord(std::string& line, int slot, const ObjectRecord& r) {
    line += "{\"slot\":" + std::to_string(slot);
    auto field = [&line](const char* name, auto value) {
        line += ",\"";
        line += name;
        line += "\":" + std::to_string(value);
    };
    field("x", r.x);
    field("y", r.y);
    field("animPeriod", r.animPeriod);
    field("step", r.step);
    field("script", r.script);
    field("hitPoints", r.hitPoints);
    field("turnCW", r.turnCW);
    field("turnCCW", r.turnCCW);
    field("scriptPos", r.scriptPos);
    field("vx", r.vx);
    field("vy", r.vy);
    field("tick", r.tick);
    field("firstFrame", r.firstFrame);
    field("lastFrame", r.lastFrame);
    field("frame", r.frame);
    field("width", r.width);
    field("height", r.height);
    line += '}';
}

// Every active slot of a pool, the spare slot included when something holds it.
template <typename P>
void appendPool(std::string& line, const char* name, const P& pool, bool first) {
    if (!first) line += ',';
    line += '"';
    line += name;
    line += "\":[";
    bool any = false;
    for (size_t i = 1; i < pool.slot.size(); ++i) {
        if (!pool.active[i]) continue;
        if (any) line += ',';
        appendRecord(line, static_cast<int>(i), pool.slot[i]);
        any = true;
    }
    line += ']';
}

}  // namespace

void HeadlessHost::appendDetail(std::string& line) const {
    const Game& g = *game_;
    const World& w = g.world;
    line += ",\"detail\":{\"pools\":{";
    appendPool(line, "playerShots", w.playerShots, true);
    appendPool(line, "enemyShots", w.enemyShots, false);
    appendPool(line, "enemies", w.enemies, false);
    appendPool(line, "explosions", w.explosions, false);
    appendPool(line, "pickups", w.pickups, false);
    line += "},\"stars\":[";
    for (int i = 1; i <= kStarCount; ++i) {
        if (i > 1) line += ',';
        line +=
            '[' + std::to_string(g.stars.starX[i]) + ',' + std::to_string(g.stars.starY[i]) + ']';
    }
    line += "],\"cooldowns\":[";
    bool any = false;
    for (int c = 1; c <= kCells; ++c) {
        if (w.cellCooldown[c] == 0) continue;
        if (any) line += ',';
        line += '[' + std::to_string(c) + ',' + std::to_string(w.cellCooldown[c]) + ']';
        any = true;
    }
    line += "],\"cells\":[";
    any = false;
    for (int c = 1; c <= kCells; ++c) {
        if (g.map.cellHitPoints[c] == g.loadedMap.cellHitPoints[c] &&
            g.map.cellLink[c] == g.loadedMap.cellLink[c])
            continue;
        if (any) line += ',';
        line += '[' + std::to_string(c) + ',' + std::to_string(g.map.cellHitPoints[c]) + ',' +
                std::to_string(g.map.cellLink[c]) + ']';
        any = true;
    }
    line += "]}";
}

void HeadlessHost::writeTraceLine(Machine& machine) {
    std::string line;
    line.reserve(options_.traceDetail == TraceDetail::Full ? 4096 : 1024);
    line += "{\"flip\":" + std::to_string(flipCount_);
    line += ",\"ms\":" + formatMs(machine.now());
    if (game_) {
        const Game& g = *game_;
        const Counters& c = g.counters;
        const World& w = g.world;
        const ObjectRecord& p = w.player;
        auto field = [&line](const char* name, auto value) {
            line += ",\"";
            line += name;
            line += "\":" + std::to_string(value);
        };
        line += ",\"screen\":";
        appendJsonString(line, g.screen);
        line += ",\"playFrame\":";
        line += g.playFrameNumber >= 0 ? std::to_string(g.playFrameNumber) : "null";
        field("control", g.frameControl);
        field("controlByte", g.keyboard.controlByte);
        field("mission", c.mission);
        field("lastMission", c.lastMission);
        field("ships", c.ships);
        field("credits", c.credits);
        field("timePoints", c.timePoints);
        field("totalTime", c.totalTime);
        field("targetsLeft", c.targetsLeft);
        field("frameCount", p.tick);
        field("scrollOffset", w.scrollOffset);
        field("viewLine", w.viewLine);
        field("linesAboveMap", w.linesAboveMap);
        line += ",\"player\":{\"x\":" + std::to_string(p.x);
        line += ",\"y\":" + std::to_string(p.y);
        line += ",\"vx\":" + std::to_string(p.vx);
        line += ",\"vy\":" + std::to_string(p.vy);
        line += ",\"frame\":" + std::to_string(p.frame) + "}";
        field("lastControl", w.lastControl);
        field("reloadTimer", w.reloadTimer);
        field("shotSprite", w.shotSprite);
        field("gunLevel", w.gunLevel);
        field("playerVisible", w.playerVisible);
        field("invisibleTimer", c.invisibleTimer);
        field("superGunTimer", c.superGunTimer);
        field("spawnTick", w.spawnTick);
        line += ",\"message\":{\"text\":";
        appendJsonString(line, c.messageText);
        line += ",\"timer\":" + std::to_string(c.messageTimer);
        line += ",\"on\":" + std::to_string(c.messageOn) + "}";
        field("seed", g.random.seed);
        field("soundSetting", c.soundSetting);
        field("musicMode", g.sound.musicMode);
        line += ",\"pools\":{\"playerShots\":" + std::to_string(activeCount(w.playerShots));
        line += ",\"enemyShots\":" + std::to_string(activeCount(w.enemyShots));
        line += ",\"enemies\":" + std::to_string(activeCount(w.enemies));
        line += ",\"explosions\":" + std::to_string(activeCount(w.explosions));
        line += ",\"pickups\":" + std::to_string(activeCount(w.pickups)) + "}";
        if (options_.traceDetail == TraceDetail::Full) appendDetail(line);
    }
    line += ",\"speaker\":[";
    for (size_t i = 0; i < speakerSinceFlip_.size(); ++i) {
        const SpeakerEvent& e = speakerSinceFlip_[i];
        if (i) line += ',';
        line += '[' + formatMs(e.timeNs) + ',';
        if (e.on) {
            char hz[32];
            std::snprintf(hz, sizeof hz, "%.2f",
                          static_cast<double>(costs::kPitHz) / static_cast<double>(e.divisor));
            line += hz;
        } else {
            line += '0';
        }
        line += ']';
    }
    line += "]}\n";
    speakerSinceFlip_.clear();
    trace_ << line;
    if (options_.traceEachFlip) trace_.flush();
}

bool HeadlessHost::finish(Machine& machine, std::string* error) {
    drainSpeaker(machine);
    if (options_.paceReport) std::cerr << paceReport_.text(machine.vga.refreshPeriodNs());
    bool ok = true;
    auto fail = [&](const std::string& fault) {
        if (error && ok) *error = fault;
        ok = false;
    };
    if (trace_.is_open()) {
        trace_.close();
        if (!trace_) fail(options_.tracePath + ": cannot write the trace file");
    }
    if (renderer_) {
        renderer_->renderUntil(machine.now(), samples_);
        std::string wavError;
        if (!writeWav(options_.wavPath, kWavSampleRate, samples_, &wavError)) fail(wavError);
    }
    std::string demoError;
    if (!writeDemo(&demoError)) fail(demoError);
    for (const ScreenshotRequest& shot : options_.timedShots) {
        std::cerr << shot.path << ": not written; the run ended before " << shot.flip << " ms\n";
    }
    for (const ScreenshotRequest& shot : options_.shots) {
        std::cerr << shot.path << ": not written; the run ended at flip " << flipCount_
                  << ", before flip " << shot.flip << " was shown\n";
    }
    return ok;
}

}  // namespace zk
