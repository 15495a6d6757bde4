/*
 * Turns images into PNG files and PNG bytes into images, as RGB or as palette indices, with libpng
 * doing the coding. Writing checks the image, lays its samples out as bytes, encodes them in
 * memory and only then hands the result to writeOutputFile. Reading takes two passes over one
 * ReadSession: the header pass settles sizes and conversions, decodePng checks them and makes
 * room, and the row pass fills it. A libpng error jumps back to the function that last called
 * setjmp, which returns false with the message left in PngErrorState; its callers turn that into
 * text through fail.
 */
#include "kit/picture/png_io.h"

#include <png.h>
#include <stdio.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/file_read.h"
#include "files/file_write.h"
#include "kit/run/text.h"

namespace zk {
namespace {

// libpng reports errors by calling our handler, which must not return; we longjmp back
// to the frame that armed the jump buffer. Every frame between the handler and that
// frame is either libpng's own C code or one of the small functions below that hold
// only trivially destructible locals, and the frame that calls setjmp holds nothing but
// raw pointers set before setjmp. Buffers and strings live in the callers, which the
// jump never crosses.
struct PngErrorState {
    std::jmp_buf jump;
    // libpng's text is copied here before the jump, so the caller can still read it afterwards;
    // snprintf cuts a longer one to fit.
    char message[256] = {};
};

// The error pointer is the PngErrorState given when the png struct was created. The jump lands in
// encodePng, readHeader or readRows, whichever armed it last.
[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message ? message : "error");
    std::longjmp(state->jump, 1);
}

// Passing a handler that does nothing also keeps libpng from printing its warnings to stderr.
void onPngWarning(png_structp, png_const_charp) {
    // Warnings (unknown chunks, odd colour profiles) do not stop us reading the pixels.
}

// The bytes of a file, read whole before decoding, and how far libpng has come.
struct MemoryInput {
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Never beyond size. It starts at 8, as decodePng has checked the signature itself.
    size_t at = 0;
};

void readFromMemory(png_structp png, png_bytep data, size_t length) {
    auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
    // Comparing with what is left avoids a sum that could wrap. With 100 bytes and at = 90, a
    // request for 12 fails as 12 > 10; png_error does not return, so the copy is never reached.
    if (length > input->size - input->at) png_error(png, "unexpected end of file");
    std::memcpy(data, input->data + input->at, length);
    input->at += length;
}

void writeToFile(png_structp png, png_bytep data, size_t length) {
    auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
    // A short write has no return path through libpng, so it is raised as an error and ends in
    // encodePng's setjmp branch.
    if (std::fwrite(data, 1, length, file) != length) png_error(png, "write error");
}

void flushFile(png_structp png) {
    std::fflush(static_cast<std::FILE*>(png_get_io_ptr(png)));
}

// Returns false whatever happens, so a caller can report and leave in one statement; error may be
// null when nobody wants the text.
bool fail(std::string* error, const std::string& path, const std::string& fault) {
    if (error) *error = text::printable(path, text::kShownNameBytes) + ": " + fault;
    return false;
}

// Call it directly after the call that failed, before anything else can set errno.
std::string systemFault(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Images larger than this are not ours; refusing them keeps a corrupt header from
// asking for gigabytes.
constexpr png_uint_32 kMaxDimension = 16384;
constexpr uint64_t kLargestDeflateRatio = 1032;

// ---- writing ------------------------------------------------------------------------

struct WriteJob {
    png_uint_32 width = 0, height = 0;
    int colorType = 0;
    // The depth in the file only; the rows in memory hold a whole byte a sample at any depth.
    int bitDepth = 8;
    png_colorp palette = nullptr;  // for palette images
    int paletteSize = 0;
    // Filled in by writeEncoded. It points into that function's own vector, so it holds only while
    // the encoding runs.
    png_bytepp rows = nullptr;
};

// The only frame that calls setjmp on the write side.
bool encodePng(std::FILE* file, const WriteJob& job, PngErrorState& state) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onPngError, onPngWarning);
    if (!png) {
        std::snprintf(state.message, sizeof state.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(state.message, sizeof state.message, "out of memory");
        return false;
    }
    // A failure in any libpng call below comes back here with the message already stored, and both
    // structs are freed before the caller hears of it.
    if (setjmp(state.jump)) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, file, writeToFile, flushFile);
    png_set_IHDR(png, info, job.width, job.height, job.bitDepth, job.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Must come before png_write_info, which writes the palette chunk out ahead of the pixels.
    if (job.colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, job.palette, job.paletteSize);
    png_write_info(png, info);
    // At depth 2, for example, four index bytes become one byte in the file.
    if (job.bitDepth < 8) png_set_packing(png);  // our rows hold one index a byte
    png_write_image(png, job.rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Expects bytes to hold width x height x bytesPerPixel bytes with no padding between rows; the two
// public writers build it so after checkSize.
bool writeEncoded(const std::string& path, WriteJob& job, std::vector<uint8_t>& bytes,
                  int bytesPerPixel, std::string* error) {
    std::vector<png_bytep> rows(job.height);
    for (png_uint_32 y = 0; y < job.height; ++y) {
        // For an RGB image 320 wide, row 2 starts at byte 2 * 320 * 3 = 1920.
        rows[y] = bytes.data() + static_cast<size_t>(y) * job.width * bytesPerPixel;
    }
    job.rows = rows.data();

    // Encoded in memory, then put in place whole by the one writer of output files.
    char* encoded = nullptr;
    size_t size = 0;
    std::FILE* file = ::open_memstream(&encoded, &size);
    if (!file) return fail(error, path, systemFault("cannot encode"));
    PngErrorState state;
    const bool ok = encodePng(file, job, state);
    // The stream settles encoded and size when it is closed, so this comes before either is used.
    // The buffer is then ours to free, whether or not the encoding worked.
    std::fclose(file);
    // From here on an empty fault means success: a failed encoding fills it at once, and
    // writeOutputFile is given its address to report through.
    std::string fault = ok ? "" : std::string("cannot write PNG: ") + state.message;
    if (ok) writeOutputFile(path, {reinterpret_cast<const uint8_t*>(encoded), size}, &fault);
    std::free(encoded);
    if (!fault.empty()) return fail(error, path, fault);
    return true;
}

bool checkSize(const std::string& path, int width, int height, size_t pixelCount,
               std::string* error) {
    // The signs are tested first, so the casts see only positive numbers. The upper limit is the
    // one readHeader sets for reading.
    if (width <= 0 || height <= 0 || static_cast<png_uint_32>(width) > kMaxDimension ||
        static_cast<png_uint_32>(height) > kMaxDimension) {
        return fail(error, path,
                    "cannot write an image of " + std::to_string(width) + "x" +
                        std::to_string(height) + " pixels");
    }
    // The row pointers and the pixel loops trust width x height, so a pixel list of another length
    // is refused here.
    if (pixelCount != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        return fail(error, path,
                    "image holds " + std::to_string(pixelCount) + " pixels, not " +
                        std::to_string(width) + "x" + std::to_string(height));
    }
    return true;
}

// ---- reading ------------------------------------------------------------------------

enum class ReadKind { Indexed, Rgb };

// What the header pass learns, in plain data so it can cross the setjmp frame.
struct ReadHeader {
    png_uint_32 width = 0, height = 0;
    // Bytes a row after the conversions, which is what the row buffer must hold. A 4-bit palette
    // image 10 pixels wide has storedRowBytes 5 and rowBytes 10.
    size_t rowBytes = 0;
    size_t storedRowBytes = 0;  // as compressed, before any conversion
    int channels = 0;
    int paletteSize = 0;
    // Colours as 0xRRGGBB; only the first paletteSize entries come from the file.
    uint32_t palette[256] = {};
    bool wrongKind = false;  // not a palette image when one was asked for
    int colorType = 0, bitDepth = 0;
};

// Owns the libpng read structures; lives in a frame no jump crosses.
struct ReadSession {
    // libpng keeps the addresses of input and state, so a session must stay where it was built for
    // as long as png lives.
    MemoryInput input;
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngErrorState state;
    // Frees the structs on every way out of decodePng, also when png was made but info was not.
    ~ReadSession() {
        if (png) png_destroy_read_struct(&png, &info, nullptr);
    }
};

// False means a libpng error. An image of the wrong kind returns true with wrongKind set, because
// the message for it needs strings, which this frame must not hold.
bool readHeader(ReadSession& session, ReadKind kind, ReadHeader& header) {
    png_structp png = session.png;
    png_infop info = session.info;
    if (setjmp(session.state.jump)) return false;
    png_set_read_fn(png, &session.input, readFromMemory);
    // Tells libpng that the signature is already consumed, in step with input.at starting at 8.
    png_set_sig_bytes(png, 8);
    // Set before the header is read, so a larger width or height fails inside png_read_info.
    png_set_user_limits(png, kMaxDimension, kMaxDimension);
    png_read_info(png, info);
    header.width = png_get_image_width(png, info);
    header.height = png_get_image_height(png, info);
    header.colorType = png_get_color_type(png, info);
    header.bitDepth = png_get_bit_depth(png, info);
    // Taken before the conversions are asked for; decodePng needs the size as stored to judge the
    // header's claim.
    header.storedRowBytes = png_get_rowbytes(png, info);
    if (kind == ReadKind::Indexed) {
        if (header.colorType != PNG_COLOR_TYPE_PALETTE) {
            header.wrongKind = true;
            return true;
        }
        png_colorp colors = nullptr;
        int count = 0;
        // The upper bound protects header.palette, which has 256 entries. png_error goes to the
        // setjmp above, so this too ends in a plain false.
        if (!png_get_PLTE(png, info, &colors, &count) || count < 1 || count > 256) {
            png_error(png, "palette image without a usable palette");
        }
        header.paletteSize = count;
        for (int i = 0; i < count; ++i) {
            header.palette[i] = static_cast<uint32_t>(colors[i].red) << 16 |
                                static_cast<uint32_t>(colors[i].green) << 8 | colors[i].blue;
        }
        png_set_packing(png);  // 1, 2 and 4-bit indices to one byte each
    } else {
        png_set_expand(png);  // palette to RGB, low-bit grey to 8 bits, tRNS to alpha
        // Together with the expansion these leave three 8-bit channels from any source: 16-bit
        // samples lose their low byte, alpha is dropped rather than blended, and grey is repeated
        // in red, green and blue.
        png_set_strip_16(png);
        png_set_strip_alpha(png);
        png_set_gray_to_rgb(png);
        png_set_packing(png);
    }
    png_set_interlace_handling(png);
    // Puts the conversions into effect; the row size and channel count read after it describe the
    // converted rows.
    png_read_update_info(png, info);
    header.rowBytes = png_get_rowbytes(png, info);
    header.channels = png_get_channels(png, info);
    return true;
}

bool readRows(ReadSession& session, png_bytepp rows) {
    png_structp png = session.png;
    // Armed afresh, because the jump set in readHeader died when that function returned.
    if (setjmp(session.state.jump)) return false;
    png_read_image(png, rows);
    // Reads on to the end of the file, so damage after the last row also fails the image, although
    // its pixels are already in place.
    png_read_end(png, nullptr);
    return true;
}

// Decodes the whole image into bytes (rowBytes per row); fills header.
bool decodePng(std::span<const uint8_t> file, const std::string& path, ReadKind kind,
               ReadHeader& header, std::vector<uint8_t>& bytes, std::string* error) {
    constexpr size_t kSignature = 8;
    // The length is tested first, as the comparison reads eight bytes.
    if (file.size() < kSignature || png_sig_cmp(file.data(), 0, kSignature) != 0) {
        return fail(error, path, "not a PNG file (bad signature)");
    }
    ReadSession session;
    session.input = {file.data(), file.size(), kSignature};
    session.png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &session.state, onPngError, onPngWarning);
    if (session.png) session.info = png_create_info_struct(session.png);
    if (!session.png || !session.info) return fail(error, path, "out of memory");

    if (!readHeader(session, kind, header)) {
        return fail(error, path, std::string("bad PNG data: ") + session.state.message);
    }
    if (header.wrongKind) {
        return fail(error, path,
                    "not a palette image (colour type " + std::to_string(header.colorType) +
                        ", bit depth " + std::to_string(header.bitDepth) +
                        "); save it with an indexed palette");
    }
    const int wantChannels = kind == ReadKind::Indexed ? 1 : 3;
    // With this settled, bytes holds exactly width x height x channels with no padding, and the
    // callers index it on that basis.
    if (header.channels != wantChannels || header.rowBytes != header.width * wantChannels) {
        return fail(error, path, "unsupported PNG pixel layout");
    }
    // Deflate makes at most 1032 bytes of one: a header that claims more pixels than the
    // file could hold is refused before its rows take the memory (a few hundred bytes
    // may claim 16384 x 16384).
    const uint64_t stored = (uint64_t{header.storedRowBytes} + 1) * header.height;
    // The 1 added to each row is its filter byte. For 16384 x 16384 pixels at 8 bits, stored is
    // 16385 * 16384 = 268451840, so a file under 260128 bytes is refused.
    if (stored > uint64_t{file.size()} * kLargestDeflateRatio) {
        return fail(error, path,
                    "the header claims " + std::to_string(header.width) + " x " +
                        std::to_string(header.height) + " pixels, more than the file's " +
                        std::to_string(file.size()) + " bytes can hold");
    }
    bytes.assign(header.rowBytes * header.height, 0);
    std::vector<png_bytep> rows(header.height);
    for (png_uint_32 y = 0; y < header.height; ++y) rows[y] = bytes.data() + y * header.rowBytes;
    if (!readRows(session, rows.data())) {
        return fail(error, path, std::string("bad PNG data: ") + session.state.message);
    }
    return true;
}

}  // namespace

bool writePngRgb(const std::string& path, const RgbImage& image, std::string* error) {
    if (!checkSize(path, image.width, image.height, image.pixels.size(), error)) return false;
    std::vector<uint8_t> bytes(image.pixels.size() * 3);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        // Splits 0xRRGGBB into the byte order PNG wants; bits above the 24 are ignored.
        bytes[i * 3] = static_cast<uint8_t>(image.pixels[i] >> 16);
        bytes[i * 3 + 1] = static_cast<uint8_t>(image.pixels[i] >> 8);
        bytes[i * 3 + 2] = static_cast<uint8_t>(image.pixels[i]);
    }
    WriteJob job;
    job.width = static_cast<png_uint_32>(image.width);
    job.height = static_cast<png_uint_32>(image.height);
    job.colorType = PNG_COLOR_TYPE_RGB;
    return writeEncoded(path, job, bytes, 3, error);
}

bool writePngIndexed(const std::string& path, const IndexedImage& image, std::string* error) {
    if (!checkSize(path, image.width, image.height, image.pixels.size(), error)) return false;
    if (image.palette.empty() || image.palette.size() > 256) {
        return fail(
            error, path,
            "a palette needs 1 to 256 colours, not " + std::to_string(image.palette.size()));
    }
    // An index past the palette is caught before anything is written, since decodePngIndexed would
    // refuse such a file. At width 320, index 645 is reported as pixel 5,2.
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        if (image.pixels[i] >= image.palette.size()) {
            return fail(error, path,
                        "pixel " + std::to_string(i % static_cast<size_t>(image.width)) + "," +
                            std::to_string(i / static_cast<size_t>(image.width)) + " uses colour " +
                            std::to_string(image.pixels[i]) + " beyond the palette of " +
                            std::to_string(image.palette.size()));
        }
    }
    std::vector<png_color> palette(image.palette.size());
    for (size_t i = 0; i < palette.size(); ++i) {
        palette[i].red = static_cast<png_byte>(image.palette[i] >> 16);
        palette[i].green = static_cast<png_byte>(image.palette[i] >> 8);
        palette[i].blue = static_cast<png_byte>(image.palette[i]);
    }
    // A copy, because libpng's row pointers are not const and the image is.
    std::vector<uint8_t> bytes = image.pixels;
    WriteJob job;
    job.width = static_cast<png_uint_32>(image.width);
    job.height = static_cast<png_uint_32>(image.height);
    job.colorType = PNG_COLOR_TYPE_PALETTE;
    // The smallest depth that holds every index keeps art sources small.
    const size_t colours = palette.size();
    // Chosen by the palette's size, not by the indices in use: 5 colours take 4 bits, 17 take 8.
    job.bitDepth = colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
    job.palette = palette.data();
    job.paletteSize = static_cast<int>(palette.size());
    return writeEncoded(path, job, bytes, 1, error);
}

// path serves only to name the file in messages; the bytes come from file.
std::optional<IndexedImage> decodePngIndexed(std::span<const uint8_t> file, const std::string& path,
                                             std::string* error) {
    ReadHeader header;
    std::vector<uint8_t> bytes;
    if (!decodePng(file, path, ReadKind::Indexed, header, bytes, error)) return std::nullopt;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The depth may allow more than the palette holds: a 4-bit file with 10 colours can still
        // carry indices 10 to 15. Refusing them lets users of the image look up any pixel
        // unchecked.
        if (bytes[i] >= header.paletteSize) {
            fail(error, path,
                 "pixel " + std::to_string(i % header.width) + "," +
                     std::to_string(i / header.width) + " uses colour " + std::to_string(bytes[i]) +
                     " beyond the palette of " + std::to_string(header.paletteSize));
            return std::nullopt;
        }
    }
    IndexedImage image;
    image.width = static_cast<int>(header.width);
    image.height = static_cast<int>(header.height);
    // Moved, not copied: at one byte a pixel the decoded rows already are the pixel list.
    image.pixels = std::move(bytes);
    image.palette.assign(header.palette, header.palette + header.paletteSize);
    return image;
}

std::optional<RgbImage> decodePngRgb(std::span<const uint8_t> file, const std::string& path,
                                     std::string* error) {
    ReadHeader header;
    std::vector<uint8_t> bytes;
    if (!decodePng(file, path, ReadKind::Rgb, header, bytes, error)) return std::nullopt;
    RgbImage image;
    image.width = static_cast<int>(header.width);
    image.height = static_cast<int>(header.height);
    image.pixels.resize(static_cast<size_t>(header.width) * header.height);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        // Joins three bytes into 0xRRGGBB, the reverse of writePngRgb: 0x12, 0x34, 0x56 give
        // 0x123456.
        image.pixels[i] = static_cast<uint32_t>(bytes[i * 3]) << 16 |
                          static_cast<uint32_t>(bytes[i * 3 + 1]) << 8 | bytes[i * 3 + 2];
    }
    return image;
}

std::optional<IndexedImage> readPngIndexed(const std::string& path, std::string* error) {
    // kLargestPng is passed as the limit on the read. A failed read is reported with readFile's
    // own fault, and nothing is decoded.
    FileRead read = readFile(path, kLargestPng);
    if (!read.ok()) {
        fail(error, path, read.fault);
        return std::nullopt;
    }
    return decodePngIndexed(read.bytes, path, error);
}

std::optional<RgbImage> readPngRgb(const std::string& path, std::string* error) {
    FileRead read = readFile(path, kLargestPng);
    if (!read.ok()) {
        fail(error, path, read.fault);
        return std::nullopt;
    }
    return decodePngRgb(read.bytes, path, error);
}

}  // namespace zk
