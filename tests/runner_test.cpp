// The runner's kit as every host uses it: the input funnel, the end of a game asked
// through its keys, and real time kept against a port's clock.

#include "kit/run/runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "game/flow/program.h"
#include "kit/input/input_tap.h"
#include "kit/run/port.h"
#include "kit/run/real_time.h"
#include "machine/machine.h"

namespace zk {
namespace {

constexpr int64_t kMs = 1'000'000;

// A platform with a clock of its own that moves only when the run waits.
class FakePort final : public Port {
  public:
    void present(const uint32_t*, LineSpan) override {}
    int closeRequests() const override { return closes; }
    int64_t realNowNs() override { return now; }
    void wait(int64_t ns) override {
        waits.push_back(ns);
        now += ns;
    }
    int64_t now = 0;
    int closes = 0;
    std::vector<int64_t> waits;
};

// What the taps hear of delivered keys and ends.
class Listener final : public Tap {
  public:
    void onKeysDelivered(ScriptMoment m, const std::vector<uint16_t>& held) override {
        sets.push_back(held);
        moments.push_back(m);
    }
    void onEndAsked(ScriptMoment, EndKind kind) override { ends.push_back(kind); }
    std::vector<std::vector<uint16_t>> sets;
    std::vector<ScriptMoment> moments;
    std::vector<EndKind> ends;
};

// A runner whose machine is polled as its time passes, and whose keyboard interrupt
// records the scan codes that arrive.
struct RunnerRig {
    RunnerRig() : runner(MachineConfig{false, std::filesystem::temp_directory_path(), 0}) {
        Machine& m = runner.machine();
        m.attachHost(&runner);
        m.setVector(0x09, {m.newHandlerAddress(), [this, &m] {
                               codes.push_back(m.readKeyboardData());
                               m.endOfInterrupt(0x20);
                           }});
    }
    std::vector<uint8_t> take() { return std::exchange(codes, {}); }
    Runner runner;
    std::vector<uint8_t> codes;
};

constexpr KeyUsage kKeyG = 10, kKeyF1 = 58, kKeyF2 = 59, kKeyF12 = 69, kArrowUp = 82;

TEST(InputFunnel, BindingsBecomeScanCodesAtMomentsAScriptCanName) {
    RunnerRig rig;
    Listener heard;
    rig.runner.add(heard);
    const Bindings bindings = defaultBindings();
    InputFunnel funnel(bindings);

    // The grey up arrow, pressed twice (a repeat) and an unbound letter: one set each.
    EXPECT_EQ(funnel.key(kArrowUp, true), std::nullopt);
    EXPECT_EQ(funnel.key(kArrowUp, true), std::nullopt);
    EXPECT_EQ(funnel.key(kKeyG, true), std::nullopt);
    funnel.deliver(rig.runner, std::nullopt);  // no moment: nothing goes yet
    rig.runner.machine().delayMs(2);
    EXPECT_TRUE(rig.take().empty());
    funnel.deliver(rig.runner, ScriptMoment{3, 1});
    rig.runner.machine().delayMs(2);
    EXPECT_EQ(rig.take(), (std::vector<uint8_t>{0xE0, 0x48, 0x22}));
    ASSERT_EQ(heard.sets.size(), 2u);
    EXPECT_EQ(heard.sets[1], (std::vector<uint16_t>{0x0022, 0xE048}));
    EXPECT_EQ(heard.moments[1].flip, 3);

    // The host's own key is handed back and never reaches the game; a release of a key
    // never pressed changes nothing; once closed, the player's keys are not passed on.
    EXPECT_EQ(funnel.key(kKeyF12, true), Action::Screenshot);
    EXPECT_EQ(funnel.key(kKeyF12, false), std::nullopt);
    funnel.key(11, false);
    // With a handler, the host's own keys go there; a page held open takes every key.
    std::vector<Action> handed;
    funnel.setHostActions([&handed](Action a) { handed.push_back(a); });
    EXPECT_EQ(funnel.key(kKeyF1, true), std::nullopt);
    EXPECT_EQ(funnel.key(kKeyF2, true), std::nullopt);
    EXPECT_EQ(handed, (std::vector<Action>{Action::Help, Action::Options}));
    bool pageOpen = true;
    funnel.setCapture([&pageOpen](KeyUsage, bool) { return pageOpen; }, nullptr);
    funnel.key(kKeyG, false);
    funnel.deliver(rig.runner, ScriptMoment{4, 0});
    rig.runner.machine().delayMs(2);
    EXPECT_TRUE(rig.take().empty()) << "the page took the release";
    pageOpen = false;
    funnel.closeToPlayer();
    funnel.key(kKeyG, false);
    funnel.deliver(rig.runner, ScriptMoment{4, 0});
    rig.runner.machine().delayMs(2);
    EXPECT_TRUE(rig.take().empty());
}

TEST(InputTap, ASecondRequestToCloseEndsTheGameAtOnceAndIsRecorded) {
    RunnerRig rig;
    FakePort port;
    InputTap input(port, defaultBindings());
    Listener heard;
    rig.runner.add(input);
    rig.runner.add(heard);

    port.closes = 1;
    rig.runner.machine().delayMs(30);
    // The first request holds Esc, the quit key of every screen.
    const std::vector<uint8_t> codes = rig.take();
    EXPECT_NE(std::find(codes.begin(), codes.end(), 0x01), codes.end());
    EXPECT_TRUE(heard.ends.empty());
    EXPECT_TRUE(input.endRequested());

    // Asked again, the run ends the game from outside (there is no game here, so it is
    // stopped outright), and a recording hears how.
    port.closes = 2;
    EXPECT_THROW(rig.runner.machine().delayMs(30), ProgramExit);
    EXPECT_EQ(heard.ends, (std::vector<EndKind>{EndKind::Forced}));
}

TEST(RealTime, WaitsWhenAheadAndGivesUpCatchingUpAfterAStall) {
    RunnerRig rig;
    FakePort port;
    RealTimeRules rules;
    rules.waitAheadNs = 30 * kMs;
    RealTime realTime(port, rules, nullptr);
    rig.runner.add(realTime);
    Machine& m = rig.runner.machine();

    m.delayMs(5);  // the first poll starts the clocks
    ASSERT_TRUE(realTime.started());
    port.waits.clear();
    m.delayMs(20);  // ahead, but not by enough to wait
    EXPECT_TRUE(port.waits.empty());
    m.delayMs(20);  // now it is: the run waits until real time has caught up
    EXPECT_FALSE(port.waits.empty());
    EXPECT_GT(realTime.behindNs(rig.runner), -30 * kMs);

    // A stall of a second: the run goes on from here instead of rushing.
    port.now += 1000 * kMs;
    m.delayMs(5);
    EXPECT_LT(realTime.behindNs(rig.runner), 10 * kMs);
    port.waits.clear();
    m.delayMs(20);
    EXPECT_TRUE(port.waits.empty());
}

}  // namespace
}  // namespace zk
