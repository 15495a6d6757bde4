#pragma once
// The trace: one JSON line a page flip with the game's state then (docs/game-flow.md),
// and the speaker changes heard since the flip before.

#include <string>
#include <vector>

#include "files/output_file.h"
#include "kit/run/tap.h"
#include "kit/taps/trace_line.h"

namespace zk {

class TraceTap final : public Tap {
  public:
    // eachFlip: every line reaches the file at its flip (a window's trace, watched while
    // it plays); otherwise the file is written in blocks.
    TraceTap(std::string path, TraceDetail detail, bool eachFlip);

    bool open(std::string* error) override;
    void onSpeaker(std::span<const SpeakerEvent> events) override;
    void onFlip(Runner& runner) override;
    bool finish(Runner& runner, std::string* error) override;

    // A line of another tap's (a replay's outcome), newline included.
    void write(const std::string& line);
    // Everything so far into the file, for whoever reads it while the run waits.
    void flush();

  private:
    std::string path_;
    TraceDetail detail_;
    bool eachFlip_;
    OutputFile out_;
    std::vector<SpeakerEvent> sinceFlip_;
    SpeakerEvent lastTraced_{};
};

}  // namespace zk
