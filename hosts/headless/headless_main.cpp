// zandork-headless: the game on emulated time alone, driven by a key script, recorded
// to screenshots, a WAV and a trace.

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "files/printable.h"
#include "hosts/headless/headless_run.h"
#include "hosts/headless/headless_verify.h"
#include "kit/run/end_signals.h"
#include "kit/run/standard_streams.h"
#include "kit/settings/data_home.h"
#include "kit/settings/settings.h"
#ifdef ZANDORK_PNG
#include "kit/picture/png_io.h"
#endif

namespace {

// Without --data, the game's files are found as the window finds them, so that a window's
// recording replays on the player's own data: false, said, when there are none.
bool findPlayersData(const char* argv0, zk::HeadlessOptions& options) {
    // An environment variable set to nothing counts as unset here, so an empty one does not hide
    // the next place to look.
    const zk::EnvLookup env = [](const char* name) -> const char* {
        const char* value = std::getenv(name);
        return value && *value ? value : nullptr;
    };
    // Only the data setting counts here; the window's other settings are the window's.
    std::vector<std::string> windowWarnings, warnings;
    // What loadSettings complains of goes to a list that is not printed; only the warnings of the
    // search itself are.
    const std::string configured = zk::loadSettings(env, windowWarnings).data;
    const std::filesystem::path program = zk::runningProgram(argv0);
    const std::filesystem::path found = zk::findDataDirectory(configured, env, program, warnings);
    for (const std::string& w : warnings) std::cerr << "zandork-headless: " << w << "\n";
    // A directory named in the settings is not checked for game files here; main still refuses it
    // when it is no directory.
    if (configured.empty() && !zk::holdsGameData(found)) {
        std::cerr << "zandork-headless: the game's files are neither here nor installed "
                     "beside the program nor in the player's copy of them; --data DIR says "
                     "where they are\n";
        return false;
    }
    options.dataDirectory = found.string();
    return true;
}

}  // namespace

// Exit code 2 means the command line or the key script was refused, 1 that data or an output
// failed; otherwise the runner's own code is passed on.
int main(int argc, char** argv) {
    // Comes before any file is opened: on POSIX a file opened while descriptor 2 is closed can be
    // given that number, and text for std::cerr would land in it.
    zk::keepStandardStreamsOpen();
    const std::vector<std::string> args(argv + 1, argv + argc);
    zk::HeadlessOptions options;
#ifdef ZANDORK_PNG
    // Must be set before parsing, which refuses --shot and --shot-at while writeShot is empty.
    options.writeShot = zk::writePngRgb;
#endif
    std::string error;
    // Help is looked for before parsing, so it is shown even beside a bad option.
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::cout << zk::headlessUsage();
            return 0;
        }
    }
    if (!zk::parseHeadlessCommandLine(args, options, &error)) {
        std::cerr << "zandork-headless: " << error << "\n" << zk::headlessUsage();
        return 2;
    }
    std::vector<zk::ScriptEvent> script;
    if (!options.inputPath.empty()) {
        // The keys come from the text kept by the parser; the path is passed along with it and the
        // file is not opened again.
        auto loaded = zk::parseKeyScript(options.inputText, options.inputPath, &error);
        if (!loaded) {
            std::cerr << error << "\n";
            return 2;
        }
        script = std::move(*loaded);
    }

    if (!options.dataGiven && !findPlayersData(argv[0], options)) return 1;
    // With the error_code form a failed lookup gives false instead of throwing, and so ends in the
    // same message.
    if (std::error_code ec; !std::filesystem::is_directory(options.dataDirectory, ec)) {
        std::cerr << "zandork-headless: "
                  << zk::text::printable(options.dataDirectory, zk::text::kShownNameBytes)
                  << ": no such directory; the game's files are looked for there (--data)\n";
        return 1;
    }
    // Branches off only now because verifying needs the data directory settled above, but none of
    // the runner or the taps below.
    if (!options.verifyPath.empty()) return zk::verifyRunFile(options);
    zk::Runner runner(zk::headlessMachine(options));
    runner.setStartSound(static_cast<uint8_t>(options.startSound));
    zk::HeadlessRun taps(options, std::move(script));
    taps.addTo(runner);
    if (!runner.open(&error)) {
        std::cerr << error << "\n";
        return 1;
    }
    zk::installEndSignals();
    int exitCode = runner.run(options.gameArgs);
    // finish is called whatever the run returned. Its failure turns only a 0 into 1: a run that
    // ended with 4 still exits with 4.
    if (!runner.finish() && exitCode == 0) exitCode = 1;
    if (exitCode == 0 && !options.runOutPath.empty() && !zk::writeRunOut(options)) exitCode = 1;
    return exitCode;
}
