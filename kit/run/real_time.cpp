/*
 * Once started, a paced poll compares the real and emulated time passed since a common pair of
 * origins, then waits, lets the game run on, or shifts the real origin. Clearing started_ makes
 * the next poll that gets past the start-up check take new origins, so time spent before it is not
 * owed.
 */
#include "kit/run/real_time.h"

#include "kit/input/input_tap.h"
#include "kit/run/port.h"
#include "kit/run/runner.h"

namespace zk {

RealTime::RealTime(Port& port, RealTimeRules rules, InputTap* input)
    : port_(port), rules_(rules), input_(input) {}

// With no lag, 100 ms of real time against 110 ms emulated gives -10 ms.
int64_t RealTime::behindNs(const Runner& runner) const {
    return (port_.realNowNs() - realOrigin_ - rules_.lagNs) -
           (runner.machine().now() - emulatedOrigin_);
}

// The lag is left out here: with the game on pace, a real moment of now maps lagNs ahead of the
// machine's clock.
int64_t RealTime::emulatedAt(int64_t realNs) const {
    return emulatedOrigin_ + (realNs - realOrigin_);
}

void RealTime::firstPictureShown() {
    pictureShown_ = true;
    restart();
}

void RealTime::waitUntilWithin(Runner& runner, int64_t withinNs, bool deliver) {
    for (;;) {
        const int64_t ahead = -behindNs(runner);
        if (ahead < withinNs || (input_ && input_->endRequested())) return;
        // This may return early on an event, so the loop measures again.
        port_.wait(ahead);
        lastWait_ = port_.realNowNs();
        // At a poll, the keys go to the game now: the machine stands at this moment,
        // and a recording names it as it would a key that came just before.
        if (deliver && input_) input_->takeAndDeliver(runner);
    }
}

void RealTime::onPoll(Runner& runner) {
    if (!pictureShown_ && runner.machine().now() < rules_.unpacedStartNs) return;
    const int64_t real = port_.realNowNs();
    if (!started_) {
        started_ = true;
        realOrigin_ = real;
        emulatedOrigin_ = runner.machine().now();
        lastWait_ = real;
        return;
    }
    const bool platformWaiting =
        rules_.longestBusyNs > 0 && real - lastWait_ >= rules_.longestBusyNs;
    if (!rules_.paced) {
        if (platformWaiting) {
            port_.wait(0);
            lastWait_ = port_.realNowNs();
        }
        return;
    }
    const int64_t behind = behindNs(runner);
    if (-behind >= rules_.waitAheadNs) {
        waitUntilWithin(runner, rules_.withinNs, true);
    } else if (behind > rules_.giveUpNs) {
        // Moving the origin by the whole shortfall brings behindNs back to zero: a 300 ms stall,
        // over the default 250 ms limit, is dropped in one step.
        realOrigin_ += behind;
    } else if (platformWaiting) {
        port_.wait(0);
        lastWait_ = port_.realNowNs();
    }
}

}  // namespace zk
