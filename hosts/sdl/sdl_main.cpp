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
//   ZANDORK_VERBOSE     1 says on standard error how the picture is drawn, the pace and
//                       where the data is, and lets the sound library's own complaints
//                       through

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/printable.h"
#include "hosts/sdl/message_box.h"
#include "hosts/sdl/quiet_sound_library.h"
#include "hosts/sdl/window_port.h"
#include "kit/audio/speaker_pump.h"
#include "kit/input/input_tap.h"
#include "kit/overlay/overlay.h"
#include "kit/picture/picture_tap.h"
#include "kit/run/end_signals.h"
#include "kit/run/freeze_tap.h"
#include "kit/run/pacing.h"
#include "kit/run/real_time.h"
#include "kit/run/runner.h"
#include "kit/run/standard_streams.h"
#include "kit/run/text.h"
#include "kit/runs/run_file.h"
#include "kit/runs/run_store.h"
#include "kit/settings/data_home.h"
#include "kit/settings/kept_settings.h"
#include "kit/settings/settings.h"
#include "kit/taps/kept_run_tap.h"
#include "kit/taps/key_recording_tap.h"
#include "kit/taps/pace_report_tap.h"
#include "kit/taps/run_replay_tap.h"
#include "kit/taps/trace_tap.h"
#include "machine/machine.h"

namespace {

const char* env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

bool withoutTerminal() {
    return !isatty(STDERR_FILENO) && !isatty(STDOUT_FILENO);
}

// A fault that stops the game, on standard error; started from a desktop menu nobody
// reads that, so with no terminal it is shown in a message box as well, which an end
// signal closes.
void tellFatal(const std::string& message) {
    std::fprintf(stderr, "zandork: %s\n", message.c_str());
    if (withoutTerminal()) zk::sdl::showErrorUntilClosedOrEnded(message);
}

// Ends a run the regular way when asked by a flag (Esc while a run is watched).
class StopWhenAsked final : public zk::Tap {
  public:
    explicit StopWhenAsked(const bool& asked) : asked_(asked) {}
    void onPoll(zk::Runner&) override {
        if (asked_) throw zk::RunStop{0, ""};
    }

  private:
    const bool& asked_;
};

}  // namespace

int main(int argc, char** argv) {
    const auto startedAt = std::chrono::steady_clock::now();
    zk::keepStandardStreamsOpen();
    std::vector<std::string> warnings;
    zk::Settings settings = zk::loadSettings(env, warnings);
    const std::filesystem::path program = zk::runningProgram(argv[0]);
    const std::filesystem::path data = zk::findDataDirectory(settings.data, env, program, warnings);
    for (const std::string& w : warnings) std::fprintf(stderr, "zandork: %s\n", w.c_str());
    if (settings.data.empty() && !zk::holdsGameData(data)) {
        tellFatal(zk::noGameDataMessage(env, program));
        return 1;
    }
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
    std::vector<std::string> args(argv + 1, argv + argc);
    // zandork --watch N: the flight of mission N's best time, kept beside "best", played
    // again as it was flown. The game's own command line is left as it was.
    std::optional<zk::Run> watched;
    if (!args.empty() && args[0] == "--watch") {
        int mission = 0;
        if (args.size() != 2 || !zk::text::parseNumber(args[1], mission) || mission < 1 ||
            mission > 10) {
            std::fprintf(stderr, "zandork: --watch wants a mission from 1 to 10\n");
            return 2;
        }
        std::string error;
        watched =
            zk::loadRun(zk::keptRunPath(data, static_cast<uint8_t>(mission)).string(), &error);
        if (!watched) {
            tellFatal("no kept run of mission " + std::to_string(mission) + " to watch (" + error +
                      "); a mission won in a new best time keeps one");
            return 1;
        }
        args.clear();
    }
    const char* verbose = env("ZANDORK_VERBOSE");
    const bool sayHow = verbose && zk::yesNo(verbose).value_or(false);
    // Without a sound device the sound library would fill standard error with its search;
    // the one line "no sound (...)" says it.
    if (!sayHow) zk::sdl::quietSoundLibrary();

    // A fault of the game's own files, said again in a box once the window is gone.
    std::string dataFault;
    int code = 1;
    try {
        zk::sdl::WindowOptions options;
        options.settings = settings;
        // Without a home for pictures a screenshot says so: never into the game's data.
        options.screenshotFallback.clear();
        if (sayHow) options.startedAt = startedAt;
        zk::sdl::WindowPort port(options);

        zk::Runner runner(config);
        runner.setStartSound(static_cast<uint8_t>(settings.sound.value_or(1)));
        runner.setSay([](const std::string& message) {
            std::fprintf(stderr, "zandork: %s\n", message.c_str());
        });
        // The player's keys, the sound, standing still while away, real time, the picture:
        // in that order at every poll.
        zk::InputTap input(port, settings.bindings);
        runner.add(input);
        zk::SpeakerPump speaker(port, 44100, settings.volume);
        runner.add(speaker);
        zk::KeptRunTap keptRuns;  // the flight of every best time, beside "best"
        if (!watched) runner.add(keptRuns);
        // Watching, the run flies the ship: the player's keys reach it not; Esc stops it.
        bool stopWatching = false;
        StopWhenAsked stopWhenAsked(stopWatching);
        std::optional<zk::RunReplayTap> replay;
        if (watched) {
            replay.emplace(*watched, zk::RunStartFrom::Run);
            runner.add(*replay);
            runner.add(stopWhenAsked);
        }
        // The window's own words: the keys on the title, help, options, notices.
        zk::Overlay overlay(settings, zk::loadOverlayFont(data));
        runner.add(overlay);
        overlay.apply = [&port](const zk::Settings& s) { port.applySettings(s); };
        const std::string settingsFile = zk::settingsPath(env);
        overlay.keep = [&settingsFile](const std::vector<zk::SettingLine>& lines) {
            if (settingsFile.empty())
                return std::string("no settings folder: the options are not kept");
            return zk::keepSettingLines(settingsFile, lines, "the options are",
                                        zk::endSignalPending);
        };
        const zk::KeyUsage escape = *zk::keyFromName("escape");
        input.funnel().setCapture(
            [&](zk::KeyUsage key, bool down) {
                if (!watched) return overlay.takeKey(key, down);
                if (down && key == escape) stopWatching = true;
                // A picture may still be taken.
                return settings.bindings.actionOfKey(key) != zk::Action::Screenshot;
            },
            [&](zk::PadInput pad, bool down) { return watched || overlay.takePad(pad, down); });
        input.funnel().setHostActions([&port, &overlay](zk::Action action) {
            if (action != zk::Action::Screenshot) return overlay.hostAction(action);
            const std::string said = port.takeScreenshot();
            std::fprintf(stderr, "zandork: %s\n", said.c_str());
            // In the window, where it went; the terminal has both names.
            const std::string saved = "screenshot saved: ";
            if (said.rfind(saved, 0) == 0)
                overlay.say("Picture saved in " +
                            std::filesystem::path(
                                said.substr(saved.size(), said.find(" and ") - saved.size()))
                                .parent_path()
                                .string());
            else
                overlay.say(said);
        });
        for (const std::string& w : warnings) overlay.say(w);
        zk::RealTimeRules rules;
        // Where no picture changes, the machine runs ahead of real time by up to a little
        // more than a page at 35 per second before the window waits, so that play never
        // waits twice a page: every wake-up costs more than the emulation it waits for.
        rules.waitAheadNs = 30'000'000;
        rules.unpacedStartNs = 2'000'000'000;
        zk::RealTime realTime(port, rules, &input);
        zk::PictureTap picture(port, &realTime, settings.displayLocked);
        picture.setOverlay(&overlay);
        zk::FreezeTap freeze(port, input, realTime, &picture, &overlay, settings.freezeUnfocused);
        runner.add(freeze);
        runner.add(realTime);
        zk::PaceReportTap paceReport;
        if (settings.paceReport) runner.add(paceReport);
        runner.add(picture);
        zk::SoundChoiceTap soundChoice(settings.sound, [](int sound) {
            return zk::keepSoundSetting(zk::settingsPath(env), sound, zk::endSignalPending);
        });
        if (!watched) runner.add(soundChoice);
        std::unique_ptr<zk::KeyRecordingTap> recording;
        if (const char* path = env("ZANDORK_RECORD"); path && !watched) {
            recording = std::make_unique<zk::KeyRecordingTap>(
                path,
                zk::RecordingHeader{settings.fps, settings.ega, args, settings.sound.value_or(1)});
            runner.add(*recording);
        }
        std::unique_ptr<zk::TraceTap> trace;
        if (const char* path = env("ZANDORK_TRACE")) {
            trace = std::make_unique<zk::TraceTap>(path, zk::TraceDetail::Summary, true);
            runner.add(*trace);
        }
        if (std::string error; !runner.open(&error)) {
            std::fprintf(stderr, "zandork: %s\n", error.c_str());
            return 1;
        }

        if (sayHow)
            std::fprintf(stderr, "zandork: picture: %s; data: %s\n",
                         port.pictureDescription().c_str(),
                         zk::text::printable(data.string(), zk::text::kShownNameBytes).c_str());
        // The pace in use: the display's, or the modelled display's; said when asked
        // for, or when the display's pace was asked for and cannot be had.
        const double hz = settings.displayLocked ? port.displayRefreshHz() : 0;
        if (settings.displayLocked) {
            const std::string locked = zk::lockToDisplay(runner.machine(), hz);
            if (sayHow || hz <= 0) runner.say(locked);
        }
        if (hz <= 0 && (sayHow || settings.displayLocked))
            runner.say(zk::describeMachinePace(runner.machine(), settings.fps));

        zk::installEndSignals();
        code = runner.run(args);
        // The game's own last words on a fault (a data file it could not use) went to
        // standard output; where they were read from, and what to do, to standard error.
        const auto& printed = runner.machine().dos.printed();
        if (code != 0 && code != zk::kForcedEndExitCode && !printed.empty()) {
            const std::string advice = zk::dataFaultAdvice(data);
            std::fprintf(stderr, "zandork: %s\n", advice.c_str());
            dataFault = printed.back() + "\n\n" + advice;
        }
        (void)runner.finish();
        if (replay && !stopWatching) {
            // The time shown at the end, over the last picture, for a few seconds or until
            // the window is closed.
            const zk::RunOutcome& o = replay->outcome();
            const std::string said =
                o.end == zk::RunOutcome::End::Won
                    ? "Mission " + std::to_string(watched->mission) + " won in " +
                          std::to_string(o.timePoints) + " time points, as kept"
                    : "The kept run of mission " + std::to_string(watched->mission) +
                          " does not win on this data";
            runner.say(said);
            overlay.say(said);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (std::chrono::steady_clock::now() < until && port.closeRequests() == 0 &&
                   !stopWatching && !zk::endSignalPending()) {
                picture.redrawIfNeeded();
                port.wait(100'000'000);
            }
        }
        zk::restoreEndSignals();
    } catch (const std::exception& e) {
        tellFatal(e.what());
        return 1;
    }
    if (!dataFault.empty() && withoutTerminal()) zk::sdl::showErrorUntilClosedOrEnded(dataFault);
    return code;
}
