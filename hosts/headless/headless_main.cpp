// zandork-headless: the game on emulated time alone, driven by a key script, recorded
// to screenshots, a WAV and a trace.

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "kit/run/pacing.h"
#include "kit/run/standard_streams.h"
#include "kit/run/text.h"
#ifdef ZANDORK_PNG
#include "kit/picture/png_io.h"
#endif
#include "game/flow/program.h"
#include "hosts/headless/headless_host.h"
#include "machine/machine.h"

int main(int argc, char** argv) {
    zk::keepStandardStreamsOpen();
    const std::vector<std::string> args(argv + 1, argv + argc);
    zk::HeadlessOptions options;
#ifdef ZANDORK_PNG
    options.writeShot = zk::writePngRgb;
#endif
    std::string error;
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
        auto loaded = zk::parseKeyScript(options.inputText, options.inputPath, &error);
        if (!loaded) {
            std::cerr << error << "\n";
            return 2;
        }
        script = std::move(*loaded);
    }

    if (std::error_code ec; !std::filesystem::is_directory(options.dataDirectory, ec)) {
        std::cerr << "zandork-headless: "
                  << zk::text::printable(options.dataDirectory, zk::text::kShownNameBytes)
                  << ": no such directory; the game's files are looked for there (--data)\n";
        return 1;
    }
    zk::MachineConfig config;
    config.ega = options.ega;
    config.directory = options.dataDirectory;
    zk::paceMachine(config, options.fps);
    zk::Machine machine(config);
    // A signal while the game waits for another's lock on "best" gives the wait up.
    machine.dos.stopWaiting = zk::endSignalPending;
    const std::vector<std::string> gameArgs = options.gameArgs;
    const auto startSound = static_cast<uint8_t>(options.startSound);
    zk::HeadlessHost host(std::move(options), std::move(script));
    if (!host.open(&error)) {
        std::cerr << error << "\n";
        return 1;
    }
    host.prepare(machine);
    machine.attachHost(&host);
    zk::installEndSignals();

    int exitCode = 0;
    try {
        exitCode = zk::runProgram(machine, gameArgs, [&host, startSound](zk::Game& game) {
            game.startSoundSetting = startSound;
            host.attachGame(&game);
        });
    } catch (const zk::HeadlessStop& stop) {
        if (!stop.message.empty()) std::cerr << stop.message << "\n";
        exitCode = stop.exitCode;
    }
    host.attachGame(nullptr);  // the game is gone; only the recordings remain
    machine.attachHost(nullptr);
    if (!host.finish(machine, &error)) {
        std::cerr << error << "\n";
        if (exitCode == 0) exitCode = 1;
    }
    return exitCode;
}
