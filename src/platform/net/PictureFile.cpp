/*
 * Walks a PNG or JPEG file from its signature to its end marker without decompressing it, and
 * decodes such files to RGBA. CheckPictureFile takes size and format from the header, applies the
 * size limit, then runs CheckPng or CheckJpeg, where an empty string means the file is whole.
 * DecodePictureFile goes through that check first, then through DecodePng, or for a JPEG through
 * the function table from Jpeg and on to ToRgba. That table is loaded once and shared by later
 * decodes.
 */
#include "platform/net/PictureFile.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <array>
#include <cstring>

#include "platform/engine/SharedLibrary.h"

namespace net {

namespace {

// The image library's JPEG loader and the few SDL calls around it, loaded with the first JPEG to
// decode: a run that shows none never maps the image library and its codecs.
struct JpegCalls {
    decltype(::SDL_RWFromConstMem)* rwFromConstMem = nullptr;
    decltype(::SDL_RWclose)* rwClose = nullptr;
    decltype(::SDL_ConvertSurfaceFormat)* convertSurfaceFormat = nullptr;
    decltype(::SDL_LockSurface)* lockSurface = nullptr;
    decltype(::SDL_UnlockSurface)* unlockSurface = nullptr;
    decltype(::SDL_FreeSurface)* freeSurface = nullptr;
    decltype(::SDL_GetError)* getError = nullptr;
    decltype(::IMG_LoadJPG_RW)* loadJpg = nullptr;
};

engine::Result<JpegCalls> LoadJpegCalls() {
    auto sdl = engine::SharedLibrary::Open("libSDL2-2.0.so.0");
    auto image = engine::SharedLibrary::Open("libSDL2_image-2.0.so.0");
    // When both libraries are missing, the error reported is the one for SDL.
    if (!sdl || !image) return engine::Result<JpegCalls>::Fail(!sdl ? sdl.Error() : image.Error());
    JpegCalls c;
    const engine::Result<void> bound = engine::SharedLibrary::AllBound({
        sdl.Value().Bind(c.rwFromConstMem, "SDL_RWFromConstMem"),
        sdl.Value().Bind(c.rwClose, "SDL_RWclose"),
        sdl.Value().Bind(c.convertSurfaceFormat, "SDL_ConvertSurfaceFormat"),
        sdl.Value().Bind(c.lockSurface, "SDL_LockSurface"),
        sdl.Value().Bind(c.unlockSurface, "SDL_UnlockSurface"),
        sdl.Value().Bind(c.freeSurface, "SDL_FreeSurface"),
        sdl.Value().Bind(c.getError, "SDL_GetError"),
        image.Value().Bind(c.loadJpg, "IMG_LoadJPG_RW"),
    });
    if (!bound) return engine::Result<JpegCalls>::Fail(bound.Error());
    return c;
}

const JpegCalls* Jpeg(std::string& error) {
    // Initialised on the first call and kept for the rest of the run. A failed load is kept too,
    // so later JPEGs are refused with the same reason and the libraries are not tried again.
    static const engine::Result<JpegCalls> loaded = LoadJpegCalls();
    error = loaded.Error();
    return loaded ? &loaded.Value() : nullptr;
}

// Big-endian read: the bytes 00 00 00 0D give 13. The caller must have checked that four bytes
// exist at `at`. The casts come before the shifts because a byte promotes to signed int, where
// shifting 0x80 by 24 would overflow.
std::uint32_t Be32(const std::vector<std::uint8_t>& d, std::size_t at) {
    return std::uint32_t(d[at]) << 24 | std::uint32_t(d[at + 1]) << 16 | std::uint32_t(d[at + 2]) << 8 |
           d[at + 3];
}
std::uint32_t Be16(const std::vector<std::uint8_t>& d, std::size_t at) {
    return std::uint32_t(d[at]) << 8 | d[at + 1];
}

// Lookup table for the CRC-32 that PNG uses, in its bit-reversed form, so the main loop can take a
// whole byte at a time. Entry n is n pushed through eight single-bit steps: 128 shifts down to 1
// in seven steps, and the eighth gives 0xEDB88320.
const std::array<std::uint32_t, 256>& CrcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Bytes that are not letters become '?', so a damaged name can go into an error text. A name
// altered this way matches none of the names CheckPng compares with.
std::string ChunkName(const std::vector<std::uint8_t>& d, std::size_t at) {
    std::string name;
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = char(d[at + i]);
        name += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? c : '?';
    }
    return name;
}

std::string CheckPng(const std::vector<std::uint8_t>& d) {
    // Starts behind the 8-byte signature. From here on `at` stands at the start of a chunk: length
    // (4 bytes), name (4), data, CRC (4).
    std::size_t at = 8;
    bool sawData = false;
    for (int index = 0;; ++index) {
        if (at + 8 > d.size()) return "PNG cut short after byte " + std::to_string(at) + " (no IEND chunk)";
        const std::uint32_t length = Be32(d, at);
        const std::string name = ChunkName(d, at + 4);
        // The order matters: once 12 bytes are known to remain, the subtraction cannot wrap below
        // zero. Comparing the remainder with the length also avoids adding an unchecked length to
        // `at`. PNG itself limits a length to 2^31 - 1.
        if (length > 0x7fffffffu || d.size() < at + 12 || d.size() - at - 12 < length)
            return "PNG " + name + " chunk at byte " + std::to_string(at) + " is cut short";
        if (index == 0 && (name != "IHDR" || length != 13)) return "PNG without its IHDR chunk first";
        // The CRC covers name and data but not the length field. It starts with all bits set and
        // is inverted at the end, as PNG prescribes.
        std::uint32_t crc = 0xFFFFFFFFu;
        for (std::size_t i = at + 4; i < at + 8 + length; ++i)
            crc = CrcTable()[(crc ^ d[i]) & 0xff] ^ (crc >> 8);
        if ((crc ^ 0xFFFFFFFFu) != Be32(d, at + 8 + length))
            return "PNG " + name + " chunk at byte " + std::to_string(at) + " has a wrong CRC";
        if (name == "IDAT") sawData = true;
        // The walk stops at IEND; bytes after it are not looked at.
        if (name == "IEND") return sawData ? std::string() : "PNG without image data (no IDAT chunk)";
        // 12 is length, name and CRC together: IHDR at 8 with 13 data bytes puts the next chunk at
        // 33. Even an empty chunk moves `at` forward, so the loop must end.
        at += 12 + length;
    }
}

// C0 to CF are the frame headers, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
// coding conditions), which lie in the same range.
bool IsFrameHeader(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::string CheckJpeg(const std::vector<std::uint8_t>& d, int maxSide) {
    // Starts behind the two bytes of the start marker. Each round of the loop expects `at` on the
    // FF of the next marker.
    std::size_t at = 2;
    bool sawFrame = false, sawScan = false;
    int scans = 0;
    for (;;) {
        if (at >= d.size()) return "JPEG cut short after byte " + std::to_string(at) + " (no end marker)";
        if (d[at] != 0xFF) return "JPEG with stray bytes at byte " + std::to_string(at);
        while (at < d.size() && d[at] == 0xFF) ++at;  // fill bytes
        if (at >= d.size()) return "JPEG cut short after byte " + std::to_string(at) + " (no end marker)";
        const std::uint8_t marker = d[at++];
        if (marker == 0xD9) {
            if (!sawFrame) return "JPEG without a frame header";
            if (!sawScan) return "JPEG without image data (no scan)";
            return {};
        }
        // These markers stand alone: no length follows, so reading one would take the next marker
        // for a size.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0xD8 || marker == 0x00)
            return "JPEG with a misplaced marker at byte " + std::to_string(at - 1);
        if (at + 2 > d.size()) return "JPEG cut short inside a marker at byte " + std::to_string(at - 2);
        // The length counts its own two bytes but not the marker, so less than 2 is impossible and
        // `at + length` is where the next marker begins.
        const std::uint32_t length = Be16(d, at);
        if (length < 2 || at + length > d.size())
            return "JPEG segment at byte " + std::to_string(at - 2) + " is cut short";
        if (IsFrameHeader(marker)) {
            if (sawFrame) return "JPEG with more than one frame header";
            if (length < 8) return "JPEG frame header is cut short";
            // Behind the length (2 bytes) and the sample precision (1) come height and then width,
            // two bytes each. The least length of 8 also takes in the component count that follows
            // them.
            const std::uint32_t height = Be16(d, at + 3), width = Be16(d, at + 5);
            if (width == 0 || height == 0) return "JPEG frame header gives no size";
            // The limit is applied again to the frame header found by this walk, so it does not
            // rest only on the size ReadPictureSize gave.
            if (width > std::uint32_t(maxSide) || height > std::uint32_t(maxSide))
                return "JPEG picture of " + std::to_string(width) + "x" + std::to_string(height) +
                       " pixels is larger than the limit of " + std::to_string(maxSide) + "x" +
                       std::to_string(maxSide);
            sawFrame = true;
        }
        at += length;
        // Only a scan (DA) has coded data behind its segment; after other segments the next marker
        // follows at once.
        if (marker != 0xDA) continue;
        if (!sawFrame) return "JPEG scan before its frame header";
        sawScan = true;
        // Each scan of a progressive picture passes over the whole of it again.
        if (++scans > k_MaxJpegScans)
            return "JPEG with more than " + std::to_string(k_MaxJpegScans) + " scans";
        // The entropy-coded data runs to the next marker; FF 00 and the restart markers belong to it.
        for (;;) {
            // Two bytes are needed, because an FF means something only together with the byte
            // after it.
            if (at + 1 >= d.size()) return "JPEG cut short inside its image data";
            if (d[at] != 0xFF) {
                ++at;
                continue;
            }
            const std::uint8_t next = d[at + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                at += 2;
                continue;
            }
            // A fill byte: one step only, so that the second FF can still open a marker. In FF FF
            // D9 the next round sees FF D9 and leaves the loop with `at` on the FF, where the
            // outer loop expects it.
            if (next == 0xFF) {
                ++at;
                continue;
            }
            break;
        }
    }
}

// A decoded JPEG surface (grey or RGB) to packed RGBA.
bool ToRgba(const JpegCalls& sdl, SDL_Surface* s, DecodedPicture& out, std::string& error) {
    // Makes a new surface, which is freed below; `s` stays with the caller.
    SDL_Surface* rgba = sdl.convertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        error = std::string("cannot convert the picture to RGBA: ") + sdl.getError();
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(std::size_t(rgba->w) * std::size_t(rgba->h) * 4u);
    sdl.lockSurface(rgba);
    // Copied row by row because a surface may pad its rows: with 3 pixels across, the second row
    // starts at byte 12 in `out` but at byte `pitch` in the surface.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(
            &out.rgba[std::size_t(y) * std::size_t(rgba->w) * 4u],
            static_cast<const std::uint8_t*>(rgba->pixels) + std::size_t(y) * std::size_t(rgba->pitch),
            std::size_t(rgba->w) * 4u);
    sdl.unlockSurface(rgba);
    sdl.freeSurface(rgba);
    return true;
}

// PNG straight through the PNG library, so that every colour type and depth comes out as RGBA with
// its transparency: palettes and grey widened, a tRNS chunk made into alpha, 16 bits cut to 8. The
// reader stops with an error at the end of the bytes rather than handing out anything past them.
struct PngSource {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at;
};

// Called by libpng whenever it wants more bytes. `at` never passes the size, so the subtraction
// cannot wrap, and png_error does not return, so the copy runs only when enough bytes are left.
void PngRead(png_structp png, png_bytep area, png_size_t size) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source->bytes->size() - source->at < size) png_error(png, "the file ends inside the picture");
    std::memcpy(area, source->bytes->data() + source->at, size);
    source->at += size;
}

// libpng requires that its error function never returns. The message is stored in the `reason`
// string of DecodePng, then the jump lands at the setjmp there.
void PngFail(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message ? message : "unknown error";
    png_longjmp(png, 1);
}

// Does nothing on purpose: without a handler libpng prints its warnings to stderr.
void PngWarn(png_structp, png_const_charp) {}

bool DecodePng(const std::vector<std::uint8_t>& bytes, DecodedPicture& out, std::string& error) {
    std::string reason;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reason, PngFail, PngWarn);
    if (!png) {
        error = "PNG decoding failed: out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    PngSource source{&bytes, 0};
    std::vector<png_bytep> rows;
    // Everything libpng may jump past lives outside this function's locals that change after setjmp.
    if (!info || setjmp(png_jmpbuf(png))) {
        // Reached when `info` could not be created, or by the jump from PngFail out of a libpng
        // call below. `reason` is still empty in the first case, hence the fallback text. `out`
        // may be half filled by then, so it is emptied.
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        out = {};
        error = "PNG decoding failed: " + (reason.empty() ? std::string("out of memory") : reason);
        return false;
    }
    png_set_read_fn(png, &source, PngRead);
    // By default libpng only warns about a wrong CRC in an ancillary chunk and drops the chunk;
    // this makes it an error there too.
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_read_info(png, info);
    png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Adds an opaque alpha byte behind the colour where the picture has no alpha yet, so each
    // pixel ends up with four bytes.
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Must follow the transformations above and precede the row size query, which otherwise
    // describes the rows as stored in the file.
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    // Guards the buffer: the rows below lie `width * 4` bytes apart, 20 for a width of 5, and a
    // longer row would run into the next one. The error takes the same way out through the setjmp
    // branch.
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4u) png_error(png, "unexpected row layout");
    out.width = int(width);
    out.height = int(height);
    out.rgba.assign(std::size_t(width) * std::size_t(height) * 4u, 0);
    rows.resize(height);
    // The row pointers lead into `out.rgba`, so libpng writes the pixels in place; the vector must
    // not be resized until reading is done.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = &out.rgba[std::size_t(y) * std::size_t(width) * 4u];
    png_read_image(png, rows.data());
    // Reads on to IEND, so an error behind the pixels still fails the decode.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

engine::Result<std::string> CheckPictureFile(const std::vector<std::uint8_t>& bytes, int maxSide) {
    using Result = engine::Result<std::string>;
    const engine::Result<engine::PictureSize> size = engine::ReadPictureSize(bytes);
    if (!size) return Result::Fail(size.Error());
    const auto& [width, height, format] = size.Value();
    // Tested before the walk, so an oversized picture is refused without going through its chunks
    // or segments.
    if (width > maxSide || height > maxSide)
        return Result::Fail(format + " picture of " + std::to_string(width) + "x" + std::to_string(height) +
                            " pixels is larger than the limit of " + std::to_string(maxSide) + "x" +
                            std::to_string(maxSide));
    // Any format other than "PNG" is taken for JPEG, here and in DecodePictureFile; a third format
    // from ReadPictureSize would need a branch in both.
    const std::string problem = format == "PNG" ? CheckPng(bytes) : CheckJpeg(bytes, maxSide);
    if (!problem.empty()) return Result::Fail(problem);
    return format;
}

engine::Result<DecodedPicture> DecodePictureFile(const std::vector<std::uint8_t>& bytes, int maxSide) {
    using Result = engine::Result<DecodedPicture>;
    const engine::Result<std::string> format = CheckPictureFile(bytes, maxSide);
    if (!format) return Result::Fail(format.Error());
    DecodedPicture out;
    std::string error;
    if (format.Value() == "PNG") {
        if (!DecodePng(bytes, out, error)) return Result::Fail(error);
        return out;
    }
    std::string why;
    const JpegCalls* sdl = Jpeg(why);
    if (!sdl) return Result::Fail("cannot decode JPEG: " + why);
    // The stream reads straight from `bytes` without a copy, so the vector must outlive it.
    SDL_RWops* rw = sdl->rwFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return Result::Fail(std::string("cannot read the bytes: ") + sdl->getError());
    SDL_Surface* loaded = sdl->loadJpg(rw);
    // The loader leaves the stream open, so it is closed here whether or not loading worked. The
    // surface has pixels of its own and does not need it any more.
    sdl->rwClose(rw);
    if (!loaded) return Result::Fail(format.Value() + " decoding failed: " + sdl->getError());
    const bool ok = ToRgba(*sdl, loaded, out, error);
    // Freed before `ok` is looked at, so a failed conversion does not leak the surface.
    sdl->freeSurface(loaded);
    if (!ok) return Result::Fail(error);
    return out;
}

}  // namespace net
