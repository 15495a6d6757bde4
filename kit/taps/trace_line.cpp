/*
 * Builds one line of JSON by appending to a single string that traceLine owns: the flip and its
 * time, then the game's state when there is a game, then the speaker changes. The helpers take
 * that string by reference and add to its end, so the order of the calls is the order of the
 * fields, and each helper relies on its caller for the commas and brackets around it. No state is
 * kept between calls.
 */
#include "kit/taps/trace_line.h"

#include <cstdio>

#include "game/state/game.h"
#include "machine/costs.h"

namespace zk {

namespace {

// Adds ,"name":value to the line, for each call of what it returns.
auto fieldsOf(std::string& line) {
    // The lambda holds a reference, so the string must outlive it, and direct appends may be mixed
    // with its calls. Each field begins with a comma, so the object must already hold a member.
    // The name is not escaped, and a bool would come out as 1 or 0.
    return [&line](const char* name, auto value) {
        line += ",\"";
        line += name;
        line += "\":" + std::to_string(value);
    };
}

void appendJsonString(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        // Where char is signed, a byte such as 0x84 would be negative and print as ffffff84; the
        // cast keeps it to 0-255, so four hex digits are enough and the buffer holds the escape
        // with its terminator.
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            // The game's text is single bytes; anything outside plain ASCII is shown as
            // the code point of the same number.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", byte);
            out += buf;
        } else {
            out += c;
        }
    }
    out += '"';
}

// Nanoseconds as milliseconds with three decimals, so down to the microsecond: 14268000 gives
// 14.268.
std::string formatMs(int64_t ns) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(ns) / 1e6);
    return buf;
}

// Counts slots 1 to kSize; index 0 is not looked at. appendPool runs to the end of the slot array
// instead, so an active slot beyond kSize is listed there but not counted here.
template <typename P>
int activeCount(const P& pool) {
    int n = 0;
    for (int i = 1; i <= P::kSize; ++i) n += pool.active[static_cast<size_t>(i)] ? 1 : 0;
    return n;
}

void appendRecord(std::string& line, int slot, const ObjectRecord& r) {
    // The slot is written by hand because it opens the object and must have no comma before it;
    // the fields after it bring their own.
    line += "{\"slot\":" + std::to_string(slot);
    const auto field = fieldsOf(line);
    field("x", r.x);
    field("y", r.y);
    field("animPeriod", r.animPeriod);
    field("step", r.step);
    field("script", r.script);
    field("hitPoints", r.hitPoints);
    field("turnCW", r.turnCW);
    field("turnCCW", r.turnCCW);
    field("scriptPos", r.scriptPos);
    field("vx", r.vx);
    field("vy", r.vy);
    field("tick", r.tick);
    field("firstFrame", r.firstFrame);
    field("lastFrame", r.lastFrame);
    field("frame", r.frame);
    field("width", r.width);
    field("height", r.height);
    line += '}';
}

// Every active slot of a pool, the spare slot included when something holds it.
template <typename P>
void appendPool(std::string& line, const char* name, const P& pool, bool first) {
    if (!first) line += ',';
    line += '"';
    line += name;
    line += "\":[";
    // The comma depends on whether a record was written, not on the index, since the first active
    // slot may be any of them. With slots 3 and 7 active, only 7 gets a comma.
    bool any = false;
    for (size_t i = 1; i < pool.slot.size(); ++i) {
        if (!pool.active[i]) continue;
        if (any) line += ',';
        appendRecord(line, static_cast<int>(i), pool.slot[i]);
        any = true;
    }
    line += ']';
}

// Must be called inside the open game object, after at least one member, because it starts with a
// comma. It closes what it opens, so the caller can go on with further fields.
void appendDetail(std::string& line, const Game& g) {
    const World& w = g.world;
    line += ",\"detail\":{\"pools\":{";
    appendPool(line, "playerShots", w.playerShots, true);
    appendPool(line, "enemyShots", w.enemyShots, false);
    appendPool(line, "enemies", w.enemies, false);
    appendPool(line, "explosions", w.explosions, false);
    appendPool(line, "pickups", w.pickups, false);
    line += "},\"stars\":[";
    for (int i = 1; i <= kStarCount; ++i) {
        if (i > 1) line += ',';
        line +=
            '[' + std::to_string(g.stars.starX[i]) + ',' + std::to_string(g.stars.starY[i]) + ']';
    }
    line += "],\"cooldowns\":[";
    bool any = false;
    for (int c = 1; c <= kCells; ++c) {
        // Cells at zero are left out, so a cell missing from the list has no cooldown running.
        if (w.cellCooldown[c] == 0) continue;
        if (any) line += ',';
        line += '[' + std::to_string(c) + ',' + std::to_string(w.cellCooldown[c]) + ']';
        any = true;
    }
    line += "],\"cells\":[";
    any = false;
    for (int c = 1; c <= kCells; ++c) {
        // Compares the present map with the one kept as loaded, so a cell is listed while its hit
        // points or its link differ, and drops out again if both return to their first values.
        // Cell 12 with 0 hit points and link 3 gives [12,0,3].
        if (g.map.cellHitPoints[c] == g.loadedMap.cellHitPoints[c] &&
            g.map.cellLink[c] == g.loadedMap.cellLink[c])
            continue;
        if (any) line += ',';
        line += '[' + std::to_string(c) + ',' + std::to_string(g.map.cellHitPoints[c]) + ',' +
                std::to_string(g.map.cellLink[c]) + ']';
        any = true;
    }
    line += "]}";
}

}  // namespace

std::string traceLine(int flip, int64_t nowNs, const Game* game, TraceDetail detail,
                      const std::vector<SpeakerEvent>& speaker) {
    std::string line;
    // Only spares reallocations; a longer line still grows as needed.
    line.reserve(detail == TraceDetail::Full ? 4096 : 1024);
    line += "{\"flip\":" + std::to_string(flip);
    line += ",\"ms\":" + formatMs(nowNs);
    // Without a game the line holds just the flip, the time and the speaker list, so a reader must
    // not count on the other fields.
    if (game) {
        const Game& g = *game;
        const Counters& c = g.counters;
        const World& w = g.world;
        const ObjectRecord& p = w.player;
        const auto field = fieldsOf(line);
        line += ",\"screen\":";
        appendJsonString(line, g.screen);
        line += ",\"playFrame\":";
        // A negative number means no play frame and is written as null, which keeps it apart from
        // frame 0.
        line += g.playFrameNumber >= 0 ? std::to_string(g.playFrameNumber) : "null";
        field("control", g.frameControl);
        field("controlByte", g.keyboard.controlByte);
        field("mission", c.mission);
        field("lastMission", c.lastMission);
        field("ships", c.ships);
        field("credits", c.credits);
        field("timePoints", c.timePoints);
        field("totalTime", c.totalTime);
        field("targetsLeft", c.targetsLeft);
        // Taken from the player's own record, not from the counters.
        field("frameCount", p.tick);
        field("scrollOffset", w.scrollOffset);
        field("viewLine", w.viewLine);
        field("linesAboveMap", w.linesAboveMap);
        line += ",\"player\":{\"x\":" + std::to_string(p.x);
        line += ",\"y\":" + std::to_string(p.y);
        line += ",\"vx\":" + std::to_string(p.vx);
        line += ",\"vy\":" + std::to_string(p.vy);
        line += ",\"frame\":" + std::to_string(p.frame) + "}";
        field("lastControl", w.lastControl);
        field("reloadTimer", w.reloadTimer);
        field("shotSprite", w.shotSprite);
        field("gunLevel", w.gunLevel);
        field("playerVisible", w.playerVisible);
        field("invisibleTimer", c.invisibleTimer);
        field("superGunTimer", c.superGunTimer);
        field("spawnTick", w.spawnTick);
        line += ",\"message\":{\"text\":";
        appendJsonString(line, c.messageText);
        line += ",\"timer\":" + std::to_string(c.messageTimer);
        line += ",\"on\":" + std::to_string(c.messageOn) + "}";
        field("seed", g.random.seed);
        field("soundSetting", c.soundSetting);
        field("musicMode", g.sound.musicMode);
        line += ",\"pools\":{\"playerShots\":" + std::to_string(activeCount(w.playerShots));
        line += ",\"enemyShots\":" + std::to_string(activeCount(w.enemyShots));
        line += ",\"enemies\":" + std::to_string(activeCount(w.enemies));
        line += ",\"explosions\":" + std::to_string(activeCount(w.explosions));
        line += ",\"pickups\":" + std::to_string(activeCount(w.pickups)) + "}";
        if (detail == TraceDetail::Full) appendDetail(line, g);
    }
    // Written with or without a game, and as an empty list when nothing changed.
    line += ",\"speaker\":[";
    for (size_t i = 0; i < speaker.size(); ++i) {
        const SpeakerEvent& e = speaker[i];
        if (i) line += ',';
        line += '[' + formatMs(e.timeNs) + ',';
        if (e.on) {
            char hz[32];
            // The pitch is the timer's input clock over the divisor: 1193182 / 1000 gives 1193.18
            // Hz. A speaker that is off is written as a plain 0 instead.
            std::snprintf(hz, sizeof hz, "%.2f",
                          static_cast<double>(costs::kPitHz) / static_cast<double>(e.divisor));
            line += hz;
        } else {
            line += '0';
        }
        line += ']';
    }
    line += "]}\n";
    return line;
}

}  // namespace zk
