#pragma once
// The port's own guidance, drawn over a copy of the game's picture and never into the
// game: the keys on the title until the first one is pressed, a help page (F1) and an
// options page (F2) that hold the game still while open, a notice while the game stands
// still because the player is away, and short notices (a screenshot saved, a setting
// that could not be read). All of it but the pages can be switched off (hints = no).

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/input/bindings.h"
#include "kit/overlay/overlay_text.h"
#include "kit/run/tap.h"
#include "kit/settings/settings.h"

namespace zk {

class Overlay final : public Tap {
  public:
    // font: without one, nothing is drawn (the pages still hold and let go of the game).
    Overlay(Settings& settings, std::optional<OverlayFont> font);

    void onPoll(Runner& runner) override;
    void onKeysDelivered(ScriptMoment moment, const std::vector<uint16_t>& held) override;

    // The host's own keys: Help and Options open and close their pages.
    void hostAction(Action action);
    // Whether a page is open: the game stands still meanwhile.
    bool holdsGame() const { return page_ != Page::None; }
    // The game stands still because the player is away (the paused notice).
    void setAway(bool away);
    // A notice shown for a few seconds at the top of the picture.
    void say(const std::string& notice);

    // Input while a page is open: true when taken (every key and button then is).
    bool takeKey(KeyUsage key, bool down);
    bool takePad(PadInput input, bool down);

    // Whether anything is shown over the picture now.
    bool shows() const;
    // Draws what is shown now over the picture; false when nothing is.
    bool draw(uint32_t* picture);
    // True once after what is shown changed.
    bool takeChanged() { return std::exchange(changed_, false); }

    // An option changed: the port applies it (may be empty)...
    std::function<void(const Settings&)> apply;
    // ... and the settings file keeps it; returns what the player should hear, or "".
    std::function<std::string(const std::vector<SettingLine>&)> keep;

    // The rows of the options page, for tests: "Window size  3x".
    std::vector<std::string> optionRows() const;

  private:
    enum class Page { None, Help, Options };
    using Clock = std::chrono::steady_clock;

    void drawHint(uint32_t* picture) const;
    void drawHelp(uint32_t* picture) const;
    void drawOptions(uint32_t* picture) const;
    void drawNotices(uint32_t* picture) const;
    void change(int row, int step);
    void optionsChanged();
    std::string keysOf(Action action) const;
    std::string firstKey(Action action) const;

    Settings& settings_;
    std::optional<OverlayFont> font_;
    Page page_ = Page::None;
    bool changed_ = true;
    bool onTitle_ = false;
    bool keySeen_ = false;
    bool away_ = false;
    std::array<uint16_t, 11> bestTimes_{};
    struct Notice {
        std::string text;
        Clock::time_point until;
    };
    std::vector<Notice> notices_;
    int row_ = 0;
    bool capturing_ = false;              // the chosen binding waits for a key or a button
    std::vector<SettingLine> keptLines_;  // the options as last kept
};

}  // namespace zk
