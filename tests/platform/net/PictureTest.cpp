// Downloaded pictures are checked from their first bytes and their header size, before any decoding.
#include <array>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "support/PictureFiles.h"

namespace {

using nettest::Reply;

// Converting each char to an unsigned byte keeps its bit pattern, so "\xff" becomes 255 also where
// char is signed.
std::vector<std::uint8_t> Bytes(const std::string& s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

// Each side is limited on its own and 4096 is still allowed: 4097x1 is refused although it has few
// pixels. A side of 0 is refused as well, and so are headers that end too early to tell the size.
TEST(CheckPicture, SidesUpToTheLimitPass) {
    struct Case {
        std::string bytes;
        bool ok;
    };
    const std::vector<Case> cases = {
        {nettest::PngHeader(4096, 4096), true},
        {nettest::PngHeader(4097, 1), false},
        {nettest::PngHeader(1, 4097), false},
        {nettest::JpegHeader(4096, 4096), true},
        {nettest::JpegHeader(4097, 10), false},
        {nettest::PngHeader(0, 10), false},
        {nettest::PngHeader(10, 10).substr(0, 20), false},  // cut inside IHDR
        {"\xff\xd8\xff", false},                            // a JPEG start and nothing else
        {"", false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        engine::Result<net::Picture> r = net::CheckPicture(Bytes(cases[i].bytes));
        EXPECT_EQ(r.Ok(), cases[i].ok) << "case " << i << ": " << r.Error();
    }
}

class ReadPictureTest : public nettest::NetTest {};

TEST_F(ReadPictureTest, ChecksWhatTheServerSent) {
    // The third argument asks for a file of 300 bytes, filled up by a text chunk, so the
    // comparison of the bytes below also covers a chunk that has nothing to do with the picture's
    // size.
    const std::string png = nettest::PngHeader(64, 32, 300);
    server.Route("/good.png", Reply::Ok(png));
    server.Route("/good.jpg", Reply::Ok(nettest::JpegHeader(640, 480)));
    // The address ends in .png, but the content has to decide.
    server.Route("/text.png", Reply::Ok("This is a text file with a picture's name."));
    // Only the header claims these sides; the file itself is tiny and passes the byte limit, so
    // the refusal has to come from the header.
    server.Route("/huge.png", Reply::Ok(nettest::PngHeader(100000, 100000)));

    engine::Result<net::Picture> good =
        net::ReadPicture(Fetch(server.Url("/good.png"), net::Limits::Picture()));
    ASSERT_TRUE(good.Ok()) << good.Error();
    EXPECT_EQ(good.Value().format, "PNG");
    EXPECT_EQ(good.Value().width, 64);
    EXPECT_EQ(good.Value().height, 32);
    EXPECT_EQ(good.Value().bytes, Bytes(png));

    engine::Result<net::Picture> jpeg =
        net::ReadPicture(Fetch(server.Url("/good.jpg"), net::Limits::Picture()));
    ASSERT_TRUE(jpeg.Ok()) << jpeg.Error();
    EXPECT_EQ(jpeg.Value().format, "JPEG");
    EXPECT_EQ(jpeg.Value().width, 640);
    EXPECT_EQ(jpeg.Value().height, 480);

    engine::Result<net::Picture> text =
        net::ReadPicture(Fetch(server.Url("/text.png"), net::Limits::Picture()));
    EXPECT_EQ(text.Error().rfind("HTTP GET " + server.Url("/text.png") + ": not a PNG or JPEG picture", 0),
              0u)
        << text.Error();
    EXPECT_FALSE(text.Ok());

    engine::Result<net::Picture> huge =
        net::ReadPicture(Fetch(server.Url("/huge.png"), net::Limits::Picture()));
    EXPECT_EQ(huge.Error(),
              "HTTP GET " + server.Url("/huge.png") +
                  ": PNG picture of 100000x100000 pixels is larger than the limit of 4096x4096");

    // A failed download passes its own error on, so the "no such file" body of the 404 is not
    // reported as a bad picture.
    engine::Result<net::Picture> missing =
        net::ReadPicture(Fetch(server.Url("/none.png"), net::Limits::Picture()));
    EXPECT_EQ(missing.Error(),
              "HTTP GET " + server.Url("/none.png") + ": the server answered with status 404");
}

// A picture cut off by the network at any byte, or with one byte changed on the way, is refused
// by the check, and so never reaches a decoder that could read past its end for ever.
TEST(CheckPicture, AFileCutAnywhereOrDamagedIsRefusedAndNeverDecoded) {
    // Both whole files have to pass the check and decode first; otherwise the refusals below could
    // come from a bad sample instead of the cut.
    const testsupport::Bytes png = testsupport::SolidPng(4, 3);
    const testsupport::Bytes jpeg = testsupport::SolidJpeg(16, 16);
    ASSERT_FALSE(jpeg.empty()) << IMG_GetError();
    for (const testsupport::Bytes* whole : {&png, &jpeg}) {
        ASSERT_TRUE(net::CheckPicture(*whole).Ok()) << net::CheckPicture(*whole).Error();
        const engine::Result<net::DecodedPicture> decoded = net::DecodePictureFile(*whole);
        ASSERT_TRUE(decoded.Ok()) << decoded.Error();
        // Tries every proper prefix, from no bytes up to all but the last one. The decoding
        // function is called as well, as it has to refuse a cut file by itself.
        for (std::size_t size = 0; size < whole->size(); ++size) {
            const testsupport::Bytes cut(whole->begin(), whole->begin() + std::ptrdiff_t(size));
            EXPECT_FALSE(net::CheckPicture(cut).Ok()) << "cut to " << size << " bytes";
            EXPECT_FALSE(net::DecodePictureFile(cut).Ok()) << "cut to " << size << " bytes";
        }
    }
    // Signature, IHDR, and a text chunk missing its last two bytes: 46 bytes in all.
    testsupport::Bytes short46(png.begin(), png.begin() + 33);
    // The signature (8 bytes) and IHDR (25) make 33. A chunk adds 12 bytes of length, type and CRC
    // to its data, so this one has 15; without its last two, 33 + 13 = 46.
    const testsupport::Bytes text = testsupport::PngChunk("tEXt", {'a', 'b', 'c'});
    short46.insert(short46.end(), text.begin(), text.end() - 2);
    ASSERT_EQ(short46.size(), 46u);
    EXPECT_EQ(net::CheckPicture(short46).Error(), "PNG tEXt chunk at byte 33 is cut short");

    testsupport::Bytes flipped = png;
    // The file ends with the 12 bytes of IEND, preceded by the 4 bytes of the IDAT checksum, so
    // the 20th byte from the end is still IDAT data. Flipping one bit there leaves the structure
    // whole, and only the CRC can tell.
    flipped[flipped.size() - 20] ^= 0x01;  // inside the image data
    EXPECT_EQ(net::CheckPicture(flipped).Error().rfind("PNG IDAT chunk at byte", 0), 0u)
        << net::CheckPicture(flipped).Error();
    EXPECT_NE(net::CheckPicture(flipped).Error().find("wrong CRC"), std::string::npos);

    // A scan more than a decoder is given time for.
    std::string scans = nettest::JpegHeader(16, 16);
    // A further scan: a 14-byte header and one byte of data. The length is given because the
    // literal contains NUL bytes, which would otherwise end it.
    const std::string scan = std::string("\xff\xda\0\x0c\x03\x01\0\x02\x11\x03\x11\0\x3f\0", 14) + "\x12";
    // Takes off the end marker, 0xff 0xd9, so that more scans can follow; each check below puts it
    // back.
    scans.resize(scans.size() - 2);
    // Counts from 1 because JpegHeader already wrote one scan. The loop therefore ends with
    // exactly the 64 allowed, and the check after the next one adds the 65th.
    for (int i = 1; i < net::k_MaxJpegScans; ++i) scans += scan;
    EXPECT_TRUE(net::CheckPicture(Bytes(scans + "\xff\xd9")).Ok())
        << net::CheckPicture(Bytes(scans + "\xff\xd9")).Error();
    EXPECT_EQ(net::CheckPicture(Bytes(scans + scan + "\xff\xd9")).Error(), "JPEG with more than 64 scans");

    // The second argument replaces the usual limit of 4096 for the sides, so a picture that passes
    // above is refused here.
    EXPECT_EQ(net::CheckPicture(Bytes(nettest::JpegHeader(4096, 4096)), 1024).Error(),
              "JPEG picture of 4096x4096 pixels is larger than the limit of 1024x1024");
}

// Each decoded picture comes out as RGBA with its transparency: the colour a tRNS chunk names is
// clear in a grey and in a 16-bit colour picture, and a palette's alpha is kept.
TEST(DecodePictureFile, KeepsTheTransparencyOfGreyPaletteAndDeepPictures) {
    struct Case {
        const char* what;
        testsupport::PngSpec spec;
        std::array<int, 8> expected;  // the two pixels, RGBA each; -1: any value
    };
    // Describes a picture two pixels wide from its raw sample bytes, so that each row of the table
    // shows only what differs.
    auto spec = [](int type, int depth, testsupport::Bytes rows, testsupport::Bytes trns,
                   testsupport::Bytes palette = {}) {
        testsupport::PngSpec s;
        s.width = 2;
        s.colourType = type;
        s.bitDepth = depth;
        s.rows = std::move(rows);
        s.transparency = std::move(trns);
        s.palette = std::move(palette);
        return s;
    };
    // In the grey row, tRNS names the 16-bit value 0x0040: the first pixel matches and gets alpha
    // 0, the second becomes 0x80 three times with alpha 255. In the palette row only entry 0 has
    // an alpha, so entry 1 is opaque. In the last row all three 16-bit samples of the first pixel
    // match. The colour of a fully clear pixel does not show, hence the -1.
    const std::vector<Case> cases = {
        {"grey, 0x40 clear", spec(0, 8, {0x40, 0x80}, {0x00, 0x40}), {-1, -1, -1, 0, 0x80, 0x80, 0x80, 255}},
        {"palette, entry 0 half clear",
         spec(3, 8, {0, 1}, {0x80}, {255, 0, 0, 0, 0, 255}),
         {255, 0, 0, 0x80, 0, 0, 255, 255}},
        {"16-bit colour, one colour clear",
         spec(2, 16, {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xff, 0xff, 0, 0, 0, 0},
              {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc}),
         {-1, -1, -1, 0, 255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        const engine::Result<net::DecodedPicture> result = net::DecodePictureFile(testsupport::Png(c.spec));
        ASSERT_TRUE(result.Ok()) << c.what << ": " << result.Error();
        const net::DecodedPicture& decoded = result.Value();
        ASSERT_EQ(decoded.width, 2) << c.what;
        // Two pixels of four bytes each; this has to stop the test on failure, since the loop
        // below indexes all eight.
        ASSERT_EQ(decoded.rgba.size(), 8u) << c.what;
        for (std::size_t i = 0; i < 8; ++i) {
            if (c.expected[i] < 0) continue;
            EXPECT_EQ(int(decoded.rgba[i]), c.expected[i]) << c.what << ", byte " << i;
        }
    }
}

}  // namespace
