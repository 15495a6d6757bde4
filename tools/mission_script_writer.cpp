#include "tools/mission_script_writer.h"

#include <set>
#include <vector>

#include "tools/mission_words.h"

namespace zk::tools {

namespace {

constexpr int kLastByte = static_cast<int>(kScriptBytes) - 1;

struct Decoded {
    int pos;
    int length;
    std::string text;  // empty for a raw byte
    int jumpTarget = -1;
};

using Script = std::array<uint8_t, kScriptBytes>;

std::string fireText(const Script& b, int p) {
    auto at = [&](int q) { return b[static_cast<size_t>(q)]; };
    const uint8_t mask = at(p + 1);
    std::string t = "fire " + (mask ? directionNames(mask) : std::string("aimed"));
    if (mask || at(p + 2)) t += " speed " + signedText(at(p + 2));
    const int8_t wait = signedByte(at(p + 3));
    // A wait of -3 or -4 starts the turn that follows at once; written so when the
    // following bytes are that turn.
    const bool turnFollows =
        (wait == -3 || wait == -4) && p + 8 <= kLastByte && signedByte(at(p + 4)) == wait;
    t += turnFollows ? " wait turn" : " wait " + std::to_string(wait);
    return t;
}

// The command that starts at byte p, or a raw byte when none fits before the end.
Decoded decodeAt(const Script& b, int p) {
    auto at = [&](int q) { return b[static_cast<size_t>(q)]; };
    const int8_t op = signedByte(at(p));
    if (op > 0 && p + 2 <= kLastByte)
        return {p, 3,
                "fly " + std::to_string(op) + " " + signedText(at(p + 1)) + " " +
                    signedText(at(p + 2))};
    if (op == -1 && p + 1 <= kLastByte) return {p, 2, "jump", at(p + 1)};
    if (op == -2 && p + 3 <= kLastByte) return {p, 4, fireText(b, p)};
    if ((op == -3 || op == -4) && p + 4 <= kLastByte)
        return {p, 5,
                std::string("turn ") + (op == -3 ? "clockwise " : "counter-clockwise ") +
                    signedText(at(p + 1)) + " " + signedText(at(p + 2)) + " rate " +
                    signedText(at(p + 3)) + " time " + signedText(at(p + 4))};
    if (op == 0) return {p, 1, "stop"};
    return {p, 1, ""};
}

// The commands from byte 2 to the last byte that is not zero.
std::vector<Decoded> decodeScript(const Script& b) {
    int end = kLastByte;
    while (end >= kFirstScriptByte && b[static_cast<size_t>(end)] == 0) --end;
    std::vector<Decoded> list;
    int p = kFirstScriptByte;
    while (p <= end) {
        list.push_back(decodeAt(b, p));
        p += list.back().length;
    }
    return list;
}

// The positions a jump lands on that start a command: they get a label.
std::set<int> jumpLabels(const std::vector<Decoded>& list) {
    std::set<int> starts, labelled;
    for (const Decoded& d : list)
        if (!d.text.empty()) starts.insert(d.pos);
    for (const Decoded& d : list)
        if (d.jumpTarget >= 0 && starts.count(d.jumpTarget)) labelled.insert(d.jumpTarget);
    return labelled;
}

}  // namespace

void formatScript(const Script& b, const std::string& indent, std::string& out) {
    const std::vector<Decoded> list = decodeScript(b);
    const std::set<int> labelled = jumpLabels(list);
    auto label = [](int pos) { return "p" + std::to_string(pos); };

    std::string rawRun;
    auto flushRaw = [&] {
        if (rawRun.empty()) return;
        out += indent + "bytes" + rawRun + "\n";
        rawRun.clear();
    };
    for (const Decoded& d : list) {
        if (d.text.empty()) {
            if (labelled.count(d.pos)) flushRaw();
            rawRun += " " + signedText(b[static_cast<size_t>(d.pos)]);
            continue;
        }
        flushRaw();
        if (labelled.count(d.pos))
            out += indent.substr(0, indent.size() - 2) + label(d.pos) + ":\n";
        if (d.jumpTarget >= 0) {
            out += indent + "jump " +
                   (labelled.count(d.jumpTarget) ? label(d.jumpTarget)
                                                 : std::to_string(d.jumpTarget)) +
                   "\n";
        } else {
            out += indent + d.text + "\n";
        }
    }
    flushRaw();
}

}  // namespace zk::tools
