// The adapter's fast ways (blocks of bit-masked and masked-copy accesses, the latched
// copy, retrace polling) and the drawing routines built on them, against the plain
// access loops they stand for, on random inputs: the planes, the registers and latches,
// the emulated time, the port count, the retrace starts counted, and the moments at
// which interrupts and the host came (with the planes as they were then) must all be
// the same. Timer ticks fall every few hundred microseconds and some of them change
// registers, so every fast way is cut by events and must take up the new state.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "game/display/blitter.h"
#include "game/display/text.h"
#include "game/display/video.h"
#include "game/state/game.h"
#include "machine/machine.h"

namespace zk {
namespace {

struct Lcg {
    uint32_t state;
    uint32_t next() {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    }
    uint8_t byte() { return static_cast<uint8_t>(next() >> 4); }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

uint64_t fingerprint(const Vga& vga) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t i = 0; i < 65536; ++i)
        for (int p = 0; p < 4; ++p)
            h = (h ^ vga.planeByte(p, static_cast<uint16_t>(i))) * 1099511628211ull;
    return h;
}

// Everything a run leaves that the game or a host could see.
struct Outcome {
    std::vector<uint8_t> planes;
    int64_t now = 0;
    uint64_t ports = 0;
    uint64_t retraces = 0;
    std::array<uint8_t, 4> latches{};
    std::array<uint8_t, 16> gc{};
    uint8_t gcIndex = 0, seqIndex = 0, mapMask = 0;
    // Time of every tick; time and planes at every refresh and host poll.
    std::vector<int64_t> ticks;
    std::vector<std::pair<int64_t, uint64_t>> hostCalls;
    std::vector<int> results;  // what the run itself returned, if anything
};

void expectSame(const Outcome& fast, const Outcome& slow) {
    EXPECT_EQ(fast.now, slow.now);
    EXPECT_EQ(fast.ports, slow.ports);
    EXPECT_EQ(fast.retraces, slow.retraces);
    EXPECT_EQ(fast.latches, slow.latches);
    EXPECT_EQ(fast.gc, slow.gc);
    EXPECT_EQ(fast.gcIndex, slow.gcIndex);
    EXPECT_EQ(fast.seqIndex, slow.seqIndex);
    EXPECT_EQ(fast.mapMask, slow.mapMask);
    EXPECT_EQ(fast.ticks, slow.ticks);
    EXPECT_EQ(fast.hostCalls, slow.hostCalls);
    EXPECT_EQ(fast.results, slow.results);
    const auto differ = std::mismatch(fast.planes.begin(), fast.planes.end(), slow.planes.begin());
    EXPECT_TRUE(differ.first == fast.planes.end())
        << "plane byte " << (differ.first - fast.planes.begin()) % 4 << " of offset "
        << (differ.first - fast.planes.begin()) / 4 << " differs";
}

// What a timer tick does besides ending its interrupt, now and then: moves the registers
// a drawing loop works with under its feet.
enum class Meddle { None, SetReset, MapMask, Index };

class Witness final : public Host {
  public:
    explicit Witness(Outcome& out) : out_(out) {}
    void onRefresh(Machine& m) override {
        out_.hostCalls.emplace_back(m.now(), fingerprint(m.vga));
    }
    void poll(Machine& m) override { out_.hostCalls.emplace_back(-m.now(), fingerprint(m.vga)); }

  private:
    Outcome& out_;
};

struct Scene {
    uint32_t seed = 1;
    bool ega = false;
    Meddle meddle = Meddle::None;
    bool fastTimer = true;
    // The registers the run finds.
    uint8_t mode = 0x00, rotate = 0x00, enableSetReset = 0x0F, setReset = 0x0A;
    uint8_t dontCare = 0x0F, compare = 0x05, mapMask = 0x0F, bitMask = 0xFF;
    uint8_t gcIndex = gc::kBitMask;
    bool linear = false;
};

// Plays run on a fresh machine with random planes in the setup's state, from a random
// moment, and records what it leaves.
Outcome play(const Scene& s, const std::function<void(Game&, Outcome&)>& run) {
    Outcome out;
    Machine m(MachineConfig{s.ega, ".", 0});
    Game game(m);
    Witness witness(out);
    Lcg rng{s.seed};
    m.biosSetMode(s.linear ? 0x13 : 0x0D);
    for (uint32_t i = 0; i < 65536; ++i)
        for (int p = 0; p < 4; ++p) m.vga.pokePlane(p, static_cast<uint16_t>(i), rng.byte());
    int tick = 0;
    m.setVector(0x08, {m.newHandlerAddress(), [&] {
                           out.ticks.push_back(m.now());
                           if (++tick % 5 == 0) {
                               switch (s.meddle) {
                                   case Meddle::SetReset:
                                       m.vga.setSetReset(static_cast<uint8_t>(tick));
                                       break;
                                   case Meddle::MapMask:
                                       m.vga.setMapMask(static_cast<uint8_t>(tick / 5));
                                       break;
                                   case Meddle::Index:
                                       m.vga.gcSelect(static_cast<uint8_t>(tick / 5 % 9));
                                       break;
                                   case Meddle::None:
                                       break;
                               }
                           }
                           m.endOfInterrupt(0x20);
                       }});
    if (s.fastTimer) {
        m.pit.writeControl(0x36);  // a tick every 214 microseconds
        m.pit.writeData(0, 0x00);
        m.pit.writeData(0, 0x01);
    }
    m.attachHost(&witness);
    m.spend(1000 * (1 + rng.below(20000)));  // the run starts anywhere in a refresh
    Vga& vga = m.vga;
    vga.setMapMask(s.mapMask);
    vga.setGraphicsMode(s.mode);
    vga.setDataRotate(s.rotate);
    vga.setEnableSetReset(s.enableSetReset);
    vga.setSetReset(s.setReset);
    vga.setColorDontCare(s.dontCare);
    vga.gcWrite(gc::kColorCompare, s.compare);
    vga.setBitMask(s.bitMask);
    vga.gcSelect(s.gcIndex);
    const uint64_t ports = m.portAccesses();
    run(game, out);
    m.attachHost(nullptr);
    out.ports = m.portAccesses() - ports;
    out.now = m.now();
    out.retraces = vga.retraceStartsSeen();
    out.latches = vga.latches();
    for (uint8_t i = 0; i < 16; ++i) out.gc[i] = vga.gcRegister(i);
    out.gcIndex = vga.gcIndex();
    out.seqIndex = vga.sequencerIndex();
    out.mapMask = vga.mapMask();
    out.planes.reserve(4 * 65536);
    for (uint32_t i = 0; i < 65536; ++i)
        for (int p = 0; p < 4; ++p)
            out.planes.push_back(vga.planeByte(p, static_cast<uint16_t>(i)));
    return out;
}

// A block of rows at random: often across the end of the planes, sometimes with rows
// that lie over each other (a pitch below the width) or on the same bytes (pitch 0).
struct Block {
    uint16_t offset = 0;
    int bytes = 0, rows = 0;
    uint16_t pitch = 40;
    std::vector<uint8_t> bits;

    uint16_t at(int j) const {
        return static_cast<uint16_t>(offset + pitch * (j / bytes) + j % bytes);
    }
};

Block randomBlock(Lcg& rng, int maxRows) {
    Block b;
    b.bytes = 1 + rng.below(9);
    b.rows = 1 + rng.below(maxRows);
    const uint16_t pitches[] = {40, 40, 40, 0, 1, 320, 65535};
    b.pitch = pitches[rng.below(7)];
    const int tail = b.pitch * (b.rows - 1) + b.bytes;
    b.offset = static_cast<uint16_t>(rng.below(3) == 0 ? rng.next() : 65536 - rng.below(tail + 1));
    b.bits.resize(static_cast<size_t>(b.bytes * b.rows));
    for (auto& v : b.bits) v = rng.byte();
    return b;
}

struct RegisterCase {
    const char* name;
    Scene setup;
};

// The register states the game draws in, and others that must take the plain way.
std::vector<RegisterCase> bitMaskedCases() {
    std::vector<RegisterCase> cases;
    auto add = [&](const char* name, auto&& change) {
        Scene s;
        change(s);
        cases.push_back({name, s});
    };
    add("sprite mask", [](Scene& s) { s.setReset = 0; });
    add("silhouette", [](Scene& s) { s.setReset = 7; });
    add("glyph in two planes", [](Scene& s) { s.setReset = 0x0B, s.mapMask = 0x06; });
    add("no plane", [](Scene& s) { s.mapMask = 0; });
    add("set/reset moved by ticks", [](Scene& s) { s.meddle = Meddle::SetReset; });
    add("map mask moved by ticks", [](Scene& s) { s.meddle = Meddle::MapMask; });
    add("index moved by ticks", [](Scene& s) { s.meddle = Meddle::Index; });
    add("some set/reset", [](Scene& s) { s.enableSetReset = 0x05; });
    add("XOR", [](Scene& s) { s.rotate = 0x18; });
    add("rotated", [](Scene& s) { s.rotate = 0x03; });
    add("write mode 1", [](Scene& s) { s.mode = 0x01; });
    add("write mode 2", [](Scene& s) { s.mode = 0x02; });
    add("write mode 3, read mode 1", [](Scene& s) { s.mode = 0x0B; });
    add("another register selected", [](Scene& s) { s.gcIndex = gc::kSetReset; });
    add("mode 13h", [](Scene& s) { s.linear = true; });
    add("EGA", [](Scene& s) { s.ega = true; });
    return cases;
}

std::vector<RegisterCase> maskedCopyCases() {
    std::vector<RegisterCase> cases;
    auto add = [&](const char* name, auto&& change) {
        Scene s;
        s.mode = 0x08, s.rotate = 0x10, s.enableSetReset = 0, s.dontCare = 0;
        change(s);
        cases.push_back({name, s});
    };
    const char* const planes[] = {"sprite plane 0", "sprite plane 1", "sprite plane 2",
                                  "sprite plane 3"};
    for (int k = 0; k < 4; ++k)
        add(planes[k], [k](Scene& s) { s.mapMask = static_cast<uint8_t>(1 << k); });
    add("every plane", [](Scene& s) { s.mapMask = 0x0F; });
    add("map mask moved by ticks", [](Scene& s) { s.mapMask = 4, s.meddle = Meddle::MapMask; });
    add("colours compared", [](Scene& s) { s.dontCare = 0x07, s.mapMask = 1; });
    add("AND", [](Scene& s) { s.rotate = 0x08; });
    add("XOR", [](Scene& s) { s.rotate = 0x18; });
    add("no function", [](Scene& s) { s.rotate = 0x00; });
    add("set/reset", [](Scene& s) { s.enableSetReset = 0x03; });
    add("bit mask", [](Scene& s) { s.bitMask = 0x5A; });
    add("read mode 0", [](Scene& s) { s.mode = 0x00; });
    add("rotated", [](Scene& s) { s.rotate = 0x13; });
    add("write mode 1", [](Scene& s) { s.mode = 0x09; });
    add("mode 13h", [](Scene& s) { s.linear = true; });
    add("EGA", [](Scene& s) { s.ega = true; });
    return cases;
}

using RowsCall = void (Vga::*)(uint16_t, const uint8_t*, int, int, uint16_t);
using ByteStep = void (*)(Vga&, uint16_t, uint8_t);

// Blocks one after the other in each register state, some small enough to go whole
// between two events, the latches and the bit mask noted after each; on alternate trials
// the timer runs at its own slow rate, so that only refreshes and host polls cut them.
void compareBlocks(const std::vector<RegisterCase>& cases, uint32_t seedBase, RowsCall rows,
                   ByteStep byteStep) {
    auto note = [](const Vga& vga, Outcome& out) {
        for (uint8_t latch : vga.latches()) out.results.push_back(latch);
        out.results.push_back(vga.gcRegister(gc::kBitMask));
    };
    for (const RegisterCase& c : cases) {
        for (uint32_t trial = 0; trial < 10; ++trial) {
            Scene s = c.setup;
            s.seed = seedBase + trial;
            s.fastTimer = trial % 2 == 0 || s.meddle != Meddle::None;
            Lcg rng{s.seed * 7};
            std::vector<Block> blocks;
            for (int k = 0; k < 6; ++k) blocks.push_back(randomBlock(rng, k < 3 ? 4 : 160));
            SCOPED_TRACE(::testing::Message() << c.name << ", trial " << trial);
            const Outcome fast = play(s, [&](Game& g, Outcome& out) {
                for (const Block& b : blocks) {
                    (g.machine.vga.*rows)(b.offset, b.bits.data(), b.bytes, b.rows, b.pitch);
                    note(g.machine.vga, out);
                }
            });
            const Outcome slow = play(s, [&](Game& g, Outcome& out) {
                for (const Block& b : blocks) {
                    for (int j = 0; j < b.bytes * b.rows; ++j)
                        byteStep(g.machine.vga, b.at(j), b.bits[static_cast<size_t>(j)]);
                    note(g.machine.vga, out);
                }
            });
            expectSame(fast, slow);
        }
    }
}

TEST(VgaFastPaths, BitMaskedBlocksDoWhatTheirByteLoopsDo) {
    compareBlocks(bitMaskedCases(), 100, &Vga::bitMaskedRows,
                  [](Vga& vga, uint16_t at, uint8_t bits) {
                      vga.gcData(bits);
                      vga.write(at, vga.read(at));
                  });
}

TEST(VgaFastPaths, MaskedCopyBlocksDoWhatTheirByteLoopsDo) {
    compareBlocks(maskedCopyCases(), 200, &Vga::maskedCopyRows,
                  [](Vga& vga, uint16_t at, uint8_t bits) {
                      vga.write(at, static_cast<uint8_t>(vga.read(at) & bits));
                  });
}

TEST(VgaFastPaths, LatchedCopiesDoWhatTheirByteLoopsDo) {
    struct Span {
        uint16_t src, dst, count;
    };
    Lcg rng{99};
    std::vector<Span> spans = {
        {20000, 8000, 6000},   // the background copy
        {62000, 500, 9000},    // the source wraps
        {500, 62000, 9000},    // the destination wraps
        {65000, 64000, 3000},  // both wrap
        {1000, 1003, 5000},    // each read finds what a write three bytes before put there
        {1003, 1000, 5000},    // the writes trail the reads
        {4000, 4000, 2000},    // onto itself
        {10, 20, 0},           // nothing
    };
    for (int i = 0; i < 6; ++i)
        spans.push_back({static_cast<uint16_t>(rng.next()), static_cast<uint16_t>(rng.next()),
                         static_cast<uint16_t>(rng.below(20000))});
    for (uint8_t mapMask = 0; mapMask < 16; ++mapMask) {
        for (const int mode : {0x01, 0x09, 0x00, 0x02}) {
            for (const Span& span : spans) {
                // Every map mask for the latched copy, a few for the byte loop's modes.
                if (mapMask % 5 != 0 && mode != 0x01) continue;
                Scene s;
                s.mapMask = mapMask;
                s.mode = static_cast<uint8_t>(mode);
                s.seed = span.src + 3u * span.dst + mapMask;
                s.meddle = mapMask == 0x0F ? Meddle::MapMask : Meddle::None;
                SCOPED_TRACE(::testing::Message()
                             << "map mask " << int{mapMask} << ", mode " << int{mode} << ", "
                             << span.count << " from " << span.src << " to " << span.dst);
                const Outcome fast = play(s, [&](Game& g, Outcome&) {
                    g.machine.vga.latchCopy(span.src, span.dst, span.count);
                });
                const Outcome slow = play(s, [&](Game& g, Outcome&) {
                    Vga& vga = g.machine.vga;
                    for (uint16_t i = 0; i < span.count; ++i) {
                        (void)vga.read(static_cast<uint16_t>(span.src + i));
                        vga.write(static_cast<uint16_t>(span.dst + i), 0);
                    }
                });
                expectSame(fast, slow);
            }
        }
    }
}

// A retrace wait polls the status port thousands of times a refresh; the poll loop
// that jumps must read as many times, see the same statuses, count the same retrace
// starts and let the same events through at the same reads.
TEST(VgaFastPaths, StatusPollingReadsWhatTheReadLoopReads) {
    for (bool ega : {false, true}) {
        for (bool fastTimer : {false, true}) {
            for (uint32_t trial = 0; trial < 8; ++trial) {
                Scene s;
                s.ega = ega;
                s.fastTimer = fastTimer;
                s.seed = 300 + trial;
                SCOPED_TRACE(::testing::Message() << (ega ? "EGA" : "VGA") << ", trial " << trial
                                                  << (fastTimer ? ", fast timer" : ""));
                // Both ways of waiting, over and over, with some drawing in between that
                // ends inside or outside a retrace.
                auto waits = [&](bool jump) {
                    return [&s, jump](Game& g, Outcome& out) {
                        Vga& vga = g.machine.vga;
                        Lcg rng{s.seed};
                        for (int round = 0; round < 6; ++round) {
                            for (const int value : {0x08, 0x00, 0x08}) {
                                uint8_t status = 0;
                                if (jump) {
                                    status =
                                        vga.pollInputStatusWhile(0x08, static_cast<uint8_t>(value));
                                } else {
                                    do status = vga.readInputStatus();
                                    while ((status & 0x08) == value);
                                }
                                out.results.push_back(status);
                                g.machine.spend(1000 * rng.below(300));
                            }
                            if (round % 2 == 0) {
                                waitRetrace(g);  // the game's own wait
                                out.results.push_back(vga.readInputStatus());
                            }
                        }
                    };
                };
                // The game's wait is the same on both sides; only the polls differ.
                expectSame(play(s, waits(true)), play(s, waits(false)));
            }
        }
    }
    // The game's wait against the plain loops it replaced.
    Scene s;
    s.seed = 5;
    const Outcome fast = play(s, [](Game& g, Outcome&) {
        for (int i = 0; i < 5; ++i) waitRetrace(g);
    });
    const Outcome slow = play(s, [](Game& g, Outcome&) {
        Vga& vga = g.machine.vga;
        for (int i = 0; i < 5; ++i) {
            while (vga.readInputStatus() & 0x08) {
            }
            while (!(vga.readInputStatus() & 0x08)) {
            }
        }
    });
    EXPECT_EQ(fast.retraces, 5u);
    expectSame(fast, slow);
}

// --- the drawing routines, against their byte loops ------------------------------------

void paintBits(Vga& vga, uint16_t at, uint8_t bits) {
    vga.gcData(bits);
    vga.write(at, vga.read(at));
}

// A glyph the way it was drawn before glyphs went to the adapter in one block.
void drawCharByteByByte(Game& game, uint8_t code, int16_t x, int16_t y) {
    const int top = y < 0 ? -y : 0;
    const int bottom = std::min(8, kPlayAreaLines - y);
    if (bottom - top <= 0 || x <= -8) return;
    const int b = x >> 3;
    if (b >= 40) return;
    const uint8_t* glyph = game.font.glyphs.data() + static_cast<size_t>(code) * 8;
    Vga& vga = game.machine.vga;
    vga.setSetReset(game.font.fontColour);
    vga.setEnableSetReset(0x0F);
    vga.gcSelect(gc::kBitMask);
    auto line = static_cast<uint16_t>(game.display.drawPage + 40 * (y + top));
    for (int r = top; r < bottom; ++r, line = static_cast<uint16_t>(line + 40)) {
        if (x < 0) {
            paintBits(vga, line, static_cast<uint8_t>(glyph[r] << -x));
            continue;
        }
        const auto at = static_cast<uint16_t>(line + b);
        paintBits(vga, at, static_cast<uint8_t>(glyph[r] >> (x & 7)));
        if (b < 39)
            paintBits(vga, static_cast<uint16_t>(at + 1),
                      static_cast<uint8_t>(glyph[r] << (8 - (x & 7))));
    }
    vga.gcData(0xFF);
    vga.setEnableSetReset(0x00);
}

TEST(VgaFastPaths, GlyphsDrawAsTheirByteLoopsDo) {
    std::vector<std::pair<int, int>> places;
    for (int x : {-9, -8, -7, -1, 0, 1, 5, 7, 8, 100, 101, 311, 312, 313, 319, 320})
        for (int y : {-9, -8, -3, 0, 1, 60, 142, 143, 146, 149, 150}) places.emplace_back(x, y);
    Scene s;
    s.seed = 11;
    s.mode = 0, s.enableSetReset = 0, s.gcIndex = 0;
    for (uint16_t page : {kPage0, kPage1}) {
        SCOPED_TRACE(::testing::Message() << "page at " << page);
        auto draw = [&](bool block) {
            return [&, block](Game& g, Outcome& out) {
                Lcg rng{7};
                for (auto& v : g.font.glyphs) v = rng.byte();
                g.display.drawPage = page;
                for (size_t i = 0; i < places.size() * 3; ++i) {
                    const auto [x, y] = places[i % places.size()];
                    g.font.fontColour = rng.byte();
                    const uint8_t code = rng.byte();
                    if (block)
                        drawChar(g, code, static_cast<int16_t>(x), static_cast<int16_t>(y));
                    else
                        drawCharByteByByte(g, code, static_cast<int16_t>(x),
                                           static_cast<int16_t>(y));
                    for (uint8_t latch : g.machine.vga.latches()) out.results.push_back(latch);
                }
            };
        };
        expectSame(play(s, draw(true)), play(s, draw(false)));
    }
}

// A sprite and a silhouette the way they were drawn before records went to the adapter
// in blocks: clipped the same way, each screen byte shifted out of two source bytes,
// each access on its own.
struct ClipByteByByte {
    int firstRow = 0, rows = 0, bytes = 0, srcStart = 0, shift = 0;
    uint16_t dest = 0;
};

bool clipByteByByte(const SpriteRecord& s, int16_t x, int16_t y, uint16_t page, ClipByteByByte& c) {
    const int top = y < 0 ? -y : 0;
    c.rows = std::min<int>(s.height, kPlayAreaLines - y) - top;
    if (c.rows <= 0) return false;
    c.firstRow = top;
    c.shift = x & 7;
    int column = 0;
    if (x >= 0) {
        column = x >> 3;
        c.bytes = column + s.width < 40 ? s.width + 1 : 40 - column;
    } else {
        const int skipped = (-x - 1) / 8;
        c.srcStart = skipped + 1;
        c.bytes = s.width - skipped;
    }
    if (c.bytes <= 0) return false;
    c.dest = static_cast<uint16_t>(page + 40 * (y + top) + column);
    return true;
}

uint8_t shiftedByte(const uint8_t* row, int w, const ClipByteByByte& c, int j) {
    auto at = [&](int k) { return k >= 1 && k <= w ? row[k - 1] : 0; };
    const int k = c.srcStart + j;
    return static_cast<uint8_t>(((at(k) << 8) | at(k + 1)) >> c.shift);
}

void maskPassByteByByte(Vga& vga, const SpriteRecord& s, const ClipByteByByte& c) {
    vga.gcSelect(gc::kBitMask);
    for (int r = 0; r < c.rows; ++r) {
        const uint8_t* row = s.mask + static_cast<size_t>(c.firstRow + r) * s.width;
        for (int j = 0; j < c.bytes; ++j)
            paintBits(vga, static_cast<uint16_t>(c.dest + 40 * r + j),
                      shiftedByte(row, s.width, c, j));
    }
}

void drawSpriteByteByByte(Game& game, const SpriteRecord& s, int16_t x, int16_t y) {
    if (!s.mask || s.width == 0 || s.width > kMaxSolidWidth) return;
    ClipByteByByte c;
    if (!clipByteByByte(s, x, y, game.display.drawPage, c)) return;
    Vga& vga = game.machine.vga;
    vga.setSetReset(0);
    vga.setEnableSetReset(0x0F);
    maskPassByteByByte(vga, s, c);
    vga.setEnableSetReset(0x00);
    vga.setDataRotate(0x10);
    vga.setGraphicsMode(0x08);
    vga.setColorDontCare(0x00);
    vga.setBitMask(0xFF);
    vga.sequencerSelect(2);
    for (int k = 0; k < 4; ++k) {
        vga.sequencerData(static_cast<uint8_t>(1 << k));
        for (int r = 0; r < c.rows; ++r) {
            const uint8_t* row = s.plane(k) + static_cast<size_t>(c.firstRow + r) * s.width;
            for (int j = 0; j < c.bytes; ++j) {
                const auto at = static_cast<uint16_t>(c.dest + 40 * r + j);
                vga.write(at, static_cast<uint8_t>(vga.read(at) & shiftedByte(row, s.width, c, j)));
            }
        }
    }
    vga.setDataRotate(0x00);
    vga.setGraphicsMode(0x00);
    vga.setColorDontCare(0x0F);
    vga.sequencerData(0x0F);
}

void drawSilhouetteByteByByte(Game& game, const SpriteRecord& s, int16_t x, int16_t y) {
    if (!s.mask || s.width == 0 || s.width > kMaxSpriteWidth) return;
    ClipByteByByte c;
    if (!clipByteByByte(s, x, y, game.display.drawPage, c)) return;
    Vga& vga = game.machine.vga;
    vga.setSetReset(static_cast<uint8_t>(game.display.shadowColour & 0xFF));
    vga.setEnableSetReset(0x0F);
    maskPassByteByByte(vga, s, c);
    vga.gcData(0xFF);
    vga.setEnableSetReset(0x00);
}

TEST(VgaFastPaths, SpritesAndSilhouettesDrawAsTheirByteLoopsDo) {
    // Records of every width and of heights up to taller than the play area, with
    // random shapes and colours, each in a buffer of its own size.
    Lcg rng{21};
    std::vector<std::vector<uint8_t>> records;
    for (int w = 1; w <= kMaxSpriteWidth; ++w) {
        for (int h : {1, 5, 16, 40, 200}) {
            std::vector<uint8_t> r(static_cast<size_t>(5 * w * h));
            for (auto& v : r) v = rng.byte();
            records.push_back(std::move(r));
            records.back().insert(records.back().begin(),
                                  {static_cast<uint8_t>(h), static_cast<uint8_t>(w)});
        }
    }
    struct Draw {
        size_t record;
        int16_t x, y;
        bool silhouette;
    };
    std::vector<Draw> draws;
    const int16_t xs[] = {-60, -57, -9, -8, -1, 0, 3, 141, 260, 270, 300, 309, 316, 319, 320};
    const int16_t ys[] = {-210, -16, -3, 0, 60, 134, 140, 149, 150};
    for (size_t i = 0; i < records.size(); ++i)
        for (int k = 0; k < 12; ++k)
            draws.push_back({i, xs[rng.below(15)], ys[rng.below(9)], rng.below(3) == 0});
    for (uint16_t page : {kPage0, kPage1}) {
        SCOPED_TRACE(::testing::Message() << "page at " << page);
        auto drawAll = [&](bool blocks) {
            return [&, blocks](Game& g, Outcome& out) {
                g.display.drawPage = page;
                g.display.shadowColour = 0x0107;
                Vga& vga = g.machine.vga;
                vga.setEnableSetReset(0);
                vga.setBitMask(0xFF);
                vga.setMapMask(0x0F);
                for (const Draw& d : draws) {
                    const auto& bytes = records[d.record];
                    const SpriteRecord s{bytes[0], bytes[1], bytes.data() + 2};
                    if (d.silhouette && blocks)
                        drawSilhouette(g, s, d.x, d.y);
                    else if (d.silhouette)
                        drawSilhouetteByteByByte(g, s, d.x, d.y);
                    else if (blocks)
                        drawSprite(g, s, d.x, d.y);
                    else
                        drawSpriteByteByByte(g, s, d.x, d.y);
                    for (uint8_t latch : vga.latches()) out.results.push_back(latch);
                }
            };
        };
        Scene s;
        s.seed = 31 + page;
        s.mode = 0, s.rotate = 0, s.enableSetReset = 0, s.dontCare = 0x0F, s.gcIndex = 0;
        expectSame(play(s, drawAll(true)), play(s, drawAll(false)));
    }
}

}  // namespace
}  // namespace zk
