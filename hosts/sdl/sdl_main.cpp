// The game in a window. The command line is the game's own (nothing, "e" or "v");
// everything about the window comes from the settings file in the XDG config home
// (zandork/settings.ini) and from the environment, which wins:
//   ZANDORK_DATA        the directory that holds the game's files (default: the current
//                       one when the game is there, else the player's copy of the
//                       installed data in the XDG data home)
//   ZANDORK_FPS         frames per second of play (default 35; 0 runs unpaced)
//   ZANDORK_PACE        exact (default: 35 fps, two refreshes of the modelled display) or
//                       display (whole refreshes of the monitor nearest 35 fps, vsync)
//   ZANDORK_PACE_REPORT yes: at the end, how long each page was shown
//   ZANDORK_SCALE       the window's size in multiples of 320 x 240 (default 3)
//   ZANDORK_FULLSCREEN  1 starts in fullscreen (Alt+Enter switches at any time)
//   ZANDORK_ADAPTER     vga, or ega for a modelled EGA
//   ZANDORK_SCALING     sharp, whole or stretch;  ZANDORK_ASPECT  4:3 or square
//   ZANDORK_RENDERER    auto, gpu or cpu
//   ZANDORK_RECORD      a file to record the keys in, replayable by zandork-headless
//   ZANDORK_TRACE       a file for the headless runner's trace of this run
//   ZANDORK_VERBOSE     1 says on standard error how the picture is drawn

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "files/file_read.h"
#include "files/file_write.h"
#include "game/flow/program.h"
#include "hosts/headless/headless_host.h"
#include "hosts/sdl/sdl_host.h"
#include "kit/input/key_recording.h"
#include "kit/run/end_signals.h"
#include "kit/run/pacing.h"
#include "kit/run/standard_streams.h"
#include "kit/run/text.h"
#include "kit/settings/data_home.h"
#include "kit/settings/kept_settings.h"
#include "kit/settings/settings.h"
#include "machine/costs.h"
#include "machine/machine.h"

namespace {

const char* env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// A fault that stops the game, on standard error; started from a desktop menu nobody
// reads that, so with no terminal it is shown in a message box as well.
void tellFatal(const std::string& message) {
    std::fprintf(stderr, "zandork: %s\n", message.c_str());
    if (isatty(STDERR_FILENO) || isatty(STDOUT_FILENO)) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Kraventolimus Zandork", message.c_str(),
                             nullptr);
}

std::filesystem::path programPath(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return self;
    return std::filesystem::absolute(argv0, ec);
}

}  // namespace

int main(int argc, char** argv) {
    const auto startedAt = std::chrono::steady_clock::now();
    zk::keepStandardStreamsOpen();
    std::vector<std::string> warnings;
    zk::Settings settings = zk::loadSettings(env, warnings);
    const std::filesystem::path data =
        zk::findDataDirectory(settings.data, env, programPath(argv[0]), warnings);
    for (const std::string& w : warnings) std::fprintf(stderr, "zandork: %s\n", w.c_str());
    if (std::error_code ec; !std::filesystem::is_directory(data, ec)) {
        tellFatal(zk::text::printable(data.string(), zk::text::kShownNameBytes) +
                  ": no such directory; the game's files are looked for there "
                  "(ZANDORK_DATA, or the data setting)");
        return 1;
    }

    zk::MachineConfig config;
    config.ega = settings.ega;
    config.directory = data;
    zk::paceMachine(config, settings.fps);
    const std::vector<std::string> args(argv + 1, argv + argc);

    zk::KeyRecorder recorder;
    if (const char* path = env("ZANDORK_RECORD")) {
        std::string error;
        if (!recorder.open(path, {settings.fps, settings.ega, args, settings.sound.value_or(1)},
                           &error)) {
            std::fprintf(stderr, "zandork: %s\n", error.c_str());
            return 1;
        }
    }
    std::unique_ptr<zk::HeadlessHost> tracer;
    if (const char* path = env("ZANDORK_TRACE")) {
        zk::HeadlessOptions traceOptions;
        traceOptions.tracePath = path;
        traceOptions.traceEachFlip = true;
        tracer = std::make_unique<zk::HeadlessHost>(traceOptions, std::vector<zk::ScriptEvent>{});
        std::string error;
        if (!tracer->open(&error)) {
            std::fprintf(stderr, "zandork: %s\n", error.c_str());
            return 1;
        }
    }

    zk::sdl::SdlHostOptions options;
    options.settings = settings;
    options.recorder = recorder.isOpen() ? &recorder : nullptr;
    options.tracer = tracer.get();
    options.screenshotFallback = std::filesystem::absolute(data).lexically_normal().string();
    const char* verbose = env("ZANDORK_VERBOSE");
    const bool sayHow = verbose && zk::yesNo(verbose).value_or(false);
    if (sayHow) options.startedAt = startedAt;

    try {
        zk::Machine machine(config);
        // A signal while the game waits for another's lock on "best" gives the wait up.
        machine.dos.stopWaiting = zk::endSignalPending;
        zk::sdl::SdlHost host(options);
        if (sayHow)
            std::fprintf(stderr, "zandork: picture: %s; data: %s\n",
                         host.pictureDescription().c_str(),
                         zk::text::printable(data.string(), zk::text::kShownNameBytes).c_str());
        // The pace in use, said at start: the modelled display's, or the monitor's.
        const double modelledHz = 1e9 / static_cast<double>(machine.vga.refreshPeriodNs());
        if (settings.displayLocked) {
            const double hz = host.displayRefreshHz();
            if (hz > 0) {
                const int n = zk::refreshesPerFrame(hz);
                machine.setFlipInterval(std::llround(n * 1e9 / hz));
                std::fprintf(stderr, "zandork: pace: %s, locked to the display\n",
                             zk::describePace(n, hz).c_str());
            } else {
                std::fprintf(stderr, "zandork: the display's refresh rate is unknown\n");
            }
        }
        if (!settings.displayLocked || host.displayRefreshHz() <= 0) {
            if (machine.refreshesPerFlip() > 0)
                std::fprintf(stderr, "zandork: pace: %s of the modelled display\n",
                             zk::describePace(machine.refreshesPerFlip(), modelledHz).c_str());
            else if (machine.flipIntervalNs() > 0)
                std::fprintf(stderr, "zandork: pace: %d fps\n", settings.fps);
            else
                std::fprintf(stderr, "zandork: pace: unpaced\n");
        }
        machine.attachHost(&host);
        const int code = zk::runProgram(machine, args, [&](zk::Game& game) {
            game.startSoundSetting = static_cast<uint8_t>(settings.sound.value_or(1));
            host.attachGame(&game);
            if (tracer) tracer->attachGame(&game);
        });
        host.attachGame(nullptr);
        machine.attachHost(nullptr);
        // The game's own last words on a fault (a data file it could not use) went to
        // standard output.
        if (code != 0 && code != zk::kForcedEndExitCode && !machine.dos.printed().empty() &&
            !isatty(STDOUT_FILENO) && !isatty(STDERR_FILENO))
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Kraventolimus Zandork",
                                     machine.dos.printed().back().c_str(), nullptr);
        if (std::string error; !recorder.finish(host.flips(), machine.now(), code, &error))
            std::fprintf(stderr, "zandork: %s\n",
                         zk::text::printable(error, zk::text::kShownNameBytes).c_str());
        if (host.chosenSound() && host.chosenSound() != settings.sound)
            if (const std::string said = zk::keepSoundSetting(
                    zk::settingsPath(env), *host.chosenSound(), zk::endSignalPending);
                !said.empty())
                std::fprintf(stderr, "zandork: %s\n", said.c_str());
        if (settings.paceReport)
            std::fputs(host.paceReport().text(machine.vga.refreshPeriodNs()).c_str(), stderr);
        if (tracer) {
            tracer->attachGame(nullptr);
            std::string error;
            if (!tracer->finish(machine, &error))
                std::fprintf(stderr, "zandork: %s\n", error.c_str());
        }
        return code;
    } catch (const std::exception& e) {
        tellFatal(e.what());
        return 1;
    }
}
