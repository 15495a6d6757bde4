/*
 * Turns a Run into bytes and back, and those bytes into link text and back. encodeRun writes the
 * fields through Writer in a fixed order and parseRun takes them through Reader in that same
 * order, so a change to one side needs the matching change to the other. parseRun stops at the
 * first fault it meets. loadRun and parseRunLink gather bytes and hand them to it, so a file and a
 * link pass the same checks.
 */
#include "kit/runs/run_file.h"

#include <cstdio>

#include "files/file_read.h"
#include "files/printable.h"

namespace zk {

namespace {

// Four characters with no closing zero, so sizeof kMagic is the number of bytes to compare and to
// skip.
constexpr char kMagic[4] = {'Z', 'K', 'R', 'N'};
// Shots in flight at a mission's start live on the screen: a shot that left it was
// taken out of play the frame it did.
constexpr int16_t kShotRight = 320, kShotBottom = 150;
// 3 times the ship's speed of 3, either way; the sprites of the four shot headings.
constexpr int16_t kShotSpeed = 9;
constexpr uint8_t kFirstShotSprite = 8, kLastShotSprite = 11;
// The highest gun timer and the highest cell cooldown that parseRun lets in.
constexpr uint8_t kReload = 10, kCooldown = 10;
// The five bits a control may use; writeControls puts the run length in the three above them.
constexpr uint8_t kControlBits = 0x1F;

// Collects the bytes of a run, each fixed-width number with its low byte first: u16 of 1234h gives
// 34h, then 12h.
class Writer {
  public:
    void u8(uint8_t v) { bytes.push_back(v); }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void u64(uint64_t v) {
        u32(static_cast<uint32_t>(v));
        u32(static_cast<uint32_t>(v >> 32));
    }
    // Seven bits a byte, the low ones first; the top bit says more follow.
    void varint(uint32_t v) {
        // 300 is 12Ch: its low seven bits, 2Ch, go out with the top bit set as ACh, and 300 >> 7
        // leaves 2, written as 02h. Zero still takes one byte.
        while (v >= 0x80) {
            u8(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        u8(static_cast<uint8_t>(v));
    }
    std::vector<uint8_t> bytes;
};

// Walks over bytes it does not own, so they must outlive it. A read past the end clears ok_ for
// good instead of stopping, which lets parseRun read a stretch of fields and ask ok() once after
// it.
class Reader {
  public:
    Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    // False once the bytes ran out; what was asked for past the end reads as 0.
    bool ok() const { return ok_; }
    size_t at() const { return at_; }
    // at_ stops at the size, since u8 moves it no further, so this cannot wrap.
    size_t left() const { return bytes_.size() - at_; }
    uint8_t u8() {
        if (at_ >= bytes_.size()) {
            ok_ = false;
            return 0;
        }
        return bytes_[at_++];
    }
    uint16_t u16() { return static_cast<uint16_t>(u8() | u8() << 8); }
    uint32_t u32() { return u16() | static_cast<uint32_t>(u16()) << 16; }
    uint64_t u64() { return u32() | static_cast<uint64_t>(u32()) << 32; }
    // Nothing when it runs past 32 bits.
    std::optional<uint32_t> varint() {
        // Five groups of seven bits make 35, so the sum is kept in 64 bits: FFh FFh FFh FFh 0Fh is
        // the largest value let through, and 10h as the last byte is refused. When the bytes run
        // out, u8 gives 0, which ends the loop like a last byte, so the caller must also ask ok().
        uint64_t v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const uint8_t b = u8();
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v > UINT32_MAX ? std::nullopt : std::optional<uint32_t>(v);
        }
        return std::nullopt;
    }

  private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

// Runs of one ControlByte: a byte with the value in its low five bits and the length
// less one in its top three (1..7); 7 there means 8 or more, the rest in a varint after.
void writeControls(Writer& w, const std::vector<uint8_t>& controls) {
    // Three frames of 01h become one byte, 01h | 2 << 5 = 41h. Ten frames of 1Fh become FFh and
    // then a varint of 10 - 8 = 2. Exactly eight still need the varint, holding 0.
    for (size_t k = 0; k < controls.size();) {
        size_t n = 1;
        while (k + n < controls.size() && controls[k + n] == controls[k]) ++n;
        // Masked so that higher bits of a control cannot spill into the length.
        const uint8_t value = controls[k] & kControlBits;
        if (n < 8) {
            w.u8(static_cast<uint8_t>(value | (n - 1) << 5));
        } else {
            w.u8(static_cast<uint8_t>(value | 7 << 5));
            w.varint(static_cast<uint32_t>(n - 8));
        }
        k += n;
    }
}

std::string hex(unsigned v) {
    char s[8];
    std::snprintf(s, sizeof s, "%02Xh", v);
    return s;
}

// Why a start state is one no play leaves behind; empty when play can.
std::string startFault(const RunStart& s) {
    // The seed, the credits, the last control, the spawn tick and the super gun timer are accepted
    // at any value; the cooldowns are checked by parseRun as it reads them.
    if (s.reloadTimer > kReload)
        return "the gun reloads for " + std::to_string(s.reloadTimer) + " frames, more than 10";
    for (size_t j = 0; j < s.shots.size(); ++j) {
        const RunShot& shot = s.shots[j];
        // A shot out of play has no record in the bytes, so there is nothing to judge.
        if (!shot.active) continue;
        const std::string which = "shot " + std::to_string(j + 1);
        if (shot.x < 0 || shot.x > kShotRight || shot.y < 0 || shot.y > kShotBottom)
            return which + " is off the screen at " + std::to_string(shot.x) + "," +
                   std::to_string(shot.y);
        if (shot.vx < -kShotSpeed || shot.vx > kShotSpeed || shot.vy < -kShotSpeed ||
            shot.vy > kShotSpeed)
            return which + " flies faster than a shot can";
        if (shot.frame < kFirstShotSprite || shot.frame > kLastShotSprite)
            return which + " has sprite " + std::to_string(shot.frame) + ", not a shot's (8 to 11)";
    }
    return {};
}

}  // namespace

uint64_t fnv1a64(std::span<const uint8_t> bytes) {
    // Empty input gives this starting value back. The multiplication wraps at 64 bits, which the
    // hash relies on. Changing either constant would make the fingerprints in runs already written
    // differ from those of the same files.
    uint64_t h = 0xcbf29ce484222325ULL;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001b3ULL;
    }
    return h;
}

std::vector<uint8_t> encodeRun(const Run& run) {
    Writer w;
    for (char c : kMagic) w.u8(static_cast<uint8_t>(c));
    // The version comes straight after the magic so that parseRun can turn away a newer layout
    // before reading any of it.
    w.u8(kRunVersion);
    w.u8(run.mission);
    w.u16(run.timePoints);
    w.u64(run.data.map);
    w.u64(run.data.blocks);
    w.u64(run.data.ships);
    const RunStart& s = run.start;
    w.u32(s.seed);
    w.u8(s.credits);
    w.u8(s.lastControl);
    w.u8(s.reloadTimer);
    w.u8(s.spawnTick);
    w.u16(s.superGunTimer);
    // Bit j stands for shots[j]: with the first and third in flight the mask is 5, and two records
    // follow in that order.
    uint8_t mask = 0;
    for (size_t j = 0; j < s.shots.size(); ++j)
        if (s.shots[j].active) mask = static_cast<uint8_t>(mask | 1 << j);
    w.u8(mask);
    for (const RunShot& shot : s.shots) {
        if (!shot.active) continue;
        w.u16(static_cast<uint16_t>(shot.x));
        w.u16(static_cast<uint16_t>(shot.y));
        // A speed goes out as a signed byte: -9 becomes F7h, and the cast to int8_t in parseRun
        // makes it -9 again.
        w.u8(static_cast<uint8_t>(shot.vx));
        w.u8(static_cast<uint8_t>(shot.vy));
        w.u8(shot.frame);
        w.u16(shot.tick);
    }
    // The count goes ahead of the pairs, so the cells are gone over twice with the same test. They
    // are written in rising order, which parseRun insists on.
    uint16_t cooling = 0;
    for (size_t c = 1; c < s.cooldown.size(); ++c) cooling += s.cooldown[c] != 0;
    w.u16(cooling);
    for (size_t c = 1; c < s.cooldown.size(); ++c) {
        if (s.cooldown[c] == 0) continue;
        w.u16(static_cast<uint16_t>(c));
        w.u8(s.cooldown[c]);
    }
    w.u32(static_cast<uint32_t>(run.controls.size()));
    writeControls(w, run.controls);
    // A member is not moved out by a plain return, so without the move the whole vector would be
    // copied.
    return std::move(w.bytes);
}

std::optional<Run> parseRun(std::span<const uint8_t> bytes, const std::string& name,
                            std::string* error) {
    auto fail = [&](const std::string& fault) -> std::optional<Run> {
        if (error) *error = text::printable(name, text::kShownNameBytes) + ": " + fault;
        return std::nullopt;
    };
    if (bytes.empty()) return fail("is empty; a run holds a won mission");
    // The length is tested first because the comparison reads four bytes without a check of its
    // own.
    if (bytes.size() < sizeof kMagic ||
        !std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin(),
                    [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }))
        return fail("is not a run (a run begins with \"ZKRN\")");
    if (bytes.size() > kLargestRunBytes)
        return fail("holds " + std::to_string(bytes.size()) + " bytes, more than any run");
    Reader r(bytes.subspan(sizeof kMagic));
    const uint8_t version = r.u8();
    // Input that ends right after the magic reads as version 0, so ok() is asked first here and
    // below; the shortage is then reported at the end of the header.
    if (r.ok() && version > kRunVersion)
        return fail("is a run of version " + std::to_string(version) +
                    ", made by a newer game; this one reads runs up to version " +
                    std::to_string(kRunVersion));
    if (r.ok() && version == 0) return fail("is a run of version 0, which no game writes");
    Run run;
    run.mission = r.u8();
    run.timePoints = r.u16();
    run.data.map = r.u64();
    run.data.blocks = r.u64();
    run.data.ships = r.u64();
    RunStart& s = run.start;
    s.seed = r.u32();
    s.credits = r.u8();
    s.lastControl = r.u8();
    s.reloadTimer = r.u8();
    s.spawnTick = r.u8();
    s.superGunTimer = r.u16();
    const uint8_t mask = r.u8();
    // Three shots use bits 0 to 2, so 7 is the highest mask.
    if (r.ok() && mask > 7) return fail("names shots in flight past the third (" + hex(mask) + ")");
    for (size_t j = 0; j < s.shots.size(); ++j) {
        RunShot& shot = s.shots[j];
        shot.active = (mask >> j & 1) != 0;
        if (!shot.active) continue;
        shot.x = static_cast<int16_t>(r.u16());
        shot.y = static_cast<int16_t>(r.u16());
        shot.vx = static_cast<int8_t>(r.u8());
        shot.vy = static_cast<int8_t>(r.u8());
        shot.frame = r.u8();
        shot.tick = r.u16();
    }
    const uint16_t cooling = r.u16();
    // Answers for all the header reads above at once. It comes before the range checks, or a zero
    // read past the end would be reported as mission 0.
    if (!r.ok()) return fail("is cut short: it ends inside its header");
    if (run.mission < 1 || run.mission > 10)
        return fail("is a run of mission " + std::to_string(run.mission) +
                    "; the missions are 1 to 10");
    if (cooling > 320)
        return fail("names " + std::to_string(cooling) + " cells cooling down; a map has 320");
    // Because last starts at 0, the test that refuses a repeated or falling cell also refuses cell
    // 0. Together with the bound of 320 it keeps the index inside cooldown's 321 entries.
    for (uint16_t k = 0, last = 0; k < cooling; ++k) {
        const uint16_t cell = r.u16();
        const uint8_t frames = r.u8();
        if (!r.ok()) return fail("is cut short: it ends inside its cooling cells");
        if (cell <= last || cell > 320)
            return fail("names cooling cell " + std::to_string(cell) +
                        " out of order or outside the map (1 to 320)");
        if (frames == 0 || frames > kCooldown)
            return fail("has cell " + std::to_string(cell) + " cooling for " +
                        std::to_string(frames) + " spawner runs, not 1 to 10");
        s.cooldown[cell] = frames;
        last = cell;
    }
    if (const std::string fault = startFault(s); !fault.empty())
        return fail("starts from what no play leaves behind: " + fault);
    const uint32_t frames = r.u32();
    if (!r.ok()) return fail("is cut short: it ends before its frames");
    if (frames == 0) return fail("holds no frames of play");
    if (frames > kLargestRunFrames)
        return fail("claims " + std::to_string(frames) + " frames, more than the " +
                    std::to_string(kLargestRunFrames) + " a run may hold");
    // Every byte of a run stands for at least one frame, so a claim the bytes cannot
    // hold is refused before anything is made for it.
    if (r.left() == 0)
        return fail("is cut short: it ends before frame 1 of its " + std::to_string(frames));
    // A byte without a varint stands for at most 8 frames, so 5 bytes claiming a million frames
    // reserve room for only 40. Longer run lengths make the vector grow as it fills.
    run.controls.reserve(std::min<size_t>(frames, r.left() * 8));
    while (run.controls.size() < frames) {
        const size_t done = run.controls.size();
        const uint8_t token = r.u8();
        // 41h gives 2 + 1 = 3 frames of control 01h; a sum of 8 means a varint follows.
        uint32_t n = (token >> 5) + 1u;
        if (n == 8) {
            const auto more = r.varint();
            if (!more) return fail("has a broken run length after frame " + std::to_string(done));
            // Adding 8 to a huge varint would wrap to a small count, so one above frames is
            // replaced by frames + 1, which the check below is sure to refuse.
            n = *more > frames ? frames + 1 : 8 + *more;
        }
        // Asked before n is judged, because a token or varint read past the end is made up of
        // zeros.
        if (!r.ok())
            return fail("is cut short: it ends after frame " + std::to_string(done) + " of its " +
                        std::to_string(frames));
        // done is below frames inside this loop, so the subtraction cannot wrap, and the vector
        // never grows past the claimed length.
        if (n > frames - done)
            return fail("holds more frames than the " + std::to_string(frames) + " it claims");
        run.controls.insert(run.controls.end(), n, static_cast<uint8_t>(token & kControlBits));
    }
    if (r.left() != 0)
        return fail("has " + std::to_string(r.left()) + " bytes after its last frame");
    return run;
}

std::optional<Run> loadRun(const std::string& path, std::string* error) {
    FileRead f = readFile(path, kLargestRunBytes, FileKinds::RegularOrPipe);
    if (!f.ok()) {
        if (error) *error = text::printable(path, text::kShownNameBytes) + ": " + f.fault;
        return std::nullopt;
    }
    return parseRun(f.bytes, path, error);
}

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The inverse of kAlphabet, so the two must change together. Anything else gives -1, the "=" of
// padded base64 included.
int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

}  // namespace

std::string runLink(const Run& run) {
    const std::vector<uint8_t> bytes = encodeRun(run);
    std::string s;
    // The exact length, rounded up: 4 bytes give (16 + 2) / 3 = 6 characters.
    s.reserve((bytes.size() * 4 + 2) / 3);
    for (size_t k = 0; k < bytes.size(); k += 3) {
        // Three bytes make 24 bits, cut into four sixes from the top. 5Ah 4Bh 52h gives 22, 36, 45
        // and 18, "WktS", which is how a link begins. Bytes missing at the end count as zero.
        const uint32_t v = bytes[k] << 16 | (k + 1 < bytes.size() ? bytes[k + 1] << 8 : 0) |
                           (k + 2 < bytes.size() ? bytes[k + 2] : 0);
        // One byte left needs 2 characters, two need 3, and three or more make a full 4.
        const size_t chars = std::min<size_t>(4, bytes.size() - k + 1);
        for (size_t c = 0; c < chars; ++c) s += kAlphabet[v >> (18 - 6 * c) & 63];
    }
    return s;
}

std::optional<Run> parseRunLink(std::string_view text, std::string* error) {
    const std::string name = "the link";
    auto fail = [&](const std::string& fault) -> std::optional<Run> {
        if (error) *error = name + ": " + fault;
        return std::nullopt;
    };
    if (text.empty()) return fail("is empty; a run's link holds a won mission");
    if (text.size() > kLargestRunBytes / 3 * 4)
        return fail("is " + std::to_string(text.size()) + " characters long, more than any run's");
    // Lengths of 2 and 3 over a multiple of four carry one and two bytes; a single character has
    // just six bits, too few for one.
    if (text.size() % 4 == 1) return fail("is cut short: it ends one character into a byte");
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() * 3 / 4);
    uint32_t v = 0;
    int bits = 0;
    for (size_t k = 0; k < text.size(); ++k) {
        const int d = sextet(text[k]);
        if (d < 0)
            return fail("character " + std::to_string(k + 1) + " (\"" +
                        text::printable(text.substr(k, 1)) +
                        "\") is not one of a run's link (A-Z a-z 0-9 - _)");
        // The mask drops bits already turned into bytes. No more than 12 are ever waiting here, so
        // 24 are plenty.
        v = (v << 6 | static_cast<uint32_t>(d)) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<uint8_t>(v >> bits));
        }
    }
    // The 2 or 4 bits left over when the length is no multiple of four are filling, and are
    // dropped.
    return parseRun(bytes, name, error);
}

}  // namespace zk
