// zandork-headless: the game on emulated time alone, driven by a key script, recorded
// to screenshots, a WAV and a trace.

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "files/printable.h"
#include "hosts/headless/headless_run.h"
#include "kit/run/end_signals.h"
#include "kit/run/standard_streams.h"
#ifdef ZANDORK_PNG
#include "kit/picture/png_io.h"
#endif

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
    if (!runner.finish() && exitCode == 0) exitCode = 1;
    return exitCode;
}
