#include "tools/autopilot/planner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "game/input_sound/keyboard.h"
#include "game/state/game.h"
#include "tools/autopilot/steering.h"

namespace zk::autopilot {

namespace {

// A course to try: a ControlByte held for some frames, or (hold 0) the autopilot's own
// steering from the first frame on, or the ControlBytes of the future chosen at the last
// look that were not played yet. Steering follows each until the future's length.
struct Course {
    uint8_t control = 0;
    int hold = 0;
    std::vector<uint8_t> script;
    int length = 0;
};

struct Tally {
    int damage = 0;
    int wrecked = 0;
    int fallen = 0;
    int lastFall = -1;  // frame of the run, -1 for none
    int shipsLost = 0;
    int enemiesReleased = 0;
    int enemiesShotDown = 0;
    int pickupsTaken = 0;
    int firstShipLost = -1;  // frame of the run, -1 for none

    void add(const FrameEvents& e, int frame) {
        damage += e.damage;
        wrecked += e.wrecked;
        fallen += e.fallen;
        if (e.fallen > 0) lastFall = frame;
        if (e.shipsLost > 0 && firstShipLost < 0) firstShipLost = frame;
        shipsLost += e.shipsLost;
        enemiesReleased += e.enemiesReleased;
        enemiesShotDown += e.enemiesShotDown;
        pickupsTaken += e.pickupsTaken;
    }
    void add(const Tally& t, int firstFrame) {
        damage += t.damage;
        wrecked += t.wrecked;
        fallen += t.fallen;
        if (t.lastFall >= 0) lastFall = firstFrame + t.lastFall;
        if (t.firstShipLost >= 0 && firstShipLost < 0) firstShipLost = firstFrame + t.firstShipLost;
        shipsLost += t.shipsLost;
        enemiesReleased += t.enemiesReleased;
        enemiesShotDown += t.enemiesShotDown;
        pickupsTaken += t.pickupsTaken;
    }
};

struct Outcome {
    double score = 0;
    int framesPlayed = 0;
    std::vector<uint8_t> controls;  // every frame of the future
    int committed = 0;              // its first frames, kept if the course is chosen
    PlayState after;                // the state after them
    Tally tally;                    // what they did
    bool ended = false;             // the mission ended within them
    int firstProgress = -1;         // frame of the first progress in the future
    int nextProgress = -1;          // and of the first after the committed frames
    int firstLoss = -1;             // frame of the first ship lost in the future
};

// What a future is worth: damage to the targets soon rather than late, hits on a boss in the
// air (each worth a fifth of a wrecked target: worth only a hit on a target, the search won
// past the bosses with a stray hit at most; worth half of one, it stayed to shoot down one
// formation after another as their cells let them go), a won mission above all (though not
// won 80 frames sooner at the cost of a ship), a lost ship far below any target, and in a demo
// the show: enemies shot down and a pickup taken. What is left over is how close the ship ends
// to where it can shoot at a target.
//
// A ship held back by fire it cannot pass without loss would wait for ever, so waiting
// costs: every frame of a future before its first damage (all of a future without) is
// charged, at a rate that grows with the frames played since damage was last done.
// After some 500 frames without, damage 60 frames sooner is worth a ship.
//
// A demo is a show, not a race: its targets fall one by one over its whole length. The
// k-th of n may fall from frame (k - 1) / (n - 1) of the way to the last fall on; one
// that falls sooner costs more than it brings, and so does damage while no fall is due.
// Between falls the ship shoots flyers, takes pickups and keeps moving: a frame in
// which it stands still costs a little. The ship is the star of the show: in a demo an
// invisibility never wears off, and a blinking ship costs more than any pickup brings.
struct Judge {
    FrameKind kind;
    int longest = 0;  // frames of the longest future tried
    int pickupsSoFar = 0;
    int framesWithoutProgress = 0;
    // The demo's pace.
    int played = 0;         // frames before the future
    int fallenSoFar = 0;    // targets fallen before it
    int targets = 0;        // standing at the start
    int lastFallFrame = 0;  // from when the last may fall

    double lossPenalty() const { return kind == FrameKind::Demo ? 20000.0 : 8000.0; }
    double waitingCost() const { return framesWithoutProgress / 4.0; }

    // Targets that may have fallen by frame t of the future.
    int fallsAllowed(int t) const {
        if (targets <= 1) return targets;
        const int frame = played + t;
        return std::min(targets, 1 + (targets - 1) * frame / std::max(1, lastFallFrame));
    }
    // In a demo, whether a target may fall at frame t of the future, `fallen` having
    // fallen in it before.
    bool fallDue(int t, int fallen) const {
        return kind == FrameKind::Play || fallenSoFar + fallen < fallsAllowed(t);
    }

    struct Verdict {
        double score = 0;
        bool progress = false;
    };
    Verdict frame(const FrameEvents& e, int t, int length, int fallen) const {
        const double w = 1.0 - 0.5 * t / std::max(1, length);
        Verdict v;
        if (kind == FrameKind::Play) {
            v.score = w * (120.0 * e.damage + 1000.0 * e.bossFlyerDamage + 5000.0 * e.wrecked);
            v.score -= lossPenalty() * e.shipsLost;
            v.progress = e.damage > 0 || e.wrecked > 0 || e.bossFlyerDamage > 0;
            return v;
        }
        const bool due = fallDue(t, fallen);
        if (due) v.score += w * 120.0 * e.damage;
        for (int k = 0; k < e.fallen; ++k) v.score += fallDue(t, fallen + k) ? w * 5000.0 : -6000.0;
        v.score -= lossPenalty() * e.shipsLost;
        v.score += w * 2500.0 * e.enemiesShotDown;
        v.score += (pickupsSoFar == 0 ? 8000.0 : 1000.0) * e.pickupsTaken;
        if (e.still) v.score -= 40.0;
        if (e.hidden) v.score -= 200.0;
        v.progress =
            (due && (e.damage > 0 || e.fallen > 0)) || e.enemiesShotDown > 0 || e.pickupsTaken > 0;
        return v;
    }
    double end(const MissionRunner& runner, bool ended, int t, int firstProgress) const {
        const Game& g = runner.game();
        // A future without progress waits its whole length: the longest, so that a short
        // future is not preferred for being short.
        const double waited = waitingCost() * (firstProgress >= 0 ? firstProgress : longest);
        if (ended) return (runner.won() ? 1e7 - 100.0 * t : -1e7) - waited;
        double s = -3.0 * distanceToTarget(g) - waited;
        if (kind == FrameKind::Demo && pickupsSoFar == 0) {
            const int d = distanceToPickup(g);
            if (d >= 0) s -= 2.0 * d;
        }
        return s;
    }
};

uint8_t controlOf(const Course& course, int t, const Game& game, bool fallDue) {
    if (t < static_cast<int>(course.script.size())) return course.script[static_cast<size_t>(t)];
    if (t < course.hold) return course.control;
    return fallDue ? steer(game) : patrol(game);
}

Outcome tryCourse(MissionRunner& runner, const PlayState& from, const Course& course, int commit,
                  int framesLeft, const Judge& judge) {
    Outcome out;
    runner.load(from);
    Glance before = glance(runner.game());
    const int total = std::min(course.length, framesLeft);
    out.controls.reserve(static_cast<size_t>(total));
    int t = 0;
    int fallen = 0;
    bool ended = false;
    for (; t < total && !ended; ++t) {
        const uint8_t control = controlOf(course, t, runner.game(), judge.fallDue(t, fallen));
        runner.step(control);
        out.controls.push_back(control);
        const Glance after = glance(runner.game());
        const FrameEvents e = between(before, after, runner.game());
        before = after;
        const Judge::Verdict verdict = judge.frame(e, t, course.length, fallen);
        fallen += e.fallen;
        out.score += verdict.score;
        if (verdict.progress) {
            if (out.firstProgress < 0) out.firstProgress = t;
            if (out.nextProgress < 0 && t >= commit) out.nextProgress = t;
        }
        if (e.shipsLost > 0 && out.firstLoss < 0) out.firstLoss = t;
        ended = runner.over();
        if (t < commit) {
            out.tally.add(e, t);
            out.committed = t + 1;
            out.ended = ended;
            if (t + 1 == commit || ended) out.after = runner.save();
        }
    }
    out.framesPlayed = t;
    out.score += judge.end(runner, ended, t, out.firstProgress);
    if (out.committed > 0 && out.committed < commit && !out.ended) out.after = runner.save();
    return out;
}

std::vector<Course> coursesFor(const SearchOptions& options, FrameKind kind) {
    std::vector<Course> courses;
    courses.push_back({0, 0, {}, options.horizon});  // steering alone
    for (int hold : options.holdLengths) {
        for (uint8_t c : kCourses) courses.push_back({c, hold, {}, hold + options.horizon});
    }
    // A demo also flies without firing, past a target whose fall is not due yet.
    if (kind == FrameKind::Demo) {
        for (int hold : options.holdLengths) {
            for (uint8_t c : kCourses)
                courses.push_back(
                    {static_cast<uint8_t>(c & ~kControlFire), hold, {}, hold + options.horizon});
        }
    }
    return courses;
}

// Of the futures that keep the promise (progress within `promise` frames, when there is
// one), the best; on a tie the course listed first, so the outcome is the same however
// the threads were scheduled. When none keeps it (the frame limit cut the promised
// future short), the best of all.
size_t choose(const std::vector<Outcome>& outcomes, int promise) {
    auto keeps = [&](const Outcome& o) {
        return promise < 0 || (o.firstProgress >= 0 && o.firstProgress <= promise);
    };
    std::optional<size_t> best;
    for (size_t i = 0; i < outcomes.size(); ++i) {
        if (!keeps(outcomes[i])) continue;
        if (!best || outcomes[i].score > outcomes[*best].score) best = i;
    }
    if (best) return *best;
    size_t any = 0;
    for (size_t i = 1; i < outcomes.size(); ++i)
        if (outcomes[i].score > outcomes[any].score) any = i;
    return any;
}

}  // namespace

const char* runEndName(RunEnd end) {
    switch (end) {
        case RunEnd::Won:
            return "won";
        case RunEnd::Lost:
            return "lost";
        case RunEnd::Stalled:
            return "stalled";
        case RunEnd::OutOfFrames:
            return "out-of-frames";
        case RunEnd::DemoMade:
            return "demo";
    }
    return "?";
}

SearchResult searchMission(const std::filesystem::path& dataDir, uint8_t mission, FrameKind kind,
                           const SearchOptions& options,
                           const std::function<void(const std::string&)>& progress) {
    return searchFrom(dataDir, mission, captureMissionStart(dataDir, mission), kind, options,
                      progress);
}

SearchResult searchFrom(const std::filesystem::path& dataDir, uint8_t mission, PlayState start,
                        FrameKind kind, const SearchOptions& options,
                        const std::function<void(const std::string&)>& progress) {
    const auto started = std::chrono::steady_clock::now();
    int threads = options.threads > 0 ? options.threads
                                      : static_cast<int>(std::thread::hardware_concurrency());
    threads = std::max(1, threads);

    std::vector<std::unique_ptr<MissionRunner>> runners;
    for (int i = 0; i < threads; ++i)
        runners.push_back(std::make_unique<MissionRunner>(dataDir, mission, kind));

    SearchResult result;
    MissionRunner& main = *runners.front();
    if (kind == FrameKind::Demo) {
        // The demo's first frame acts on the ControlByte the title left, which is none;
        // the recording's first byte is read in that frame and acted on in the next.
        start.controlByte = 0;
        main.load(start);
        main.step(0);
        start = main.save();
    }
    main.load(start);
    result.targets = main.game().counters.targetsLeft;

    const std::vector<Course> fresh = coursesFor(options, kind);
    const int limit = kind == FrameKind::Demo ? options.demoFrames - 1 : options.maxFrames;
    int longestHold = 0;
    for (int hold : options.holdLengths) longestHold = std::max(longestHold, hold);
    Judge judge{kind, options.horizon + longestHold};
    judge.targets = glance(main.game()).targetsStanding;
    judge.lastFallFrame = std::max(1, limit - options.demoEnding - options.demoEnding / 3);
    Tally tally;
    PlayState state = start;
    bool ended = false;
    int played = 0;
    int nextReport = 1000;
    // The rest of the future chosen last, and the frame (from now) of the progress it
    // promised; -1 when it promised none.
    Course kept;
    int promise = -1;
    // The last frame of play at which some tried future made progress.
    int lastHope = 0;

    while (!ended && played < limit) {
        std::vector<Course> courses;
        if (!kept.script.empty()) courses.push_back(kept);
        courses.insert(courses.end(), fresh.begin(), fresh.end());
        std::vector<Outcome> outcomes(courses.size());
        std::atomic<size_t> next{0};
        std::atomic<uint64_t> searched{0};
        auto work = [&](MissionRunner& runner) {
            uint64_t frames = 0;
            for (size_t i = next++; i < courses.size(); i = next++) {
                const Course& c = courses[i];
                const int commit =
                    c.hold > 0 ? std::min(c.hold, options.commitFrames) : options.commitFrames;
                outcomes[i] = tryCourse(runner, state, c, commit, limit - played, judge);
                frames += static_cast<uint64_t>(outcomes[i].framesPlayed);
            }
            searched += frames;
        };
        {
            std::vector<std::jthread> pool;
            for (int i = 1; i < threads; ++i) pool.emplace_back(work, std::ref(*runners[i]));
            work(main);
        }
        result.framesSearched += searched.load();

        if (std::any_of(outcomes.begin(), outcomes.end(),
                        [](const Outcome& o) { return o.firstProgress >= 0; }))
            lastHope = played;
        // The rest of the future chosen last comes first. A promise is not worth a ship:
        // when that future now loses one before its damage, the choice is free again.
        if (promise >= 0 && outcomes.front().firstLoss >= 0 &&
            outcomes.front().firstLoss <= promise)
            promise = -1;
        Outcome& chosen = outcomes[choose(outcomes, promise)];
        const auto committed = static_cast<size_t>(chosen.committed);
        result.controls.insert(result.controls.end(), chosen.controls.begin(),
                               chosen.controls.begin() + static_cast<ptrdiff_t>(committed));
        tally.add(chosen.tally, played);
        judge.pickupsSoFar = tally.pickupsTaken;
        judge.fallenSoFar = tally.fallen;
        const bool progressed =
            chosen.firstProgress >= 0 && chosen.firstProgress < chosen.committed;
        judge.framesWithoutProgress =
            progressed ? 0 : judge.framesWithoutProgress + chosen.committed;
        played += chosen.committed;
        judge.played = played;
        state = chosen.after;
        ended = chosen.ended;
        kept = Course{
            0,
            0,
            {chosen.controls.begin() + static_cast<ptrdiff_t>(committed), chosen.controls.end()},
            chosen.framesPlayed};
        promise = chosen.nextProgress >= 0 ? chosen.nextProgress - chosen.committed : -1;
        if (progress && played >= nextReport) {
            nextReport += 1000;
            progress("frame " + std::to_string(played) + ": " + std::to_string(tally.wrecked) +
                     " targets wrecked, " + std::to_string(tally.shipsLost) + " ships lost");
        }
        if (chosen.committed == 0) break;  // nothing more can be played
        // A demo ends a little after its last target fell, with the ship still flying.
        if (kind == FrameKind::Demo && tally.fallen >= judge.targets &&
            played >= tally.lastFall + options.demoEnding)
            break;
        if (kind == FrameKind::Play && played - lastHope >= options.giveUpFrames) {
            result.end = RunEnd::Stalled;
            break;
        }
    }

    // The attract mode goes back to the title by itself when its recording says Quit.
    if (kind == FrameKind::Demo) result.controls.push_back(kControlQuit);
    main.load(state);
    result.won = kind == FrameKind::Play && main.over() && main.won();
    if (kind == FrameKind::Demo)
        result.end = RunEnd::DemoMade;
    else if (main.over())
        result.end = result.won ? RunEnd::Won : RunEnd::Lost;
    else if (result.end != RunEnd::Stalled)
        result.end = RunEnd::OutOfFrames;
    result.targetsLeft = main.game().counters.targetsLeft;
    result.frames = played;
    result.timePoints = main.game().counters.timePoints;
    result.shipsLost = tally.shipsLost;
    result.targetsWrecked = tally.wrecked;
    result.enemiesReleased = tally.enemiesReleased;
    result.enemiesShotDown = tally.enemiesShotDown;
    result.pickupsTaken = tally.pickupsTaken;
    result.firstShipLostFrame = tally.firstShipLost;
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}

}  // namespace zk::autopilot
