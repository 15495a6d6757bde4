#include "tools/autopilot/planner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "input_sound/keyboard.h"
#include "shell/game.h"
#include "tools/autopilot/steering.h"

namespace zk::autopilot {

namespace {

// A course to try: a ControlByte held for some frames, or (hold 0) the autopilot's own
// steering from the first frame on. Steering follows either way until the horizon.
struct Course {
    uint8_t control = 0;
    int hold = 0;
};

struct Tally {
    int damage = 0;
    int wrecked = 0;
    int shipsLost = 0;
    int enemiesReleased = 0;
    int enemiesShotDown = 0;
    int pickupsTaken = 0;
    int firstShipLost = -1;  // frame of the run, -1 for none

    void add(const FrameEvents& e, int frame) {
        damage += e.damage;
        wrecked += e.wrecked;
        if (e.shipsLost > 0 && firstShipLost < 0) firstShipLost = frame;
        shipsLost += e.shipsLost;
        enemiesReleased += e.enemiesReleased;
        enemiesShotDown += e.enemiesShotDown;
        pickupsTaken += e.pickupsTaken;
    }
};

struct Outcome {
    double score = 0;
    int framesPlayed = 0;
    // What the first frames of the course did, to be kept if the course is chosen.
    std::vector<uint8_t> committed;
    PlayState after;
    Tally tally;
    bool ended = false;
};

// What a future is worth: damage to the targets soon rather than late, a won mission
// above all, a lost ship far below any target, and in a demo the show: enemies shot
// down and a pickup taken. What is left over is how close the ship ends to a target.
//
// A ship held back by fire it cannot pass without loss would wait for ever: the longer
// nothing is hit, the less a lost ship weighs against getting on.
struct Judge {
    FrameKind kind;
    int pickupsSoFar = 0;
    int framesWithoutDamage = 0;

    double lossPenalty() const {
        const double full = kind == FrameKind::Demo ? 20000.0 : 8000.0;
        return full * 300.0 / (300.0 + framesWithoutDamage);
    }

    double frame(const FrameEvents& e, int t, int length) const {
        const double w = 1.0 - 0.5 * t / std::max(1, length);
        double s = w * (120.0 * e.damage + 5000.0 * e.wrecked);
        s -= lossPenalty() * e.shipsLost;
        if (kind == FrameKind::Demo) {
            s += w * 2500.0 * e.enemiesShotDown;
            s += (pickupsSoFar == 0 ? 8000.0 : 1000.0) * e.pickupsTaken;
        }
        return s;
    }
    double end(const MissionRunner& runner, bool ended, int t) const {
        const Game& g = runner.game();
        if (ended) return runner.won() ? 1e7 - 1000.0 * t : -1e7;
        double s = -3.0 * distanceToTarget(g);
        if (kind == FrameKind::Demo && pickupsSoFar == 0) {
            const int d = distanceToPickup(g);
            if (d >= 0) s -= 2.0 * d;
        }
        return s;
    }
};

Outcome tryCourse(MissionRunner& runner, const PlayState& from, const Course& course, int commit,
                  int length, int framesLeft, const Judge& judge) {
    Outcome out;
    runner.load(from);
    Glance before = glance(runner.game());
    const int total = std::min(length, framesLeft);
    int t = 0;
    for (; t < total; ++t) {
        const uint8_t control = t < course.hold ? course.control : steer(runner.game());
        runner.step(control);
        const Glance after = glance(runner.game());
        const FrameEvents e = between(before, after, runner.game());
        before = after;
        out.score += judge.frame(e, t, length);
        const bool ended = runner.over();
        if (t < commit) {
            out.committed.push_back(control);
            out.tally.add(e, t);
            if (t + 1 == commit || ended) out.after = runner.save();
        }
        if (ended) {
            out.ended = t < commit;
            ++t;
            out.score += judge.end(runner, true, t);
            out.framesPlayed = t;
            return out;
        }
    }
    out.score += judge.end(runner, false, t);
    out.framesPlayed = t;
    if (out.committed.size() < static_cast<size_t>(commit) && t > 0 && t < commit)
        out.after = runner.save();
    return out;
}

std::vector<Course> coursesFor(const SearchOptions& options) {
    std::vector<Course> courses;
    courses.push_back({0, 0});  // steering alone
    for (int hold : options.holdLengths) {
        for (uint8_t c : kCourses) courses.push_back({c, hold});
    }
    return courses;
}

}  // namespace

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

    const std::vector<Course> courses = coursesFor(options);
    const int limit = kind == FrameKind::Demo ? options.demoFrames - 1 : options.maxFrames;
    Judge judge{kind};
    Tally tally;
    PlayState state = start;
    bool ended = false;
    int played = 0;
    int nextReport = 1000;

    while (!ended && played < limit) {
        std::vector<Outcome> outcomes(courses.size());
        std::atomic<size_t> next{0};
        std::atomic<uint64_t> searched{0};
        auto work = [&](MissionRunner& runner) {
            uint64_t frames = 0;
            for (size_t i = next++; i < courses.size(); i = next++) {
                const Course& c = courses[i];
                const int commit =
                    c.hold > 0 ? std::min(c.hold, options.commitFrames) : options.commitFrames;
                outcomes[i] = tryCourse(runner, state, c, commit, c.hold + options.horizon,
                                        limit - played, judge);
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

        // Best score wins; on a tie the course listed first, so the outcome is the same
        // however the threads were scheduled.
        size_t best = 0;
        for (size_t i = 1; i < outcomes.size(); ++i) {
            if (outcomes[i].score > outcomes[best].score) best = i;
        }
        Outcome& chosen = outcomes[best];
        result.controls.insert(result.controls.end(), chosen.committed.begin(),
                               chosen.committed.end());
        const int before = tally.shipsLost;
        Tally& t = chosen.tally;
        tally.damage += t.damage;
        tally.wrecked += t.wrecked;
        tally.shipsLost += t.shipsLost;
        tally.enemiesReleased += t.enemiesReleased;
        tally.enemiesShotDown += t.enemiesShotDown;
        tally.pickupsTaken += t.pickupsTaken;
        if (t.firstShipLost >= 0 && before == 0) tally.firstShipLost = played + t.firstShipLost;
        judge.pickupsSoFar = tally.pickupsTaken;
        judge.framesWithoutDamage =
            t.damage > 0 ? 0
                         : judge.framesWithoutDamage + static_cast<int>(chosen.committed.size());
        played += static_cast<int>(chosen.committed.size());
        state = chosen.after;
        ended = chosen.ended;
        if (progress && played >= nextReport) {
            nextReport += 1000;
            progress("frame " + std::to_string(played) + ": " + std::to_string(tally.wrecked) +
                     " targets wrecked, " + std::to_string(tally.shipsLost) + " ships lost");
        }
        if (chosen.committed.empty()) break;  // nothing more can be played
    }

    // The attract mode goes back to the title by itself when its recording says Quit.
    if (kind == FrameKind::Demo) result.controls.push_back(kControlQuit);
    main.load(state);
    result.won = kind == FrameKind::Play && main.over() && main.won();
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
