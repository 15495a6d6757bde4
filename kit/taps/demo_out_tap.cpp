#include "kit/taps/demo_out_tap.h"

#include "files/file_write.h"
#include "files/printable.h"
#include "kit/run/runner.h"

namespace zk {

DemoOutTap::DemoOutTap(std::string path) : path_(std::move(path)) {}

bool DemoOutTap::open(std::string* error) {
    const std::string fault = outputFault(path_);
    if (fault.empty()) return true;
    if (error) *error = text::printable(path_, text::kShownNameBytes) + ": " + fault;
    return false;
}

void DemoOutTap::onMissionStart(Runner&) {
    if (state_ == State::Waiting) state_ = State::Recording;
}

void DemoOutTap::onPlayFrame(Runner&, uint8_t control) {
    if (state_ != State::Recording) return;
    // The demo feeds the byte it reads in one frame to the player in the next, and its
    // first frame acts on no byte at all: so the first frame's control is not kept.
    if (++frames_ > 1) demo_.push_back(control);
}

void DemoOutTap::onMissionEnd(Runner&) {
    if (state_ == State::Recording) state_ = State::Done;
}

bool DemoOutTap::finish(Runner& runner, std::string* error) {
    const std::string shown = text::printable(path_, text::kShownNameBytes);
    std::string fault;
    if (!writeOutputFile(path_, demo_, &fault)) {
        if (error) *error = shown + ": " + fault;
        return false;
    }
    if (state_ == State::Waiting) runner.say(shown + ": empty; no mission was played");
    return true;
}

}  // namespace zk
