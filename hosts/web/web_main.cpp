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
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/flow/program.h"
#include "game/flow/startup.h"
#include "hosts/headless/headless_host.h"
#include "hosts/web/browser_inputs.h"
#include "hosts/web/test_run.h"
#include "hosts/web/url_query.h"
#include "hosts/web/web_bridge.h"
#include "hosts/web/web_host.h"
#include "kit/run/pacing.h"
#include "kit/settings/settings.h"
#include "machine/machine.h"

namespace {

constexpr const char* kDataDirectory = "/data";
constexpr const char* kReplayFile = "/tmp/replay.rec";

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

// One game, from start-up to its end; its exit code.
int playOnce() {
    const auto query = zk::parseQuery(zk::web::pageSearch());
    std::vector<std::string> warnings;
    zk::Settings settings;
    if (const auto text = zk::web::storageGet("settings.ini"))
        zk::parseSettings(*text, "settings.ini", settings, warnings);
    zk::applyEnvironment(zk::queryAsEnvironment(query), settings, warnings, zk::queryNaming());
    for (const std::string& w : warnings) zk::web::printLine("zandork: " + w);

    const bool test = query.count("test") && query.at("test") == "1";
    std::unique_ptr<zk::HeadlessHost> follower;
    zk::web::WebHostOptions options;
    options.settings = settings;
    if (test) {
        zk::HeadlessOptions replay;
        std::string fault = zk::web::prepareReplay(query, kReplayFile, replay);
        if (fault.empty()) {
            follower = std::make_unique<zk::HeadlessHost>(replay, std::vector<zk::ScriptEvent>{});
            if (std::string error; !follower->open(&error))
                fault = zk::web::aboutTheAddress(error, kReplayFile, query);
        }
        if (!fault.empty()) {
            zk::web::printLine("zandork: " + fault);
            zk::web::testResult("{\"error\":" + zk::web::jsonString(fault) + "}");
            return 1;
        }
        options.follower = follower.get();
        if (query.count("shots")) options.shotFlips = zk::web::flipList(query.at("shots"));
    } else {
        restoreBestTimes();
    }

    zk::MachineConfig config;
    config.ega = settings.ega;
    config.directory = kDataDirectory;
    zk::paceMachine(config, settings.fps);
    zk::Machine machine(config);
    if (settings.displayLocked) {
        // The page measures its display over its first frames.
        for (int i = 0; i < 20 && zk::web::pageRefreshHz() <= 0; ++i) zk::web::yieldMs(50);
        const double hz = zk::web::pageRefreshHz();
        if (hz > 0) {
            const int n = zk::refreshesPerFrame(hz);
            machine.setFlipInterval(std::llround(n * 1e9 / hz));
            zk::web::printLine("zandork: pace: " + zk::describePace(n, hz) +
                               ", locked to the display");
        }
    }
    if (follower) follower->prepare(machine);

    zk::web::WebHost host(options);
    machine.attachHost(&host);
    int code = 0;
    try {
        code = zk::runProgram(machine, {}, [&](zk::Game& game) {
            host.attachGame(&game);
            if (follower) follower->attachGame(&game);
        });
    } catch (const zk::HeadlessStop& stop) {
        if (const std::string said = zk::web::aboutTheAddress(stop.message, kReplayFile, query);
            said != stop.message)
            zk::web::printLine("zandork: " + said);
        else if (!stop.message.empty())
            zk::web::printLine(stop.message);
        code = stop.exitCode;
    }
    host.attachGame(nullptr);
    if (follower) {
        follower->attachGame(nullptr);
        zk::web::testResult(follower->replayOutcome().empty()
                                ? "{\"exit\":" + std::to_string(code) + "}"
                                : follower->replayOutcome());
    }
    machine.attachHost(nullptr);
    return code;
}

}  // namespace

// The page turns KeyboardEvent.code into the numbers the bindings use.
extern "C" EMSCRIPTEN_KEEPALIVE int zk_dom_key(const char* code) {
    return code ? zk::keyFromDomCode(code).value_or(0) : 0;
}

int main() {
    for (;;) {
        const int code = playOnce();
        zk::web::programEnded(code);
        while (!zk::web::restartRequested()) zk::web::yieldMs(100);
    }
}
