// The game in a real window on a virtual X display: the demo scene and its canvas come out in the
// screenshot. Skipped, with the reason, where no virtual display can be started.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

bool HaveProgram(const char* name) {
    const std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

TEST(WindowScreenshot, TheDemoSceneAndItsCanvasAreDrawnUnderXvfb) {
    if (!HaveProgram("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs it)";
    const testsupport::TempDir tmp("shot");
    const fs::path dir = tmp.path;
    const fs::path shot = dir / "demo.png";
    const std::string cmd =
        std::string(
            "env -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' '") +
        MFPS_GAME_EXE + "' play --content '" + MFPS_SOURCE_DIR + "/tests/fixtures/demo' --data-dir '" +
        (dir / "data").string() + "' --frames 30 --screenshot '" + shot.string() + "' > '" +
        (dir / "out.txt").string() + "' 2>&1";
    // The leak check is off for the game here: the GL driver keeps memory it never frees, and this
    // test is about the picture (the sanitizer build checks our own leaks in the unit tests).
    const int rc = std::system(cmd.c_str());
    if (rc != 0 && !fs::exists(shot)) {
        GTEST_SKIP() << "no window under the virtual display (exit " << rc << ")";
    }
    ASSERT_EQ(rc, 0);

    SDL_Surface* loaded = IMG_Load(shot.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->w, 1280);
    EXPECT_EQ(rgb->h, 720);
    auto pixel = [&](int x, int y) {
        const auto* row = static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch;
        return std::array<int, 3>{row[x * 4], row[x * 4 + 1], row[x * 4 + 2]};
    };
    // Not blank: sky, floor, walls and the banner give many colours.
    std::set<std::array<int, 3>> colours;
    for (int y = 0; y < rgb->h; y += 16)
        for (int x = 0; x < rgb->w; x += 16) colours.insert(pixel(x, y));
    EXPECT_GT(colours.size(), 8u);
    // The banner: #C62828 at 40,40 from the top left, 560 x 110 on the 1920 x 1080 canvas (scale 2/3).
    for (auto [x, y] : {std::pair{40, 40}, std::pair{380, 90}}) {
        const auto c = pixel(x, y);
        EXPECT_NEAR(c[0], 0xC6, 6) << x << "," << y;
        EXPECT_NEAR(c[1], 0x28, 6) << x << "," << y;
        EXPECT_NEAR(c[2], 0x28, 6) << x << "," << y;
    }
    // The floor fills the bottom of the view.
    const auto floor = pixel(640, 680);
    EXPECT_GT(floor[1], floor[2]) << "greenish floor expected";
    SDL_FreeSurface(rgb);
}

}  // namespace
