/*
 * Draws the help page, the options page and short messages over the game's picture, and lets the
 * options page edit the settings. Calls such as onPoll, hostAction, setAway and say alter the
 * state and raise changed_; draw only reads that state. While a page is open, takeKey and takePad
 * claim the input, and an edit runs from there, directly or through change, to optionsChanged,
 * which calls apply and then keep. One row number ties the parts together: settings first, then
 * the keys of each action, then the pad buttons.
 */
#include "kit/overlay/overlay.h"

#include <algorithm>
#include <cstdio>

#include "game/state/game.h"
#include "kit/run/runner.h"

namespace zk {

namespace {

using namespace std::chrono_literals;

constexpr auto kNoticeTime = 4s;
// Rows 0 to 8 are the cases of change and the first nine entries of optionRows. A new setting has
// to go into both at the same place and be counted here, or the rows after it shift.
constexpr int kSettingRows = 9;
constexpr int kKeyRows = static_cast<int>(kActionCount);
constexpr int kPadRows = static_cast<int>(kGameActionCount);
constexpr int kOptionRows = kSettingRows + kKeyRows + kPadRows;
constexpr int kVisibleOptionRows = 17;

// Indexed by the enum's value, so the order has to follow the enum, and the 3 passed to cycled in
// change has to match the number of names.
const char* const kScalingNames[] = {"sharp", "whole", "stretch"};
const char* const kRendererNames[] = {"auto", "gpu", "cpu"};

std::string padded(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string capitalised(std::string_view name) {
    std::string s(name);
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

// Adding count keeps the sum from going negative, for which % would give a negative result: value
// 0 with step -1 of 3 gives 2. The step may not be below -count.
template <typename E>
E cycled(E value, int count, int step) {
    return static_cast<E>((static_cast<int>(value) + step + count) % count);
}

}  // namespace

Overlay::Overlay(Settings& settings, std::optional<OverlayFont> font)
    : settings_(settings), font_(font), keptLines_(optionLines(settings)) {
    // 0xFFFF means no time yet; drawHelp shows it as dashes until onPoll copies the game's times.
    bestTimes_.fill(0xFFFF);
}

void Overlay::onPoll(Runner& runner) {
    if (const Game* game = runner.game()) {
        const bool onTitle = game->screen == "title" || game->screen == "demo";
        if (onTitle != onTitle_) {
            onTitle_ = onTitle;
            changed_ = true;
        }
        if (game->bestTimesLoaded) bestTimes_ = game->counters.bestTimes;
    }
    // Notices all live equally long and are appended in order, so the front one runs out first and
    // is the only one tested. At most one goes per poll.
    if (!notices_.empty() && notices_.front().until <= Clock::now()) {
        notices_.erase(notices_.begin());
        changed_ = true;
    }
}

void Overlay::onKeysDelivered(ScriptMoment, const std::vector<uint16_t>& held) {
    if (keySeen_ || held.empty()) return;
    keySeen_ = true;
    changed_ = true;
}

void Overlay::hostAction(Action action) {
    const Page wanted = action == Action::Help ? Page::Help : Page::Options;
    if (action != Action::Help && action != Action::Options) return;
    // The same action twice closes the page, the other one switches to its page. A rebinding that
    // was waiting is dropped, or the next key pressed on an open page would still be bound.
    page_ = page_ == wanted ? Page::None : wanted;
    capturing_ = false;
    changed_ = true;
}

void Overlay::setAway(bool away) {
    if (away == away_) return;
    away_ = away;
    changed_ = true;
}

void Overlay::say(const std::string& notice) {
    notices_.push_back({notice, Clock::now() + kNoticeTime});
    if (notices_.size() > 3) notices_.erase(notices_.begin());
    changed_ = true;
}

std::string Overlay::keysOf(Action action) const {
    std::string out;
    for (KeyUsage k : settings_.bindings.keys[static_cast<size_t>(action)])
        out += (out.empty() ? "" : " ") + std::string(keyName(k));
    return out.empty() ? "none" : out;
}

// --- input while a page is open ------------------------------------------------------

bool Overlay::takeKey(KeyUsage key, bool down) {
    if (page_ == Page::None) return false;
    if (!down) return true;
    const std::optional<Action> action = settings_.bindings.actionOfKey(key);
    const bool escape = key == *keyFromName("escape");
    // A picture of the page may still be taken.
    if (action == Action::Screenshot && !capturing_) return false;
    // A waiting row takes the key before the page's own keys are looked at, so that the help,
    // options and screenshot keys can be bound as well.
    if (capturing_) {
        capturing_ = false;
        changed_ = true;
        // The row may be a pad row waiting for a button; a key then just cancels the wait. Without
        // the range test the index below would run past the key actions.
        if (escape || row_ < kSettingRows || row_ >= kSettingRows + kKeyRows) return true;
        // The key now does this and nothing else.
        for (auto& keys : settings_.bindings.keys)
            keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
        settings_.bindings.keys[static_cast<size_t>(row_ - kSettingRows)] = {key};
        optionsChanged();
        return true;
    }
    if (escape || (action && (*action == Action::Help || *action == Action::Options))) {
        // Equal sides mean the key belongs to the open page and closes it; the help key on the
        // options page compares false with true, so help opens instead.
        if (escape || (page_ == Page::Help) == (*action == Action::Help))
            page_ = Page::None;
        else
            page_ = *action == Action::Help ? Page::Help : Page::Options;
        changed_ = true;
        return true;
    }
    if (page_ != Page::Options) return true;
    // Screenshot serves as "no action" here: its own key has already returned above, so it matches
    // none of the branches.
    const Action a = action.value_or(Action::Screenshot);
    // The fixed keys work beside the bound ones, so the page stays usable when a direction has
    // lost its keys. Up from row 0 wraps to the last row.
    if (key == *keyFromName("up") || a == Action::Up)
        row_ = (row_ + kOptionRows - 1) % kOptionRows;
    else if (key == *keyFromName("down") || a == Action::Down)
        row_ = (row_ + 1) % kOptionRows;
    else if (key == *keyFromName("left") || a == Action::Left)
        change(row_, -1);
    else if (key == *keyFromName("right") || a == Action::Right)
        change(row_, +1);
    else if (key == *keyFromName("return") || key == *keyFromName("space") || a == Action::Fire)
        change(row_, 0);
    changed_ = true;
    return true;
}

bool Overlay::takePad(PadInput input, bool down) {
    if (page_ == Page::None) return false;
    if (!down || !capturing_) return true;
    capturing_ = false;
    changed_ = true;
    // A key row was waiting, so the button only cancels the wait. Past this test the index below
    // cannot be negative.
    if (row_ < kSettingRows + kKeyRows) return true;
    for (auto& pads : settings_.bindings.pad)
        pads.erase(std::remove(pads.begin(), pads.end(), input), pads.end());
    settings_.bindings.pad[static_cast<size_t>(row_ - kSettingRows - kKeyRows)] = {input};
    optionsChanged();
    return true;
}

// A step of 0 comes from return, space or fire and counts as one step forward; -1 and +1 come from
// left and right. The two-way settings flip whatever the step.
void Overlay::change(int row, int step) {
    Settings& s = settings_;
    switch (row) {
        case 0:
            // Size and volume stop at their ends, while scaling and renderer wrap round: at 16
            // another step up leaves 16, and optionsChanged then finds nothing to do.
            s.scale = std::clamp(s.scale + (step == 0 ? 1 : step), 1, 16);
            break;
        case 1:
            s.fullscreen = !s.fullscreen;
            break;
        case 2:
            s.scaling = cycled(s.scaling, 3, step == 0 ? 1 : step);
            break;
        case 3:
            s.aspect = s.aspect == Aspect::Monitor ? Aspect::Square : Aspect::Monitor;
            break;
        case 4:
            s.renderer = cycled(s.renderer, 3, step == 0 ? 1 : step);
            break;
        case 5:
            s.ega = !s.ega;
            break;
        case 6:
            s.volume = std::clamp(s.volume + 10 * (step == 0 ? 1 : step), 0, 100);
            break;
        case 7:
            s.hints = !s.hints;
            break;
        case 8:
            s.freezeUnfocused = !s.freezeUnfocused;
            break;
        default:
            // A binding: Enter waits for the key or button; left and right do nothing.
            if (step == 0) capturing_ = true;
            return;
    }
    optionsChanged();
}

void Overlay::optionsChanged() {
    // Only the lines that changed are written: a value the environment gave stays out of
    // the file.
    const std::vector<SettingLine> now = optionLines(settings_);
    // Lines are compared by position, which needs optionLines to give the same settings in the
    // same order each time.
    std::vector<SettingLine> changedLines;
    for (size_t i = 0; i < now.size(); ++i)
        if (i >= keptLines_.size() || now[i].value != keptLines_[i].value)
            changedLines.push_back(now[i]);
    keptLines_ = now;
    if (changedLines.empty()) return;
    if (apply) apply(settings_);
    if (keep) {
        if (const std::string said = keep(changedLines); !said.empty()) say(said);
    }
    changed_ = true;
}

std::vector<std::string> Overlay::optionRows() const {
    const Settings& s = settings_;
    // The labels fill 17 columns, which drawOptions relies on when it swaps the value for a
    // prompt. The rows must number kOptionRows, since drawOptions indexes them without a test.
    std::vector<std::string> rows = {
        padded("Window size", 17) + std::to_string(s.scale) + "x",
        padded("Fullscreen", 17) + (s.fullscreen ? "yes" : "no"),
        padded("Scaling", 17) + kScalingNames[static_cast<int>(s.scaling)],
        padded("Aspect", 17) + (s.aspect == Aspect::Monitor ? "4:3" : "square"),
        padded("Renderer", 17) + kRendererNames[static_cast<int>(s.renderer)] + " (next start)",
        padded("Adapter", 17) + (s.ega ? "ega" : "vga") + " (next start)",
        padded("Volume", 17) + std::to_string(s.volume) + "%",
        padded("Hints", 17) + (s.hints ? "yes" : "no"),
        padded("Freeze when away", 17) + (s.freezeUnfocused ? "yes" : "no"),
    };
    for (size_t i = 0; i < kActionCount; ++i)
        rows.push_back(padded("Key " + std::string(actionName(static_cast<Action>(i))), 17) +
                       keysOf(static_cast<Action>(i)));
    // The pad table's index is used as an Action too, so the game's own actions have to come first
    // in that enum.
    for (size_t i = 0; i < kGameActionCount; ++i) {
        std::string pads;
        for (PadInput p : s.bindings.pad[i])
            pads += (pads.empty() ? "" : " ") + std::string(padInputName(p));
        rows.push_back(padded("Pad " + std::string(actionName(static_cast<Action>(i))), 17) +
                       (pads.empty() ? "none" : pads));
    }
    return rows;
}

// --- drawing --------------------------------------------------------------------------

bool Overlay::shows() const {
    // The drawing methods that draw calls dereference font_, so this test has to come first.
    if (!font_) return false;
    // The hints setting silences the title hint and the notices, but not an open page or the
    // paused line.
    return page_ != Page::None || away_ ||
           (settings_.hints && ((onTitle_ && !keySeen_) || !notices_.empty()));
}

bool Overlay::draw(uint32_t* picture) {
    if (!shows()) return false;
    bool drew = false;
    if (page_ == Page::Help) {
        drawHelp(picture);
        drew = true;
    } else if (page_ == Page::Options) {
        drawOptions(picture);
        drew = true;
    } else if (away_) {
        const std::string line = "PAUSED: click the window to play on";
        shade(picture, 0, 84, 320, 24);
        drawOverlayText(picture, *font_, centredX(line), 92, line, kOverlayYellow);
        drew = true;
    } else if (settings_.hints && onTitle_ && !keySeen_) {
        drawHint(picture);
        drew = true;
    }
    if (settings_.hints && !notices_.empty()) {
        drawNotices(picture);
        drew = true;
    }
    return drew;
}

std::string Overlay::firstKey(Action action) const {
    const auto& keys = settings_.bindings.keys[static_cast<size_t>(action)];
    return keys.empty() ? "-" : capitalised(keyName(keys.front()));
}

void Overlay::drawHint(uint32_t* picture) const {
    const std::string first =
        firstKey(Action::Fire) + " or an arrow: play    " + firstKey(Action::Help) + ": help";
    const std::string second = firstKey(Action::Quit) + ": quit  " + firstKey(Action::Options) +
                               ": options  " + firstKey(Action::Screenshot) + ": picture";
    shade(picture, 0, 178, 320, 22);
    drawOverlayText(picture, *font_, centredX(first), 180, first, kOverlayWhite);
    drawOverlayText(picture, *font_, centredX(second), 190, second, kOverlayGrey);
}

void Overlay::drawHelp(uint32_t* picture) const {
    shade(picture, 0, 0, 320, 200, true);
    const OverlayFont& f = *font_;
    // y runs on through line(), nine rows a line. The last row of best times lands at 183 and the
    // closing line is fixed at 190, so the page has no room for another line.
    int y = 3;
    auto line = [&](const std::string& text, uint32_t colour = kOverlayWhite) {
        drawOverlayText(picture, f, 8, y, text.substr(0, 38), colour);
        y += 9;
    };
    line("HOW TO PLAY", kOverlayYellow);
    line("Wreck every ground target of the");
    line("mission before your ships run out.");
    line("Flyers and their shots cost ships.");
    line("The ship drifts on when you let go:");
    line("steer it back over the ground.");
    y += 3;
    line("KEYS (F2 changes them)", kOverlayYellow);
    // Two columns: a name and the first two keys bound to it.
    auto keysShort = [this](Action a) {
        std::string out;
        const auto& keys = settings_.bindings.keys[static_cast<size_t>(a)];
        for (size_t i = 0; i < keys.size() && i < 2; ++i) {
            const std::string more = (out.empty() ? "" : " ") + std::string(keyName(keys[i]));
            // The second key is left out when both do not fit in 11 characters: names of 6 and 5
            // with the blank make 12. The first is taken whatever its length and cut at the end.
            if (!out.empty() && out.size() + more.size() > 11) break;
            out += more;
        }
        return padded(out.empty() ? "none" : out, 11).substr(0, 11);
    };
    const std::pair<const char*, Action> names[] = {
        {"Up", Action::Up},          {"Down", Action::Down},       {"Left", Action::Left},
        {"Right", Action::Right},    {"Fire", Action::Fire},       {"Pause", Action::Pause},
        {"Quit", Action::Quit},      {"Shot", Action::Screenshot}, {"Help", Action::Help},
        {"Options", Action::Options}};
    // Taken in pairs, so the table needs an even number of entries.
    for (size_t i = 0; i < std::size(names); i += 2)
        line(padded(names[i].first, 8) + keysShort(names[i].second) + " " +
             padded(names[i + 1].first, 8) + keysShort(names[i + 1].second));
    y += 3;
    line("THE PANEL", kOverlayYellow);
    line("The cockpit under the map is the");
    line("ship's. Pause for the mission time,");
    line("the total time, credits and sound.");
    y += 3;
    line("BEST TIMES (as the results show them)", kOverlayYellow);
    // Three lines: 1 to 4, 5 to 8, then 9 and 10. A cell is 9 characters, as a 16-bit time has at
    // most 5 digits, so four make 36 and fit the 38 that line() keeps.
    for (int first = 1; first <= 10; first += 4) {
        std::string text;
        for (int m = first; m < first + 4 && m <= 10; ++m) {
            const uint16_t t = bestTimes_[static_cast<size_t>(m)];
            char cell[32];
            const std::string time = t == 0xFFFF ? "----" : std::to_string(t);
            std::snprintf(cell, sizeof cell, "%2d:%5s ", m, time.c_str());
            text += cell;
        }
        line(text);
    }
    const std::string close = "F1 or Esc: back to the game";
    drawOverlayText(picture, f, centredX(close), 190, close, kOverlayGrey);
}

void Overlay::drawOptions(uint32_t* picture) const {
    shade(picture, 0, 0, 320, 200, true);
    const OverlayFont& f = *font_;
    drawOverlayText(picture, f, 4, 2, "OPTIONS (kept in settings.ini)", kOverlayYellow);
    const std::vector<std::string> rows = optionRows();
    // Keeps the chosen row eight rows below the top except near the ends: row 10 starts the list
    // at 2, row 5 at 0. The upper limit keeps the last screen full.
    const int first =
        std::clamp(row_ - kVisibleOptionRows / 2, 0, kOptionRows - kVisibleOptionRows);
    for (int i = 0; i < kVisibleOptionRows; ++i) {
        const int r = first + i;
        const int y = 16 + 9 * i;
        if (r == row_) {
            shade(picture, 0, y - 1, 320, 10);
            drawOverlayText(picture, f, 4, y, ">", kOverlayYellow);
        }
        std::string text = rows[static_cast<size_t>(r)];
        if (r == row_ && capturing_)
            text = padded(text.substr(0, 17), 17) +
                   (r < kSettingRows + kKeyRows ? "press a key..." : "press a button...");
        drawOverlayText(picture, f, 14, y, text.substr(0, 38),
                        r == row_ ? kOverlayYellow : kOverlayWhite);
    }
    const std::string help = "arrows: choose, change  Enter: rebind";
    drawOverlayText(picture, f, centredX(help), 180, help, kOverlayGrey);
    const std::string close = "F2 or Esc: back to the game";
    drawOverlayText(picture, f, centredX(close), 190, close, kOverlayGrey);
}

void Overlay::drawNotices(uint32_t* picture) const {
    // Each notice in lines of up to 39 characters, broken at a blank where one is near.
    std::vector<std::string> lines;
    for (const Notice& n : notices_) {
        std::string_view rest = n.text;
        // A notice gets four lines at most, and text beyond them is not drawn. With three notices
        // kept, the band is at most 4 + 9 * 12 = 112 rows high.
        for (int count = 0; !rest.empty() && count < 4; ++count) {
            size_t cut = rest.size() <= 39 ? rest.size() : rest.rfind(' ', 39);
            // With no blank from column 20 on, the text is cut at 39 inside a word rather than
            // leaving a very short line. A last piece under 20 characters also comes through here
            // and keeps its full length.
            if (cut == std::string_view::npos || cut < 20) cut = std::min<size_t>(39, rest.size());
            lines.emplace_back(rest.substr(0, cut));
            rest.remove_prefix(cut);
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        }
    }
    shade(picture, 0, 0, 320, 4 + 9 * static_cast<int>(lines.size()));
    int y = 2;
    for (const std::string& line : lines) {
        drawOverlayText(picture, *font_, centredX(line), y, line, kOverlayWhite);
        y += 9;
    }
}

}  // namespace zk
