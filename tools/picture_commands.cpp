// picture-compile / picture-decompile: indexed PNG <-> packed 16-colour ILBM.
// intro-compile / intro-decompile: 256-colour PNG <-> "intro.pak" and "intro.dac".
// The way back always goes through the game's own readers, so a picture that comes
// out right here is a picture the game shows right.

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>

#include "files/printable.h"
#include "game/images/ilbm.h"
#include "game/images/intro.h"
#include "kit/picture/png_io.h"
#include "tools/commands.h"
#include "tools/tool_support.h"

namespace zk::tools {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr size_t kRowBytes = kWidth / 8;
constexpr size_t kPictureColours = 16;
constexpr size_t kIntroColours = 256;

void putWord(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void putLong(std::vector<uint8_t>& out, uint32_t v) {
    putWord(out, v >> 16);
    putWord(out, v & 0xFFFF);
}

void putTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

void putChunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& data) {
    putTag(out, tag);
    putLong(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2) out.push_back(0);  // chunks start on even offsets
}

// ByteRun1, one plane row at a time as paint programs expect. Runs of three or more
// are replicated; two alike are replicated only where no literal is open, since
// breaking a literal for them saves nothing. Control byte 80h is never written: other
// readers take it for "no operation" while ours repeats 129 times.
void packByteRun1(const uint8_t* row, size_t n, std::vector<uint8_t>& out) {
    size_t literalStart = 0;
    size_t literalLength = 0;
    size_t i = 0;
    // An open literal always ends just before i. Copying up to row + i, not
    // literalStart + literalLength, lets GCC see that it stays inside the row.
    auto flush = [&]() {
        if (!literalLength) return;
        out.push_back(static_cast<uint8_t>(literalLength - 1));
        out.insert(out.end(), row + literalStart, row + i);
        literalLength = 0;
    };
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
        if (run >= 3 || (run == 2 && literalLength == 0)) {
            flush();
            out.push_back(static_cast<uint8_t>(257 - run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        if (!literalLength) literalStart = i;
        ++literalLength;
        ++i;
        if (literalLength == 128) flush();
    }
    flush();
}

std::string sizeFault(const IndexedImage& image) {
    if (image.width == kWidth && image.height == kHeight) return {};
    return "the picture is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
           " pixels; it must be 320 x 200";
}

// The first pixel whose colour lies at or past limit, described, or "".
std::string colourFault(const IndexedImage& image, size_t limit, const std::string& rule) {
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        if (image.pixels[i] < limit) continue;
        return "pixel (" + std::to_string(i % static_cast<size_t>(image.width)) + ", " +
               std::to_string(i / static_cast<size_t>(image.width)) + ") has colour " +
               std::to_string(image.pixels[i]) + "; " + rule;
    }
    return {};
}

std::optional<IndexedImage> readIndexed(const std::string& command, const std::string& path,
                                        int* exitCode) {
    std::string problem;
    auto image = readPalettePicture(path, &problem);
    if (!image) {
        if (problem.find("not a palette image") != std::string::npos)
            problem += "; save it as an indexed (palette) PNG";
        *exitCode = fail(command, problem);
    }
    return image;
}

std::vector<uint8_t> paletteBytes(const std::vector<uint32_t>& palette, size_t entries) {
    std::vector<uint8_t> bytes(entries * 3, 0);
    for (size_t i = 0; i < std::min(entries, palette.size()); ++i) {
        bytes[3 * i] = static_cast<uint8_t>(palette[i] >> 16);
        bytes[3 * i + 1] = static_cast<uint8_t>(palette[i] >> 8);
        bytes[3 * i + 2] = static_cast<uint8_t>(palette[i]);
    }
    return bytes;
}

std::vector<uint32_t> paletteOf(const uint8_t* bytes, size_t entries) {
    std::vector<uint32_t> palette(entries);
    for (size_t i = 0; i < entries; ++i)
        palette[i] =
            uint32_t{bytes[3 * i]} << 16 | uint32_t{bytes[3 * i + 1]} << 8 | bytes[3 * i + 2];
    return palette;
}

std::string baseName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The file as the game opens it: by its bare name, from the rig's memory.
std::optional<std::string> provide(GameRig& rig, const std::string& path, const std::string& name) {
    std::string problem;
    auto bytes = readDataFile(path, &problem);
    if (!bytes) return problem;
    rig.machine->dos.provideFile(name, std::move(*bytes));
    return std::nullopt;
}

std::vector<uint8_t> buildIlbm(const IndexedImage& image, bool* adjusted) {
    std::vector<uint8_t> header;
    putWord(header, kWidth);
    putWord(header, kHeight);
    putWord(header, 0);  // origin
    putWord(header, 0);
    header.push_back(4);  // planes
    header.push_back(0);  // no mask plane
    header.push_back(1);  // ByteRun1
    header.push_back(0);
    putWord(header, 0);   // transparent colour
    header.push_back(5);  // a 320 x 200 pixel is 5:6 on a 4:3 screen
    header.push_back(6);
    putWord(header, kWidth);
    putWord(header, kHeight);

    std::vector<uint8_t> body;
    uint8_t planeRow[kRowBytes];
    for (size_t y = 0; y < kHeight; ++y) {
        for (int k = 0; k < 4; ++k) {
            std::fill(std::begin(planeRow), std::end(planeRow), uint8_t{0});
            for (size_t x = 0; x < kWidth; ++x)
                if (image.pixels[y * kWidth + x] & (1 << k))
                    planeRow[x / 8] = static_cast<uint8_t>(planeRow[x / 8] | (0x80 >> (x % 8)));
            packByteRun1(planeRow, kRowBytes, body);
        }
    }

    // The game finds "BODY" by a plain byte search, so the colour map must not spell
    // it: such a colour loses its lowest bit, which the game never shows anyway.
    std::vector<uint8_t> colourMap = paletteBytes(image.palette, kPictureColours);
    for (size_t i = 0; i + 4 <= colourMap.size(); ++i) {
        if (std::equal(colourMap.begin() + static_cast<ptrdiff_t>(i),
                       colourMap.begin() + static_cast<ptrdiff_t>(i + 4), "BODY")) {
            colourMap[i] ^= 1;
            *adjusted = true;
        }
    }

    std::vector<uint8_t> form;
    putTag(form, "ILBM");
    putChunk(form, "BMHD", header);
    putChunk(form, "CMAP", colourMap);
    putChunk(form, "BODY", body);
    std::vector<uint8_t> file;
    putChunk(file, "FORM", form);
    return file;
}

// The game's packing: bytes 0..254 stand for themselves, 255, n, v is a run of n
// pixels of v. A run pays from four pixels on; colour 255 has no other way.
std::vector<uint8_t> packIntro(const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < pixels.size()) {
        const uint8_t v = pixels[i];
        size_t run = 1;
        while (i + run < pixels.size() && run < 255 && pixels[i + run] == v) ++run;
        if (run >= 4 || v == 255) {
            out.insert(out.end(), {255, static_cast<uint8_t>(run), v});
        } else {
            out.insert(out.end(), run, v);
        }
        i += run;
    }
    return out;
}

}  // namespace

int pictureCompile(const Args& args) {
    const std::string command = "picture-compile";
    if (!checkArgs(command, args, 2, 2, "IN.png OUT.lbm")) return 2;
    int code = 1;
    auto image = readIndexed(command, args[0], &code);
    if (!image) return code;
    std::string fault = sizeFault(*image);
    if (fault.empty())
        fault = colourFault(*image, kPictureColours,
                            "a 16-colour picture uses colours 0 to 15 of its palette only");
    if (!fault.empty()) return fail(command, args[0] + ": " + fault);
    bool adjusted = false;
    std::vector<uint8_t> file = buildIlbm(*image, &adjusted);
    if (adjusted)
        std::cerr << "zandork-data " << command << ": "
                  << text::printable(args[0], text::kShownNameBytes)
                  << ": the palette spells \"BODY\", which would mislead the game's reader; "
                     "the lowest bit of one colour component was changed\n";
    if (file.size() > kFileBufferSize)
        return fail(command, args[0] + ": the packed picture takes " + std::to_string(file.size()) +
                                 " bytes, more than the " + std::to_string(kFileBufferSize) +
                                 " the game reads; use larger areas of one colour");
    std::string problem;
    if (!writeBytes(args[1], file, &problem)) return fail(command, problem);
    return 0;
}

int pictureDecompile(const Args& args) {
    const std::string command = "picture-decompile";
    if (!checkArgs(command, args, 2, 2, "IN.lbm OUT.png")) return 2;
    const std::string name = baseName(args[0]);
    GameRig rig;
    if (auto problem = provide(rig, args[0], name)) return fail(command, *problem);
    Game& game = *rig.game;

    IndexedImage image;
    auto stopped = rig.run([&] {
        loadPalette(game, name);
        const auto colours = static_cast<size_t>(findTag(game, "CMAP") + 4);
        image.palette = paletteOf(game.images.fileBuffer.data() + colours, kPictureColours);
    });
    if (stopped) {
        if (rig.printed.empty()) *stopped = "\"" + name + "\": no CMAP chunk";
        return fail(command, *stopped);
    }
    stopped = rig.run([&] {
        game.display.drawPage = 0;
        loadIlbm(game, name);
    });
    if (stopped) {
        if (rig.printed.size() == 1 && rig.printed[0] == "ERROR")
            *stopped = "\"" + name + "\": no BODY chunk (the game stops with \"ERROR\")";
        return fail(command, *stopped);
    }
    image.width = kWidth;
    image.height = kHeight;
    image.pixels.resize(size_t{kWidth} * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.pixels[static_cast<size_t>(y * kWidth + x)] =
                static_cast<uint8_t>(game.machine.vga.pixel(0, x, y));
    std::string problem;
    if (!writePngIndexed(args[1], image, &problem)) return fail(command, problem);
    return 0;
}

int introCompile(const Args& args) {
    const std::string command = "intro-compile";
    if (!checkArgs(command, args, 3, 3, "IN.png OUT.pak OUT.dac")) return 2;
    int code = 1;
    auto image = readIndexed(command, args[0], &code);
    if (!image) return code;
    std::string fault = sizeFault(*image);
    if (fault.empty())
        fault = colourFault(
            *image, image->palette.size(),
            "the palette has only " + std::to_string(image->palette.size()) + " entries");
    if (!fault.empty()) return fail(command, args[0] + ": " + fault);

    std::vector<uint8_t> pak = packIntro(image->pixels);
    if (pak.size() > kFileBufferSize)
        return fail(command, args[0] + ": the packed picture takes " + std::to_string(pak.size()) +
                                 " bytes, more than the " + std::to_string(kFileBufferSize) +
                                 " the game reads; use larger areas of one colour");
    std::vector<uint8_t> dac{'C', 'M', 'A', 'P'};
    putLong(dac, kIntroColours * 3);
    const std::vector<uint8_t> colours = paletteBytes(image->palette, kIntroColours);
    dac.insert(dac.end(), colours.begin(), colours.end());

    std::string problem;
    if (!writeBytes(args[1], pak, &problem) || !writeBytes(args[2], dac, &problem))
        return fail(command, problem);
    return 0;
}

int introDecompile(const Args& args) {
    const std::string command = "intro-decompile";
    if (!checkArgs(command, args, 3, 3, "IN.pak IN.dac OUT.png")) return 2;
    GameRig rig;
    // The game knows these two files by their fixed names only.
    if (auto problem = provide(rig, args[0], "intro.pak")) return fail(command, *problem);
    if (auto problem = provide(rig, args[1], "intro.dac")) return fail(command, *problem);
    Game& game = *rig.game;
    auto note = [&](const std::string& path, const char* as, const std::string& message) {
        return fail(command,
                    (baseName(path) == as ? "" : path + " (read as " + as + "): ") + message);
    };

    if (auto stopped = rig.run([&] { unpackIntro(game); }))
        return note(args[0], "intro.pak", *stopped);
    IndexedImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.pixels.assign(game.images.imageBuffer.begin(),
                        game.images.imageBuffer.begin() + kWidth * kHeight);

    // The game's own palette reader checks the file; the 8-bit colours it turns into
    // DAC values are then read again as they are in the file.
    auto stopped = rig.run([&] {
        loadIntroPalette(game);
        readWholeFile(game, "intro.dac");
        const auto colours = static_cast<size_t>(findTag(game, "CMAP") + 4);
        image.palette = paletteOf(game.images.fileBuffer.data() + colours, kIntroColours);
    });
    if (stopped) return note(args[1], "intro.dac", *stopped);

    std::string problem;
    if (!writePngIndexed(args[2], image, &problem)) return fail(command, problem);
    return 0;
}

}  // namespace zk::tools
