/*
 * Compiles a flight script, one line of words at a time, into the command bytes of a flight
 * record. scriptLine either notes a label or encodes a command, and the ScriptBuilder gathers both
 * along with the running byte count. Two things stay open at first because they may depend on
 * later lines: a jump to a label, and a fire that waits for the next turn. finishScript settles
 * both and copies the bytes out, so it has to run after the last scriptLine.
 */
#include "tools/mission_script_parser.h"

#include <optional>

#include "tools/mission_words.h"

namespace zk::tools {

namespace {

const char* const kSyntaxFly = "fly FRAMES VX VY";
const char* const kSyntaxFire = "fire DIRECTIONS|aimed [speed S] wait FRAMES|turn";
const char* const kSyntaxTurn = "turn clockwise|counter-clockwise VX VY rate R time FRAMES";

using Words = std::vector<std::string_view>;

// Word i as a signed byte -128..127, stored as its bit pattern.
std::optional<uint8_t> signedArg(const Words& w, size_t i) {
    // A missing word gives nothing, just as a bad number does, so callers may ask for words past
    // the end of a short line.
    auto v = i < w.size() ? number(w[i], -128, 127) : std::nullopt;
    if (!v) return std::nullopt;
    return static_cast<uint8_t>(*v);
}

SourceFault labelLine(int lineNo, const Words& w, ScriptBuilder& s) {
    const std::string_view op = w[0];
    const std::string name(op.substr(0, op.size() - 1));
    if (w.size() != 1 || !isName(name))
        return {lineNo, "a label is a name followed by ':' on a line of its own"};
    if (s.labels.count(name))
        return {lineNo, "label \"" + name + "\" is already defined on line " +
                            std::to_string(s.labelLines[name])};
    // The next command will start here: after a single three-byte fly, size is 3 and the label
    // stands for byte 5. Positions count from the start of the record, not of the script.
    s.labels[name] = kFirstScriptByte + s.size;
    s.labelLines[name] = lineNo;
    return {};
}

std::string flyCommand(const Words& w, ScriptCommand& c) {
    // Frames start at 1 because this byte doubles as the opcode: a positive value is a fly, 0 is a
    // stop.
    auto frames = w.size() == 4 ? number(w[1], 1, 127) : std::nullopt;
    auto vx = signedArg(w, 2);
    auto vy = signedArg(w, 3);
    if (!frames || !vx || !vy)
        return std::string("expected ") + kSyntaxFly + " (frames 1..127, velocities -128..127)";
    c.bytes = {static_cast<uint8_t>(*frames), *vx, *vy};
    return {};
}

std::string jumpCommand(const Words& w, ScriptCommand& c) {
    if (w.size() != 2) return "expected jump LABEL or jump POSITION";
    c.bytes = {0xFF, 0};
    // A number in range is a position even when a label has the same name. 300 is out of range but
    // spells a valid name, so it is looked up as a label in finishScript.
    if (auto pos = number(w[1], 0, 255)) {
        c.bytes[1] = static_cast<uint8_t>(*pos);
    } else if (isName(w[1])) {
        // Byte 1 stays 0 until finishScript, as the label may be defined further down.
        c.jumpLabel = std::string(w[1]);
    } else {
        return "jump: \"" + std::string(w[1]) + "\" is neither a label nor a position 0..255";
    }
    return {};
}

std::string fireCommand(const Words& w, ScriptCommand& c) {
    if (w.size() < 2) return std::string("expected ") + kSyntaxFire;
    // Mask 0 stands for aimed; parseDirections sets at least one bit when it succeeds, so the two
    // cannot be confused.
    uint8_t mask = 0;
    if (w[1] != "aimed") {
        auto m = parseDirections(w[1]);
        if (!m)
            return "fire: \"" + std::string(w[1]) +
                   "\" is not 'aimed' or directions such as up+down-left";
        mask = *m;
    }
    std::optional<uint8_t> speed, wait;
    size_t i = 2;
    // Options are keyword and value pairs in either order. A repeated option, or a keyword without
    // its value, fails the tests and ends at the syntax message.
    while (i < w.size()) {
        if (w[i] == "speed" && !speed && i + 1 < w.size()) {
            speed = signedArg(w, i + 1);
            if (!speed) return "fire: speed must be -128..127";
        } else if (w[i] == "wait" && !wait && !c.waitForTurn && i + 1 < w.size()) {
            if (w[i + 1] == "turn") {
                c.waitForTurn = true;
            } else {
                wait = signedArg(w, i + 1);
                if (!wait) return "fire: wait must be -128..127 or 'turn'";
            }
        } else {
            return std::string("expected ") + kSyntaxFire;
        }
        i += 2;
    }
    if (!wait && !c.waitForTurn) return "fire: the wait is missing";
    // An omitted speed is stored as 0. For "wait turn" the last byte is a placeholder that
    // finishScript overwrites.
    c.bytes = {0xFE, mask, speed.value_or(0), wait.value_or(0)};
    return {};
}

std::string turnCommand(const Words& w, ScriptCommand& c) {
    uint8_t opcode;
    // The exact word count makes the fixed indexes below valid.
    if (w.size() != 8 || w[4] != "rate" || w[6] != "time")
        return std::string("expected ") + kSyntaxTurn;
    if (w[1] == "clockwise" || w[1] == "cw")
        opcode = 0xFD;
    else if (w[1] == "counter-clockwise" || w[1] == "ccw")
        opcode = 0xFC;
    else
        return "turn: \"" + std::string(w[1]) + "\" is not clockwise or counter-clockwise";
    auto vx = signedArg(w, 2);
    auto vy = signedArg(w, 3);
    auto rate = signedArg(w, 5);
    auto time = signedArg(w, 7);
    if (!vx || !vy || !rate || !time) return "turn: velocities, rate and time must be -128..127";
    c.bytes = {opcode, *vx, *vy, *rate, *time};
    // Lets a preceding "wait turn" accept this command; the same bytes written with a bytes line
    // do not set it.
    c.isTurn = true;
    return {};
}

std::string bytesCommand(const Words& w, ScriptCommand& c) {
    if (w.size() < 2) return "bytes: give one or more numbers -128..255";
    for (size_t i = 1; i < w.size(); ++i) {
        // Takes both spellings of a byte: -1 and 255 each store FFh.
        auto v = number(w[i], -128, 255);
        if (!v) return "bytes: \"" + std::string(w[i]) + "\" is not -128..255";
        c.bytes.push_back(static_cast<uint8_t>(*v));
    }
    return {};
}

// The command a line names, read into c; the fault's message, or empty.
std::string command(const Words& w, ScriptCommand& c) {
    const std::string_view op = w[0];
    if (op == "fly") return flyCommand(w, c);
    if (op == "jump") return jumpCommand(w, c);
    if (op == "fire") return fireCommand(w, c);
    if (op == "turn") return turnCommand(w, c);
    if (op == "stop") {
        if (w.size() != 1) return "stop takes nothing";
        c.bytes = {0};
        return {};
    }
    if (op == "bytes") return bytesCommand(w, c);
    return "\"" + std::string(op) +
           "\" is not a flight command (fly, jump, fire, turn, stop, bytes, LABEL:)";
}

}  // namespace

SourceFault scriptLine(int lineNo, const Words& w, ScriptBuilder& s) {
    const std::string_view op = w[0];
    if (op.size() > 1 && op.back() == ':') return labelLine(lineNo, w, s);
    ScriptCommand c;
    c.line = lineNo;
    // Added only once read whole, so bytes left in c by a failing command never shift later label
    // positions.
    if (std::string m = command(w, c); !m.empty()) return {lineNo, m};
    s.add(std::move(c));
    return {};
}

SourceFault finishScript(ScriptBuilder& s, int releaseLine,
                         std::array<uint8_t, kScriptBytes>& out) {
    // Has to come before the first write, since the copy loop has no bound of its own: 2 + 38 = 40
    // fits, 39 bytes do not. It also keeps label positions within one byte.
    if (kFirstScriptByte + s.size > static_cast<int>(kScriptBytes))
        return {releaseLine,
                "the flight script takes " + std::to_string(s.size) + " bytes; 38 fit"};
    int pos = kFirstScriptByte;
    for (size_t i = 0; i < s.commands.size(); ++i) {
        ScriptCommand& c = s.commands[i];
        if (!c.jumpLabel.empty()) {
            auto it = s.labels.find(c.jumpLabel);
            if (it == s.labels.end())
                return {c.line, "jump: no label \"" + c.jumpLabel + "\" in this script"};
            c.bytes[1] = static_cast<uint8_t>(it->second);
        }
        if (c.waitForTurn) {
            // Labels are not in commands, so one may stand between the fire and its turn.
            if (i + 1 >= s.commands.size() || !s.commands[i + 1].isTurn)
                return {c.line, "fire ... wait turn: the next command must be a turn"};
            // The turn's opcode, FDh or FCh, reads as a wait of -3 or -4.
            c.bytes[3] = s.commands[i + 1].bytes[0];
        }
        // A fault in a later command leaves the earlier ones already copied, so out is complete
        // only when no fault comes back.
        for (uint8_t b : c.bytes) out[static_cast<size_t>(pos++)] = b;
    }
    return {};
}

}  // namespace zk::tools
