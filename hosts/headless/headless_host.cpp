#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include "files/file_write.h"
#include "files/printable.h"
#include "game/flow/game_flow.h"
#include "game/flow/program.h"
#include "game/state/game.h"
#include "hosts/headless/mission_recording.h"
#include "hosts/headless/trace_line.h"
#include "kit/audio/wav_writer.h"
#include "kit/picture/rgb_image.h"
#include "kit/run/end_signals.h"
#include "machine/machine.h"

namespace zk {

namespace {

// A file name the player gave, as a message shows it.
std::string shownName(const std::string& path) {
    return text::printable(path, text::kShownNameBytes);
}

}  // namespace

HeadlessHost::HeadlessHost(HeadlessOptions options, std::vector<ScriptEvent> script)
    : options_(std::move(options)), script_(std::move(script)) {
    std::stable_sort(
        options_.shots.begin(), options_.shots.end(),
        [](const ScreenshotRequest& a, const ScreenshotRequest& b) { return a.flip < b.flip; });
    if (!options_.wavPath.empty()) renderer_ = std::make_unique<SpeakerRenderer>(kWavSampleRate);
}

bool HeadlessHost::open(std::string* error) {
    if (!options_.replayPath.empty()) {
        auto recording = loadMissionRecording(options_.replayPath, error);
        if (!recording) return false;
        replay_ = std::move(*recording);
    }
    // Outputs named by the player never replace or write through what is not a file
    // (as root, "--wav /dev/null" must leave /dev/null alone).
    for (const std::string* output :
         {&options_.tracePath, &options_.wavPath, &options_.demoOutPath}) {
        if (output->empty()) continue;
        if (std::string fault = outputFault(*output); !fault.empty()) {
            if (error) *error = shownName(*output) + ": " + fault;
            return false;
        }
    }
    if (options_.tracePath.empty()) return true;
    std::string fault;
    if (!trace_.open(options_.tracePath, &fault)) {
        if (error) *error = shownName(options_.tracePath) + ": " + fault;
        return false;
    }
    return true;
}

void HeadlessHost::drainSpeaker(Machine& machine) {
    std::vector<SpeakerEvent>& log = machine.pit.speakerLog();
    if (log.empty()) return;
    for (const SpeakerEvent& e : log) {
        if (renderer_) renderer_->addEvent(e);
        // The trace lists what is heard change: a control word or a count reloaded
        // with the same pitch is none.
        if (trace_.isOpen() &&
            (e.on != lastTraced_.on || (e.on && e.divisor != lastTraced_.divisor))) {
            speakerSinceFlip_.push_back(e);
            lastTraced_ = e;
        }
    }
    log.clear();
}

int64_t HeadlessHost::flipTime(int flip) const {
    return flipTimes_[static_cast<size_t>(flip - firstKeptFlip_)];
}

bool HeadlessHost::keyChangePending() const {
    // A change tied to a flip still to come cannot arrive while no flip happens.
    return nextEvent_ < script_.size() && script_[nextEvent_].flip <= flipCount_;
}

void HeadlessHost::deliverDueKeys(Machine& machine) {
    while (keyChangePending()) {
        const ScriptEvent& e = script_[nextEvent_];
        const int64_t due = flipTime(e.flip) + e.afterMs * 1'000'000;
        if (machine.now() < due) break;
        if (e.action == ScriptAction::ForcedEnd) throw ProgramExit{kForcedEndExitCode};
        if (e.action == ScriptAction::End) {
            // The window asks only while the game is not on its way out already.
            ++nextEvent_;
            if (game_ && !game_->ending) throw EndRequest{};
            continue;
        }
        for (uint8_t code : scanCodesForChange(held_, e.keys)) machine.keyboard.pushScanCode(code);
        held_ = e.keys;
        lastKeyChangeNs_ = machine.now();
        ++nextEvent_;
    }
}

void HeadlessHost::attachGame(Game* game) {
    // The game that was attached may be gone already: it is not looked at again.
    game_ = game;
    if (game_) game_->observer = this;
}

void HeadlessHost::prepare(Machine& machine) const {
    if (options_.startMission == 0) return;
    const auto m = static_cast<uint8_t>(options_.startMission);
    machine.dos.provideFile("cfg", {m, m, 0});
}

void HeadlessHost::endReplay(const Game& game, bool won, const std::string& why) {
    const Counters& c = game.counters;
    std::string line = "{\"replay\":";
    line += won ? "\"won\"" : why.empty() ? "\"lost\"" : "\"unfinished\"";
    line += ",\"mission\":" + std::to_string(c.mission);
    line += ",\"frames\":" + std::to_string(replayFrame_);
    line += ",\"timePoints\":" + std::to_string(c.timePoints);
    line += ",\"ships\":" + std::to_string(c.ships);
    line += ",\"targetsLeft\":" + std::to_string(c.targetsLeft) + "}\n";
    replayOutcome_ = line.substr(0, line.size() - 1);
    if (trace_.isOpen()) trace_.write(line);
    std::cout << line;
    throw HeadlessStop{won ? 0 : 4, why};
}

void HeadlessHost::onMissionStart(const Game&) {
    if (!replay_.empty() && game_) {
        replayFrame_ = 0;
        game_->keyboard.controlByte = replay_[0];
    }
    if (demoState_ == DemoState::Waiting && !options_.demoOutPath.empty())
        demoState_ = DemoState::Recording;
}

void HeadlessHost::onPlayFrame(const Game& /*game*/, uint8_t control) {
    if (!replay_.empty() && game_) {
        // The player has read this frame's byte: the next frame's goes in now. The
        // recording holds no Pause or Quit, so the rest of this frame reads it alike.
        if (++replayFrame_ < replay_.size()) game_->keyboard.controlByte = replay_[replayFrame_];
    }
    if (demoState_ != DemoState::Recording) return;
    // The demo feeds the byte it reads in one frame to the player in the next, and its
    // first frame acts on no byte at all: so the first frame's control is not kept.
    if (++demoFrames_ > 1) demo_.push_back(control);
}

void HeadlessHost::onMissionEnd(const Game& game) {
    if (!replay_.empty())
        endReplay(game, game.counters.targetsLeft == 0 && game.counters.ships > 0, "");
    if (demoState_ == DemoState::Recording) demoState_ = DemoState::Done;
}

bool HeadlessHost::writeDemo(std::string* error) {
    if (options_.demoOutPath.empty()) return true;
    std::string fault;
    if (!writeOutputFile(options_.demoOutPath, demo_, &fault)) {
        if (error) *error = shownName(options_.demoOutPath) + ": " + fault;
        return false;
    }
    if (demoState_ == DemoState::Waiting)
        std::cerr << shownName(options_.demoOutPath) << ": empty; no mission was played\n";
    return true;
}

void HeadlessHost::poll(Machine& machine) {
    // A replay starts its game at once: a key is held while the title waits.
    if (!replay_.empty() && game_ && game_->screen == "title")
        game_->keyboard.controlByte = kControlFire;
    // The runner keeps no real time: by the time a signal meant for this screen came, it
    // would be screens further on and its trace far longer. So it waits here, in the
    // state its trace shows last, for as long as the signal takes.
    if (holdScreenShown_ && game_ && !game_->ending && game_->screen == options_.holdScreen)
        holdUntilEndSignal();
    // A signal ends the game the regular way, once, from whatever screen it is on.
    if (game_ && !game_->ending && takeEndSignal()) throw EndRequest{};
    drainSpeaker(machine);
    if (renderer_) renderer_->renderUntil(machine.now(), samples_);
    deliverDueKeys(machine);
    // A key just sent deserves the same time to be acted on as a flip just shown: a
    // screen that waits for a key without flipping is not a runaway.
    const int64_t lastActivity = std::max(flipTimes_.back(), lastKeyChangeNs_);
    if (machine.now() - lastActivity > kRunawayNs && !keyChangePending()) {
        throw HeadlessStop{3,
                           "no page flip for 60 s of emulated time and no key pending; stopping"};
    }
}

void HeadlessHost::holdUntilEndSignal() {
    // Whoever waits for this screen reads it in the trace.
    if (trace_.isOpen()) trace_.flush();
    while (!endSignalPending()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void HeadlessHost::onFlip(Machine& machine, uint16_t /*start*/) {
    ++flipCount_;
    flipTimes_.push_back(machine.now());
    // Only the flips a key change still to come can name are kept: the next change's
    // and those after it. A long run holds a few times, not one per flip.
    const int oldestNeeded =
        std::min(flipCount_, nextEvent_ < script_.size() ? script_[nextEvent_].flip : flipCount_);
    while (firstKeptFlip_ < oldestNeeded) {
        flipTimes_.pop_front();
        ++firstKeptFlip_;
    }
    drainSpeaker(machine);
    if (trace_.isOpen()) writeTraceLine(machine);
    holdScreenShown_ =
        !options_.holdScreen.empty() && game_ && game_->screen == options_.holdScreen;
    // The flip closes a frame of play: once the recording's last byte has been played
    // out, a mission that goes on is unfinished. Told here rather than when the next
    // frame reads its byte, as by then that frame has moved the ship and its shots have
    // hit with a byte that is not in the recording.
    if (!replay_.empty() && game_ && replayFrame_ >= replay_.size() && game_->screen == "play" &&
        game_->playFrameNumber > 0 && missionGoesOn(*game_)) {
        const int left = game_->counters.targetsLeft;
        endReplay(*game_, false,
                  shownName(options_.replayPath) + ": the recording ended with " +
                      std::to_string(left) + (left == 1 ? " target left" : " targets left"));
    }
    if (options_.maxFlips >= 0 && flipCount_ >= options_.maxFlips) {
        // A screenshot of this very flip needs the refresh that shows it.
        bool shotDue =
            std::any_of(options_.shots.begin(), options_.shots.end(),
                        [&](const ScreenshotRequest& s) { return s.flip == flipCount_; });
        if (!shotDue) throw HeadlessStop{0, ""};
        stopAfterShots_ = true;
    }
}

void HeadlessHost::writeTraceLine(Machine& machine) {
    trace_.write(
        traceLine(flipCount_, machine.now(), game_, options_.traceDetail, speakerSinceFlip_));
    speakerSinceFlip_.clear();
    if (options_.traceEachFlip) trace_.flush();
}

void HeadlessHost::onRefresh(Machine& machine) {
    if (options_.paceReport) paceReport_.onRefresh(machine.now(), machine.flipsLatched());
    takeScreenshots(machine);
    if (stopAfterShots_) throw HeadlessStop{0, ""};
}

void HeadlessHost::takeScreenshots(Machine& machine) {
    for (auto it = options_.timedShots.begin(); it != options_.timedShots.end();) {
        if (machine.now() < static_cast<int64_t>(it->flip) * 1'000'000) {
            ++it;
            continue;
        }
        RgbImage image;
        image.width = 320;
        image.height = 200;
        image.pixels.resize(320 * 200);
        machine.vga.renderDisplayed(image.pixels.data());
        std::string error;
        const bool written = options_.writeShot(it->path, image, &error);
        // Taken either way: a shot that failed has had its message.
        it = options_.timedShots.erase(it);
        if (!written) throw HeadlessStop{1, error};
    }
    auto& shots = options_.shots;  // sorted by flip; taken ones are removed
    auto end = std::find_if(shots.begin(), shots.end(),
                            [&](const ScreenshotRequest& s) { return s.flip > flipCount_; });
    if (end == shots.begin()) return;
    RgbImage image;
    image.width = 320;
    image.height = 200;
    image.pixels.resize(320 * 200);
    machine.vga.renderDisplayed(image.pixels.data());
    std::string error;
    for (auto it = shots.begin(); it != end && error.empty(); ++it)
        options_.writeShot(it->path, image, &error);
    // Taken either way: a shot that failed has had its message, and the rest of this
    // flip's are not reported again as never shown.
    shots.erase(shots.begin(), end);
    if (!error.empty()) throw HeadlessStop{1, error};
}

bool HeadlessHost::finish(Machine& machine, std::string* error) {
    drainSpeaker(machine);
    if (options_.paceReport) std::cerr << paceReport_.text(machine.vga.refreshPeriodNs());
    bool ok = true;
    auto fail = [&](const std::string& fault) {
        if (error && ok) *error = fault;
        ok = false;
    };
    if (std::string fault; !trace_.finish(&fault))
        fail(shownName(options_.tracePath) + ": " + fault);
    if (renderer_) {
        renderer_->renderUntil(machine.now(), samples_);
        std::string wavError;
        if (!writeWav(options_.wavPath, kWavSampleRate, samples_, &wavError)) fail(wavError);
    }
    std::string demoError;
    if (!writeDemo(&demoError)) fail(demoError);
    for (const ScreenshotRequest& shot : options_.timedShots) {
        std::cerr << shownName(shot.path) << ": not written; the run ended before " << shot.flip
                  << " ms\n";
    }
    for (const ScreenshotRequest& shot : options_.shots) {
        std::cerr << shownName(shot.path) << ": not written; the run ended at flip " << flipCount_
                  << ", before flip " << shot.flip << " was shown\n";
    }
    return ok;
}

}  // namespace zk
