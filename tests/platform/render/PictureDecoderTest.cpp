/*
 * Checks the picture decoder from both sides, without a window or a world. Small pictures are
 * encoded in memory with SDL_image and decoded again, to prove size, channel order and row order.
 * Broken, foreign or oversized bytes must then come back as an error whose text tells the reason.
 */
#include "RenderTestSupport.h"
#include "platform/render/PictureDecoder.h"

namespace {

TEST(PictureDecoder, DecodesPngAndJpegTopRowFirst) {
    // Top half red, bottom half blue (the two-colour helper splits left/right, so build rows here).
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 6, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            // Rows are pitch bytes apart, which may be more than width * 4.
            auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = y < 3 ? 255 : 0, p[1] = 0, p[2] = y < 3 ? 0 : 255, p[3] = 255;
        }
    auto encode = [&](bool png) {
        // SDL cannot grow this memory, so it must hold the whole file; 64 KiB is ample for 8 x 6
        // pixels.
        std::vector<std::uint8_t> buffer(1 << 16);
        SDL_RWops* rw = SDL_RWFromMem(buffer.data(), int(buffer.size()));
        const int rc = png ? IMG_SavePNG_RW(s, rw, 0) : IMG_SaveJPG_RW(s, rw, 0, 95);
        // The write position is the file's length and must be read before the close. A failed save
        // gives an empty buffer, which the caller asserts on.
        buffer.resize(rc == 0 ? std::size_t(SDL_RWtell(rw)) : 0);
        SDL_RWclose(rw);
        return buffer;
    };
    for (bool png : {true, false}) {
        const std::vector<std::uint8_t> bytes = encode(png);
        ASSERT_FALSE(bytes.empty()) << IMG_GetError();
        const engine::Result<render::DecodedPicture> decoded = render::DecodePicture(bytes);
        ASSERT_TRUE(decoded.Ok()) << decoded.Error();
        const render::DecodedPicture& pic = decoded.Value();
        EXPECT_EQ(pic.width, 8);
        EXPECT_EQ(pic.height, 6);
        ASSERT_EQ(pic.rgba.size(), 8u * 6u * 4u);
        // PNG is lossless and must match exactly; JPEG shifts colours a little.
        const int tolerance = png ? 0 : 40;
        EXPECT_NEAR(pic.rgba[0], 255, tolerance) << (png ? "png" : "jpeg") << ": top-left is red";
        EXPECT_NEAR(pic.rgba[2], 0, tolerance);
        // Row 5, column 7 starts at byte 188 of 192, the last pixel. Rows in reverse order would
        // put blue first and red here.
        const std::size_t bottom = (5u * 8u + 7u) * 4u;
        EXPECT_NEAR(pic.rgba[bottom + 0], 0, tolerance);
        EXPECT_NEAR(pic.rgba[bottom + 2], 255, tolerance) << "bottom-right is blue";
    }
    SDL_FreeSurface(s);
}

TEST(PictureDecoder, RefusesWhatItCannotOrShouldNotDecode) {
    std::vector<std::uint8_t> png = rendertest::TwoColourPng(4, 4, {255, 0, 0, 255}, {0, 255, 0, 255});
    ASSERT_FALSE(png.empty());

    std::vector<std::uint8_t> cut(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2));
    // A PNG header claiming 5000 pixels across: refused before any decoding.
    std::vector<std::uint8_t> huge = png;
    // Bytes 16 to 19 hold the width, high byte first: 0x1388 is 5000. The header's checksum no
    // longer matches, yet the size is what must be reported.
    huge[16] = 0, huge[17] = 0, huge[18] = 0x13, huge[19] = 0x88;

    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"nothing", {}, "not a PNG or JPEG"},
        {"text",
         {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!',
          '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!', '!'},
         "not a PNG or JPEG"},
        {"a BMP",
         {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "not a PNG or JPEG"},
        {"a cut PNG", cut, "cut short"},
        {"a huge PNG", huge, "larger than the limit of 4096x4096"},
    };
    // The text and BMP cases are longer than a PNG signature, so their content, not their length,
    // gets them refused.
    for (const auto& c : cases) {
        const engine::Result<render::DecodedPicture> decoded = render::DecodePicture(c.bytes);
        EXPECT_FALSE(decoded.Ok()) << c.what;
        EXPECT_NE(decoded.Error().find(c.message), std::string::npos) << c.what << ": " << decoded.Error();
    }
}

}  // namespace
