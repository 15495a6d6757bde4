// The game in a browser page. Its files are built into the page (/data); "best" and the
// settings text live in the page's storage; the address's query sets what the window's
// environment would (?adapter=ega, ?fps=N, ?pace=display). When the game ends, the page
// offers another.
//
// Test runs (?test=1&mission=N&replay=URL&shots=F1,F2&fps=0, hosts/web/test_run.h) replay
// a mission recording as `zandork-headless --mission N --replay` does and hand the page
// the pictures after the listed flips and the replay's outcome; the page gives them a
// storage of their own, so the player's records and settings are never touched.

#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/flow/startup.h"
#include "hosts/web/browser_inputs.h"
#include "hosts/web/page_port.h"
#include "hosts/web/test_run.h"
#include "hosts/web/url_query.h"
#include "hosts/web/web_bridge.h"
#include "kit/audio/speaker_pump.h"
#include "kit/input/input_tap.h"
#include "kit/picture/picture_tap.h"
#include "kit/run/freeze_tap.h"
#include "kit/run/pacing.h"
#include "kit/run/real_time.h"
#include "kit/run/runner.h"
#include "kit/settings/settings.h"
#include "kit/taps/kept_run_tap.h"
#include "kit/taps/key_recording_tap.h"
#include "kit/taps/key_script_tap.h"
#include "kit/taps/replay_tap.h"

namespace {

constexpr const char* kDataDirectory = "/data";
constexpr const char* kReplayFile = "/tmp/replay.rec";
constexpr const char* kRecordingFile = "/tmp/zandork.rec";

// Emulated time runs this far behind the page's clock. An event is stamped when it
// happens and handed over at the next yield; running behind by more than the longest
// stretch between two yields keeps every stamp ahead of the game, so each change lands
// at its own moment (a press and its release inside one frame both count). It is about
// what the sound queue adds anyway, so picture, sound and keys stay together.
constexpr int64_t kBehindPageNs = 25'000'000;
// Never keep the page from drawing for long, even when the game is behind.
constexpr int64_t kLongestBusyNs = 120'000'000;
// Running unpaced (test runs), the browser still gets the thread this often.
constexpr int64_t kUnpacedSliceNs = 30'000'000;

// The best times the page kept, put where the game reads them. When what is kept cannot
// be read (the page has said so), the game plays with no records, as it does on the
// desktop, and none of its times are stored over what is kept.
void restoreBestTimes() {
    const std::string path = std::string(kDataDirectory) + "/best";
    const std::optional<std::string> hex = zk::web::storedBest();
    const auto times = hex ? zk::web::bestTimesFromText(*hex) : std::nullopt;
    if (!times) {
        if (!hex || !hex->empty()) std::remove(path.c_str());
        return;
    }
    const auto bytes = zk::encodeBestTimes(*times);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The game played, the player at the keys: input, sound, the best times kept, standing
// still while the tab is hidden or the page holds it (its help, its settings), the
// page's clock, the picture, and the keys recorded for a download (kRecordingFile).
int playByHand(const zk::Settings& settings, const zk::MachineConfig& config) {
    restoreBestTimes();
    zk::web::PagePort port(settings.bindings);
    zk::Runner runner(config);
    runner.setStartSound(static_cast<uint8_t>(settings.sound.value_or(1)));
    runner.setSay([](const std::string& message) { zk::web::printLine("zandork: " + message); });
    if (settings.displayLocked) {
        // The page measures its display over its first frames.
        for (int i = 0; i < 20 && zk::web::pageRefreshHz() <= 0; ++i) zk::web::yieldMs(50);
        if (const double hz = zk::web::pageRefreshHz(); hz > 0)
            runner.say(zk::lockToDisplay(runner.machine(), hz));
    }
    zk::InputTap input(port, settings.bindings);
    runner.add(input);
    zk::SpeakerPump speaker(port, 44100, settings.volume);
    runner.add(speaker);
    zk::web::BestTimesMirror best;
    runner.add(best);
    zk::KeptRunTap keptRuns;  // beside "best" in the page's files; its storage comes later
    runner.add(keptRuns);
    zk::RealTimeRules rules;
    rules.lagNs = kBehindPageNs;
    rules.longestBusyNs = kLongestBusyNs;
    zk::RealTime realTime(port, rules, &input);
    port.setRealTime(&realTime);
    static constexpr bool kStandStillWhenHidden = true;
    zk::FreezeTap freeze(port, input, realTime, nullptr, nullptr, kStandStillWhenHidden);
    runner.add(freeze);
    runner.add(realTime);
    zk::PictureTap picture(port, nullptr, false);
    runner.add(picture);
    // Each game's recording is written where the download reads it as it goes: the last
    // game's is let go first (a file already there would be replaced only at the end).
    std::remove(kRecordingFile);
    zk::KeyRecordingTap recording(
        kRecordingFile,
        zk::RecordingHeader{settings.fps, settings.ega, {}, settings.sound.value_or(1)});
    runner.add(recording);
    if (std::string error; !runner.open(&error)) runner.say(error);
    const int code = runner.run({});
    (void)runner.finish();
    return code;
}

// A test run: a mission recording replayed as `zandork-headless --mission N --replay`
// does, as fast as it can, the player's input ignored; the page gets the pictures after
// the listed flips and the replay's outcome.
int playTest(const zk::web::Query& query, const zk::MachineConfig& config) {
    zk::web::TestRun test;
    const std::string fault = zk::web::prepareReplay(query, kReplayFile, test);
    if (!fault.empty()) {
        zk::web::printLine("zandork: " + fault);
        zk::web::testResult("{\"error\":" + zk::web::jsonString(fault) + "}");
        return 1;
    }
    zk::web::PagePort port(zk::Settings{}.bindings);
    zk::Runner runner(config);
    runner.setSay([&query](const std::string& message) {
        zk::web::printLine("zandork: " + zk::web::aboutTheAddress(message, kReplayFile, query));
    });
    zk::OneMissionTap mission(test.mission);
    if (test.mission != 0) runner.add(mission);
    zk::ReplayTap replay(test.replayPath, nullptr);
    if (!test.replayPath.empty()) runner.add(replay);
    zk::KeyScriptTap nobodyAtTheKeys({});
    runner.add(nobodyAtTheKeys);
    zk::RealTimeRules rules;
    rules.paced = false;
    rules.longestBusyNs = kUnpacedSliceNs;
    zk::RealTime realTime(port, rules, nullptr);
    runner.add(realTime);
    zk::web::TestShotTap shots(query.count("shots") ? zk::web::flipList(query.at("shots"))
                                                    : std::vector<int>{});
    runner.add(shots);
    zk::PictureTap picture(port, nullptr, false);
    runner.add(picture);
    if (std::string error; !runner.open(&error)) {
        const std::string said = zk::web::aboutTheAddress(error, kReplayFile, query);
        zk::web::printLine("zandork: " + said);
        zk::web::testResult("{\"error\":" + zk::web::jsonString(said) + "}");
        return 1;
    }
    const int code = runner.run({});
    (void)runner.finish();
    zk::web::testResult(replay.outcome().empty() ? "{\"exit\":" + std::to_string(code) + "}"
                                                 : replay.outcome());
    return code;
}

// One game, from start-up to its end; its exit code.
int playOnce() {
    const auto query = zk::parseQuery(zk::web::pageSearch());
    std::vector<std::string> warnings;
    zk::Settings settings;
    if (const auto text = zk::web::storageGet("settings.ini"))
        zk::parseSettings(*text, "settings.ini", settings, warnings);
    zk::applyEnvironment(zk::queryAsEnvironment(query), settings, warnings, zk::queryNaming());
    for (const std::string& w : warnings) zk::web::printLine("zandork: " + w);

    zk::MachineConfig config;
    config.ega = settings.ega;
    config.directory = kDataDirectory;
    zk::paceMachine(config, settings.fps);
    const bool test = query.count("test") && query.at("test") == "1";
    return test ? playTest(query, config) : playByHand(settings, config);
}

}  // namespace

// The page turns KeyboardEvent.code into the numbers the bindings use.
extern "C" EMSCRIPTEN_KEEPALIVE int zk_dom_key(const char* code) {
    return code ? zk::keyFromDomCode(code).value_or(0) : 0;
}

// The keys of the game being played (or the last one), as a key script the headless
// runner replays: the page offers it as a download. The caller frees it (Module._free).
extern "C" EMSCRIPTEN_KEEPALIVE char* zk_recording_text() {
    std::ifstream in(kRecordingFile, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

int main() {
    for (;;) {
        const int code = playOnce();
        zk::web::programEnded(code);
        while (!zk::web::restartRequested()) zk::web::yieldMs(100);
    }
}
