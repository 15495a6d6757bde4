// The picture reader: ByteRun1, the tag search, pictures landing plane by plane at
// drawPage, colour maps, and the stops on files it cannot use.

#include "game/images/ilbm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/display/video.h"
#include "test_support.h"

namespace zk {
namespace {

using Bytes = std::vector<uint8_t>;
using test::expectRestingState;
using test::Rig;

constexpr size_t kBodySize = 32000;

void appendTag(Bytes& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

void appendLong(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void appendChunk(Bytes& out, const char* tag, const Bytes& data) {
    appendTag(out, tag);
    appendLong(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2) out.push_back(0);
}

// Greedy ByteRun1: runs of three or more equal bytes (up to 129) become repeat runs,
// everything else literal runs of up to 128 bytes.
Bytes packByteRun1(const Bytes& in) {
    Bytes out;
    size_t i = 0;
    auto runAt = [&](size_t at) {
        size_t r = 1;
        while (at + r < in.size() && in[at + r] == in[at] && r < 129) ++r;
        return r;
    };
    while (i < in.size()) {
        size_t r = runAt(i);
        if (r >= 3) {
            out.push_back(static_cast<uint8_t>(257 - r));
            out.push_back(in[i]);
            i += r;
            continue;
        }
        size_t start = i;
        while (i < in.size() && i - start < 128 && runAt(i) < 3) ++i;
        out.push_back(static_cast<uint8_t>(i - start - 1));
        out.insert(out.end(), in.begin() + static_cast<long>(start),
                   in.begin() + static_cast<long>(i));
    }
    return out;
}

struct IlbmParts {
    uint8_t compression = 1;
    Bytes body;                          // as stored in the file
    std::optional<uint32_t> bodyLength;  // the length field, when not body.size()
    std::optional<Bytes> colourMap;      // a CMAP chunk before the body
    Bytes beforeBody;                    // raw bytes between the header and the body
};

// A 320x200, 4-plane picture file in the layout our toolchain writes.
Bytes makeIlbm(const IlbmParts& parts) {
    Bytes form;
    appendTag(form, "ILBM");
    Bytes header = {0x01, 0x40, 0x00, 0xC8, 0,  0,    0,    0,    4,   0, parts.compression,
                    0,    0,    0,    10,   11, 0x01, 0x40, 0x00, 0xC8};
    appendChunk(form, "BMHD", header);
    if (parts.colourMap) appendChunk(form, "CMAP", *parts.colourMap);
    form.insert(form.end(), parts.beforeBody.begin(), parts.beforeBody.end());
    appendTag(form, "BODY");
    appendLong(form, parts.bodyLength.value_or(static_cast<uint32_t>(parts.body.size())));
    form.insert(form.end(), parts.body.begin(), parts.body.end());
    Bytes file;
    appendTag(file, "FORM");
    appendLong(file, static_cast<uint32_t>(form.size()));
    file.insert(file.end(), form.begin(), form.end());
    return file;
}

// Unpacked body byte of row r, plane k, byte i: runs of eight in most rows, busy
// literals in every third one, so both kinds of run occur and cross plane rows.
uint8_t bodyByte(size_t r, size_t k, size_t i) {
    if (r % 3 == 0) return static_cast<uint8_t>(r * 7 + i * 13 + k * 29 + 1);
    return static_cast<uint8_t>(i / 8 + r / 4 + k * 3);
}

Bytes unpackedBody(size_t rows) {
    Bytes body;
    for (size_t r = 0; r < rows; ++r)
        for (size_t k = 0; k < 4; ++k)
            for (size_t i = 0; i < 40; ++i) body.push_back(bodyByte(r, k, i));
    return body;
}

// --- ByteRun1 -------------------------------------------------------------------------

struct UnpackCase {
    const char* what;
    Bytes source;
    Bytes expected;  // bytes written
    uint16_t result;
};

TEST(ByteRun1, UnpacksEveryKindOfControlByte) {
    const UnpackCase cases[] = {
        {"80h repeats 129 times", {0x80, 0x55}, Bytes(129, 0x55), 129},
        {"FFh repeats twice", {0xFF, 0x55}, Bytes(2, 0x55), 2},
        {"00h copies one literal", {0x00, 0x55}, {0x55}, 1},
        {"7Fh copies 128 literals",
         [] {
             Bytes b{0x7F};
             for (int i = 0; i < 128; ++i) b.push_back(static_cast<uint8_t>(i));
             return b;
         }(),
         [] {
             Bytes b;
             for (int i = 0; i < 128; ++i) b.push_back(static_cast<uint8_t>(i));
             return b;
         }(),
         128},
        {"runs in sequence", {0x02, 1, 2, 3, 0xFE, 9, 0x00, 4}, {1, 2, 3, 9, 9, 9, 4}, 7},
        {"empty source", {}, {}, 0},
        {"control byte last", {0x01, 0xAA, 0xBB, 0x05}, {0xAA, 0xBB}, 0},
        {"repeat control byte last", {0xFF}, {}, 0},
        {"literal run longer than what is left", {0xFE, 7, 0x03, 1, 2}, {7, 7, 7}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out(200, 0xEE);
        EXPECT_EQ(unpackByteRun1(c.source.data(), c.source.size(), out.data(), out.size()),
                  c.result);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(c.expected.size())),
                  c.expected);
        // A truncated literal run copies none of its bytes.
        EXPECT_EQ(out[c.expected.size()], 0xEE);
    }
}

TEST(ByteRun1, NeverWritesPastItsCapacity) {
    const Bytes sources[] = {
        {0x80, 0x55},
        {0x7F, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60}};
    for (Bytes source : sources) {
        source.resize(source[0] == 0x7F ? 129 : 2, 0x61);
        Bytes out(16, 0xEE);
        EXPECT_EQ(unpackByteRun1(source.data(), source.size(), out.data(), 10), 10);
        EXPECT_EQ(out[9], source[0] == 0x80 ? 0x55 : 0x5E);
        for (size_t i = 10; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << i;
        EXPECT_GT(byteRun1Length(source.data(), source.size()), 10u);
    }
}

// --- tags and numbers -------------------------------------------------------------------

TEST(Ilbm, FindTagSearchesBytesNotChunksAndOnlyInsideTheFile) {
    Rig rig;
    Game& g = *rig.game;
    const char text[] = "xxCMAPyyBODYzzBODY";
    std::memcpy(g.images.fileBuffer.data(), text, sizeof text - 1);
    g.images.fileLength = sizeof text - 1;
    EXPECT_EQ(findTag(g, "BODY"), 12);  // the first occurrence, after its four letters
    EXPECT_EQ(findTag(g, "CMAP"), 6);
    EXPECT_EQ(findTag(g, "ILBM"), -1);
    g.images.fileLength = 11;  // "BODY" now reaches one byte past the end
    EXPECT_EQ(findTag(g, "BODY"), -1);
    g.images.fileLength = 0;
    EXPECT_EQ(findTag(g, "CMAP"), -1);
}

TEST(Ilbm, ReadBigEndianStopsAtTheEndOfTheFile) {
    Rig rig;
    Game& g = *rig.game;
    const Bytes bytes = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    std::copy(bytes.begin(), bytes.end(), g.images.fileBuffer.begin());
    g.images.fileLength = 6;
    EXPECT_EQ(readBigEndian(g, 0, 4), 0x12345678u);
    EXPECT_EQ(readBigEndian(g, 2, 4), 0x56789ABCu);
    EXPECT_EQ(readBigEndian(g, 4, 4), 0x9ABC0000u);  // no byte beyond fileLength is read
    EXPECT_EQ(readBigEndian(g, 1, 2), 0x3456u);
}

// --- pictures ---------------------------------------------------------------------------

void markPagesAndBeyond(Vga& vga) {
    for (int p = 0; p < 4; ++p) {
        for (uint32_t o = 0; o < 16000; ++o)
            vga.pokePlane(p, static_cast<uint16_t>(o), static_cast<uint8_t>(o * 3 + p));
        vga.pokePlane(p, 24000, 0xA5);
    }
}

void expectPagesAndBeyondUntouched(const Vga& vga) {
    for (int p = 0; p < 4; ++p) {
        for (uint32_t o = 0; o < 16000; ++o)
            ASSERT_EQ(vga.planeByte(p, static_cast<uint16_t>(o)), static_cast<uint8_t>(o * 3 + p))
                << o;
        EXPECT_EQ(vga.planeByte(p, 24000), 0xA5);
    }
}

TEST(Ilbm, PackedPictureLandsPlaneByPlaneAtDrawPage) {
    for (uint8_t compression : {uint8_t{1}, uint8_t{2}}) {
        SCOPED_TRACE(compression);
        Rig rig;
        Game& g = *rig.game;
        Vga& vga = rig.machine->vga;
        markPagesAndBeyond(vga);
        IlbmParts parts;
        parts.compression = compression;
        parts.body = packByteRun1(unpackedBody(200));
        rig.machine->dos.provideFile("back.lbm", makeIlbm(parts));
        g.display.drawPage = kPictureScratch;
        loadIlbm(g, "BACK.LBM");
        for (size_t r = 0; r < 200; ++r)
            for (int k = 0; k < 4; ++k)
                for (size_t i = 0; i < 40; ++i)
                    ASSERT_EQ(vga.planeByte(k, static_cast<uint16_t>(16000 + 40 * r + i)),
                              bodyByte(r, static_cast<size_t>(k), i))
                        << "row " << r << " plane " << k << " byte " << i;
        expectPagesAndBeyondUntouched(vga);
        expectRestingState(vga);
    }
}

TEST(Ilbm, StoredBodyIsCopiedAndRowsItLacksShowTheOldImageBuffer) {
    Rig rig;
    Game& g = *rig.game;
    Vga& vga = rig.machine->vga;
    markPagesAndBeyond(vga);
    std::fill(g.images.imageBuffer.begin(), g.images.imageBuffer.end(), 0x3C);
    IlbmParts parts;
    parts.compression = 0;
    parts.body = unpackedBody(100);  // a whole stored picture would not fit the file buffer
    // Only the low word of the length counts.
    parts.bodyLength = 0x00010000u + static_cast<uint32_t>(parts.body.size());
    rig.machine->dos.provideFile("back.lbm", makeIlbm(parts));
    g.display.drawPage = kPictureScratch;
    loadIlbm(g, "back.lbm");
    for (size_t r = 0; r < 200; ++r)
        for (int k = 0; k < 4; ++k)
            for (size_t i = 0; i < 40; ++i)
                ASSERT_EQ(vga.planeByte(k, static_cast<uint16_t>(16000 + 40 * r + i)),
                          r < 100 ? bodyByte(r, static_cast<size_t>(k), i) : 0x3C)
                    << "row " << r << " plane " << k << " byte " << i;
    expectPagesAndBeyondUntouched(vga);
    expectRestingState(vga);
}

TEST(Ilbm, TagInsideAnEarlierChunkIsTheOneUsed) {
    Rig rig;
    Game& g = *rig.game;
    Vga& vga = rig.machine->vga;
    // An annotation chunk that happens to hold "BODY" with a short packed body of its own.
    Bytes annotation;
    appendTag(annotation, "BODY");
    appendLong(annotation, 2);
    annotation.push_back(0x81);  // 128 bytes of 0x77
    annotation.push_back(0x77);
    IlbmParts parts;
    appendChunk(parts.beforeBody, "ANNO", annotation);
    parts.body = packByteRun1(unpackedBody(200));
    rig.machine->dos.provideFile("final.lbm", makeIlbm(parts));
    std::fill(g.images.imageBuffer.begin(), g.images.imageBuffer.end(), 0);
    g.display.drawPage = kPage1;
    loadIlbm(g, "final.lbm");
    // Bytes 0..127 of the body: all of planes 0..2 of row 0 and 8 bytes of plane 3.
    EXPECT_EQ(vga.planeByte(0, 8000), 0x77);
    EXPECT_EQ(vga.planeByte(2, 8039), 0x77);
    EXPECT_EQ(vga.planeByte(3, 8007), 0x77);
    EXPECT_EQ(vga.planeByte(3, 8008), 0x00);
    EXPECT_EQ(vga.planeByte(0, 8040), 0x00);
}

TEST(Ilbm, ColourMapBecomesSixBitTargetPalette) {
    Rig rig;
    Game& g = *rig.game;
    Bytes colours;
    for (int i = 0; i < 48; ++i) colours.push_back(static_cast<uint8_t>(i * 5 + 10));
    colours[0] = 255;
    colours[1] = 128;
    colours[2] = 3;
    // Mission files hold the chunk with no IFF structure around it; the search finds it.
    Bytes mission(37, 0x11);
    appendChunk(mission, "CMAP", colours);
    mission.resize(mission.size() + 20, 0x22);
    rig.machine->dos.provideFile("mapl1", mission);
    loadPalette(g, "mapl1");
    const auto& target = g.palette.targetPalette;
    EXPECT_EQ(target[0], 63);
    EXPECT_EQ(target[1], 32);
    EXPECT_EQ(target[2], 0);
    for (size_t k = 3; k < 48; ++k) EXPECT_EQ(target[k], colours[k] >> 2) << k;
    EXPECT_TRUE(rig.printed.empty());
}

// The reader's own stops keep their exit code 0 and the picture's "ERROR", but name the
// file too (the palette stop used to say nothing), and write the best times read so far:
// a damaged mission file used to end a game without them.
TEST(Ilbm, MissingTagsStopTheProgramWithCodeZeroNamingTheFile) {
    Rig rig;
    Game& g = *rig.game;
    IlbmParts parts;
    parts.colourMap = Bytes(48, 0x80);
    Bytes noBody = makeIlbm(parts);
    noBody.resize(noBody.size() - 8);  // drop the BODY header
    rig.machine->dos.provideFile("intro.lbm", noBody);
    EXPECT_EQ(test::exitCodeOf([&] { loadIlbm(g, "intro.lbm"); }), 0);
    EXPECT_EQ(rig.printed, (std::vector<std::string>{"ERROR", "\"intro.lbm\": no BODY chunk"}));
    EXPECT_EQ(rig.machine->vga.mode(), VideoMode::Text);

    Rig quiet;
    quiet.game->bestTimesLoaded = true;
    quiet.game->counters.bestTimes[2] = 0x1234;
    quiet.machine->dos.provideFile("mapl2", makeIlbm(IlbmParts{}));  // no CMAP
    quiet.machine->dos.provideFile("best", {});
    EXPECT_EQ(test::exitCodeOf([&] { loadPalette(*quiet.game, "mapl2"); }), 0);
    EXPECT_EQ(quiet.printed, std::vector<std::string>{"\"mapl2\": no CMAP chunk"});
    EXPECT_EQ(quiet.machine->vga.mode(), VideoMode::Text);
    const int best = quiet.machine->dos.open("best");
    uint8_t bytes[20] = {};
    EXPECT_EQ(quiet.machine->dos.read(best, bytes, 20), 20u);
    EXPECT_EQ(bytes[2], 0x34);
    EXPECT_EQ(bytes[3], 0x12);
}

struct BadFile {
    const char* what;
    std::optional<Bytes> bytes;  // none: the file is missing
    bool picture;                // loadIlbm, else loadPalette
    const char* fault;
};

TEST(Ilbm, UnusableFilesAreRefusedWithTheirNameAndCodeOne) {
    IlbmParts overLong;
    overLong.body = Bytes(497 * 2);  // each pair 80h, 0: 129 bytes, 64113 in all
    for (size_t i = 0; i < overLong.body.size(); i += 2) overLong.body[i] = 0x80;
    IlbmParts pastEnd;
    pastEnd.body = {0x00, 0x01};
    pastEnd.bodyLength = 3;
    Bytes cutLength = makeIlbm(IlbmParts{});
    cutLength.resize(cutLength.size() - 2);
    Bytes shortMap;
    appendTag(shortMap, "CMAP");
    appendLong(shortMap, 48);
    shortMap.resize(shortMap.size() + 47, 0x40);
    Bytes tinyBody;
    appendTag(tinyBody, "BODY");
    appendLong(tinyBody, 0);

    const BadFile cases[] = {
        {"missing picture", std::nullopt, true, "not found"},
        {"missing palette", std::nullopt, false, "not found"},
        {"longer than the file buffer", Bytes(32001, 0), true, "32001 bytes"},
        {"body unpacks past the image buffer", makeIlbm(overLong), true, "64113"},
        {"body runs past the end of the file", makeIlbm(pastEnd), true, "past the end"},
        {"body length cut off", cutLength, true, "length field"},
        {"no bitmap header before the body", tinyBody, true, "bitmap header"},
        {"colour map shorter than 48 bytes", shortMap, false, "fewer than 48"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        Game& g = *rig.game;
        if (c.bytes) rig.machine->dos.provideFile("pic.lbm", *c.bytes);
        EXPECT_EQ(test::exitCodeOf([&] {
                      if (c.picture)
                          loadIlbm(g, "pic.lbm");
                      else
                          loadPalette(g, "pic.lbm");
                  }),
                  1);
        ASSERT_EQ(rig.printed.size(), 1u);
        EXPECT_NE(rig.printed[0].find("pic.lbm"), std::string::npos) << rig.printed[0];
        EXPECT_NE(rig.printed[0].find(c.fault), std::string::npos) << rig.printed[0];
        EXPECT_EQ(rig.machine->vga.mode(), VideoMode::Text);
    }
}

TEST(Ilbm, FileOfExactlyTheBufferSizeIsRead) {
    Rig rig;
    Bytes file(kBodySize, 0x41);
    appendChunk(file, "CMAP", Bytes(48, 0x40));
    file.erase(file.begin(), file.begin() + 56);
    ASSERT_EQ(file.size(), kFileBufferSize);
    rig.machine->dos.provideFile("big", file);
    loadPalette(*rig.game, "big");
    EXPECT_EQ(rig.game->images.fileLength, kFileBufferSize);
    EXPECT_EQ(rig.game->palette.targetPalette[47], 0x10);
}

}  // namespace
}  // namespace zk
