/*
 * Checks a run file against the game data, or makes one from a mission recording. Both functions
 * stop at the first step that fails, put the reason on standard error and report the failure
 * through their return value.
 */
#include "hosts/headless/headless_verify.h"

#include <iostream>

#include "files/file_write.h"
#include "files/printable.h"
#include "kit/runs/run_verify.h"
#include "kit/settings/data_home.h"

namespace zk {

int verifyRunFile(const HeadlessOptions& options) {
    std::string error;
    const auto run = loadRun(options.verifyPath, &error);
    if (!run) {
        std::cerr << error << "\n";
        return 1;
    }
    // The directory is there: the command line's, or the player's data as the window
    // finds it.
    const std::filesystem::path data = options.dataDirectory;
    // Looked at after the run file has loaded, so an unreadable run is reported ahead of missing
    // data. Both give exit code 1.
    if (!holdsGameData(data)) {
        std::cerr << "zandork-headless: " << text::printable(data.string(), text::kShownNameBytes)
                  << ": holds no game data to verify the run on; name it with --data\n";
        return 1;
    }
    const RunVerdict verdict = verifyRun(*run, data);
    const std::string shown = text::printable(options.verifyPath, text::kShownNameBytes);
    (verdict.verified() ? std::cout : std::cerr) << shown << ": " << verdict.message << "\n";
    return verdict.exitCode;
}

bool writeRunOut(const HeadlessOptions& options) {
    std::string error;
    const auto run =
        runFromRecording(options.replayPath, static_cast<uint8_t>(options.startMission),
                         options.dataDirectory, &error);
    if (!run) {
        std::cerr << error << "\n";
        return false;
    }
    // The whole run is encoded in memory before the output path is touched, so a recording that
    // cannot be converted leaves an existing file there as it was.
    const std::vector<uint8_t> bytes = encodeRun(*run);
    if (!writeOutputFile(options.runOutPath, bytes, &error)) {
        std::cerr << text::printable(options.runOutPath, text::kShownNameBytes) << ": " << error
                  << "\n";
        return false;
    }
    return true;
}

}  // namespace zk
