// The game in a window. The command line is the game's own (nothing, "e" or "v");
// everything about the window comes from the environment:
//   ZANDORK_DATA        the directory that holds the game's files (default: the current one)
//   ZANDORK_FPS         frames per second of play (default 35; 0 runs unpaced)
//   ZANDORK_SCALE       the window's size in multiples of 320 x 240 (default 3)
//   ZANDORK_FULLSCREEN  1 starts in fullscreen (Alt+Enter switches at any time)

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "hosts/sdl/sdl_host.h"
#include "platform/costs.h"
#include "platform/machine.h"
#include "shell/program.h"

namespace {

const char* env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// A whole number from the environment, or the default when it is unset or unusable.
long envNumber(const char* name, long fallback, long lowest, long highest) {
    const char* text = env(name);
    if (!text) return fallback;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < lowest || value > highest) {
        std::fprintf(stderr, "zandork: ignoring %s=%s (expected %ld to %ld)\n", name, text, lowest,
                     highest);
        return fallback;
    }
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    zk::MachineConfig config;
    // A modelled EGA instead of the VGA, for players who miss the look.
    if (const char* adapter = env("ZANDORK_ADAPTER")) {
        std::string name = adapter;
        if (name == "ega") {
            config.ega = true;
        } else if (name != "vga") {
            std::fprintf(stderr, "zandork: ignoring ZANDORK_ADAPTER=%s (expected vga or ega)\n",
                         adapter);
        }
    }
    config.directory = env("ZANDORK_DATA") ? env("ZANDORK_DATA") : ".";
    config.flipIntervalNs = zk::costs::kDefaultFlipIntervalNs;
    if (long fps = envNumber("ZANDORK_FPS", -1, 0, 1000); fps >= 0)
        config.flipIntervalNs = fps == 0 ? 0 : 1'000'000'000 / fps;

    zk::sdl::SdlHostOptions options;
    options.scale = static_cast<int>(envNumber("ZANDORK_SCALE", 3, 1, 16));
    options.fullscreen = envNumber("ZANDORK_FULLSCREEN", 0, 0, 1) == 1;

    try {
        zk::Machine machine(config);
        zk::sdl::SdlHost host(options);
        machine.attachHost(&host);
        std::vector<std::string> args(argv + 1, argv + argc);
        int code = zk::runProgram(machine, args);
        machine.attachHost(nullptr);
        return code;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zandork: %s\n", e.what());
        return 1;
    }
}
