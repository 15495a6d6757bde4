#include "kit/taps/trace_tap.h"

#include "files/file_write.h"
#include "files/printable.h"
#include "kit/run/runner.h"

namespace zk {

TraceTap::TraceTap(std::string path, TraceDetail detail, bool eachFlip)
    : path_(std::move(path)), detail_(detail), eachFlip_(eachFlip) {}

bool TraceTap::open(std::string* error) {
    // Never written over or through what is not a file ("--trace /dev/null" as root).
    std::string fault = outputFault(path_);
    if (fault.empty() && out_.open(path_, &fault)) return true;
    if (error) *error = text::printable(path_, text::kShownNameBytes) + ": " + fault;
    return false;
}

void TraceTap::onSpeaker(std::span<const SpeakerEvent> events) {
    // The trace lists what is heard change: a control word or a count reloaded with the
    // same pitch is none.
    for (const SpeakerEvent& e : events) {
        if (e.on != lastTraced_.on || (e.on && e.divisor != lastTraced_.divisor)) {
            sinceFlip_.push_back(e);
            lastTraced_ = e;
        }
    }
}

void TraceTap::onFlip(Runner& runner) {
    out_.write(
        traceLine(runner.flips(), runner.machine().now(), runner.game(), detail_, sinceFlip_));
    sinceFlip_.clear();
    if (eachFlip_) out_.flush();
}

void TraceTap::write(const std::string& line) {
    out_.write(line);
}

void TraceTap::flush() {
    out_.flush();
}

bool TraceTap::finish(Runner&, std::string* error) {
    std::string fault;
    if (out_.finish(&fault)) return true;
    if (error) *error = text::printable(path_, text::kShownNameBytes) + ": " + fault;
    return false;
}

}  // namespace zk
