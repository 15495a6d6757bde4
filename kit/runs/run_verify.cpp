/*
 * Proves a run, or makes one from a recording, by playing it in a Runner with a RunReplayTap
 * added. verifyRun compares the data files first, then plays from the run's own start state and
 * holds the result against the frames and time points claimed. runFromRecording plays from the
 * game's start state instead and takes the finished run from the tap. Both go through play, which
 * also gathers what the game says for use in error messages.
 */
#include "kit/runs/run_verify.h"

#include "files/printable.h"
#include "kit/run/pacing.h"
#include "kit/run/runner.h"
#include "kit/runs/run_data.h"
#include "kit/taps/mission_recording.h"
#include "kit/taps/run_replay_tap.h"

namespace zk {

namespace {

// Plays run on the data of directory; what the game said goes to said.
RunOutcome play(RunReplayTap& tap, const std::filesystem::path& directory, std::string& said) {
    MachineConfig config;
    config.directory = directory;
    paceMachine(config, 35);
    Runner runner(config);
    // Lines are joined with a newline between them. said belongs to the caller and is held by
    // reference, so it has to outlive the runner.
    runner.setSay([&said](const std::string& line) { said += (said.empty() ? "" : "\n") + line; });
    runner.add(tap);
    std::string error;
    if (!runner.open(&error)) {
        // Replaces whatever was gathered so far, so the caller shows the reason the runner did not
        // open.
        said = error;
        return {};
    }
    // The game says its own faults (a damaged data file) on standard output.
    runner.machine().dos.output = [&said](const std::string& line) {
        said += (said.empty() ? "" : "\n") + line;
    };
    runner.run({});
    runner.finish();
    return tap.outcome();
}

std::string points(uint32_t n) {
    return std::to_string(n) + (n == 1 ? " time point" : " time points");
}

}  // namespace

RunVerdict verifyRun(const Run& run, const std::filesystem::path& directory) {
    RunVerdict verdict;
    std::string error;
    const auto here = hashRunData(directory, run.mission, &error);
    // exitCode is still 1 from RunVerdict's default, the code for data that cannot be read.
    if (!here) {
        verdict.message = error;
        return verdict;
    }
    // Settled before playing: on other files a loss or a different time would say nothing about
    // the run.
    if (const std::string differs = runDataDifference(run.mission, *here, run.data);
        !differs.empty()) {
        verdict.exitCode = 3;
        verdict.message = differs;
        return verdict;
    }
    RunReplayTap tap(run, RunStartFrom::Run);
    std::string said;
    const RunOutcome o = play(tap, directory, said);
    const std::string mission = "mission " + std::to_string(run.mission);
    const std::string frames = std::to_string(run.controls.size());
    // Set ahead for the endings that contradict the run; NotPlayed and a full match put their own
    // code over it.
    verdict.exitCode = 4;
    switch (o.end) {
        case RunOutcome::End::NotPlayed:
            verdict.exitCode = 1;
            verdict.message = said.empty() ? mission + " was never played" : said;
            return verdict;
        case RunOutcome::End::Lost:
            verdict.message = mission + " is lost at frame " + std::to_string(o.frames) +
                              " of the run's " + frames;
            return verdict;
        case RunOutcome::End::Unfinished:
            verdict.message = "the run's " + frames + " frames end with " +
                              std::to_string(o.targetsLeft) + " of " + mission + "'s targets left";
            return verdict;
        case RunOutcome::End::Won:
            break;
    }
    // A win is not enough: with 5000 controls, a win at frame 4990 is refused because the last 10
    // were not needed. Frames are compared before time points, so a run wrong in both is told
    // about its frames.
    if (o.frames != run.controls.size()) {
        verdict.message = mission + " is won at frame " + std::to_string(o.frames) +
                          ", not at the run's last (" + frames + ")";
    } else if (o.timePoints != run.timePoints) {
        verdict.message = mission + " is won in " + points(o.timePoints) + ", not the " +
                          std::to_string(run.timePoints) + " the run claims";
    } else {
        verdict.exitCode = 0;
        verdict.message = mission + " in " + points(run.timePoints) + ", verified on this data";
    }
    return verdict;
}

std::optional<Run> runFromRecording(const std::string& path, uint8_t mission,
                                    const std::filesystem::path& directory, std::string* error) {
    auto recording = loadMissionRecording(path, error);
    if (!recording) return std::nullopt;
    // Fetched before the play, so unreadable data is reported without starting a game.
    const auto data = hashRunData(directory, mission, error);
    if (!data) return std::nullopt;
    Run run;
    run.mission = mission;
    // The time points, start and fingerprints are still at their defaults here.
    run.controls = std::move(*recording);
    RunReplayTap tap(std::move(run), RunStartFrom::Game);
    std::string said;
    // The outcome is not used; whether the tap has a played run decides below.
    play(tap, directory, said);
    if (!tap.played()) {
        if (error)
            *error = text::printable(path, text::kShownNameBytes) + ": " +
                     (said.empty() ? "does not win mission " + std::to_string(mission) : said);
        return std::nullopt;
    }
    // Copied because the tap ends with this function. The fingerprints are then filled in from the
    // files hashed above.
    Run played = *tap.played();
    played.data = *data;
    return played;
}

}  // namespace zk
