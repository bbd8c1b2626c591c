// Downloaded pictures are checked from their first bytes and their header size, before any decoding.
#include <string>
#include <vector>

#include "NetTestSupport.h"

namespace {

using nettest::Reply;

std::vector<std::uint8_t> Bytes(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

TEST(CheckPicture, SidesUpToTheLimitPass) {
    struct Case {
        std::string bytes;
        bool ok;
    };
    const std::vector<Case> cases = {
        {nettest::PngHeader(4096, 4096), true},   {nettest::PngHeader(4097, 1), false},
        {nettest::PngHeader(1, 4097), false},     {nettest::JpegHeader(4096, 4096), true},
        {nettest::JpegHeader(4097, 10), false},   {nettest::PngHeader(0, 10), false},
        {nettest::PngHeader(10, 10).substr(0, 20), false},  // cut inside IHDR
        {"\xff\xd8\xff", false},                             // a JPEG start and nothing else
        {"", false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        net::PictureResult r = net::CheckPicture(Bytes(cases[i].bytes));
        EXPECT_EQ(r.Ok(), cases[i].ok) << "case " << i << ": " << r.error;
    }
}

class ReadPictureTest : public nettest::NetTest {};

TEST_F(ReadPictureTest, ChecksWhatTheServerSent) {
    const std::string png = nettest::PngHeader(64, 32, 300);
    server.Route("/good.png", Reply::Ok(png));
    server.Route("/good.jpg", Reply::Ok(nettest::JpegHeader(640, 480)));
    server.Route("/text.png", Reply::Ok("This is a text file with a picture's name."));
    server.Route("/huge.png", Reply::Ok(nettest::PngHeader(100000, 100000)));

    net::PictureResult good = net::ReadPicture(Fetch(server.Url("/good.png"), net::Limits::Picture()));
    ASSERT_TRUE(good.Ok()) << good.error;
    EXPECT_EQ(good.picture.format, "PNG");
    EXPECT_EQ(good.picture.width, 64);
    EXPECT_EQ(good.picture.height, 32);
    EXPECT_EQ(good.picture.bytes, Bytes(png));

    net::PictureResult jpeg = net::ReadPicture(Fetch(server.Url("/good.jpg"), net::Limits::Picture()));
    ASSERT_TRUE(jpeg.Ok()) << jpeg.error;
    EXPECT_EQ(jpeg.picture.format, "JPEG");
    EXPECT_EQ(jpeg.picture.width, 640);
    EXPECT_EQ(jpeg.picture.height, 480);

    net::PictureResult text = net::ReadPicture(Fetch(server.Url("/text.png"), net::Limits::Picture()));
    EXPECT_EQ(text.error.rfind("HTTP GET " + server.Url("/text.png") + ": not a PNG or JPEG picture", 0), 0u)
        << text.error;
    EXPECT_TRUE(text.picture.bytes.empty());

    net::PictureResult huge = net::ReadPicture(Fetch(server.Url("/huge.png"), net::Limits::Picture()));
    EXPECT_EQ(huge.error, "HTTP GET " + server.Url("/huge.png") +
                              ": PNG picture of 100000x100000 pixels is larger than the limit of 4096x4096");

    net::PictureResult missing = net::ReadPicture(Fetch(server.Url("/none.png"), net::Limits::Picture()));
    EXPECT_EQ(missing.error, "HTTP GET " + server.Url("/none.png") + ": the server answered with status 404");
}

}  // namespace
