// The combat cues as the renderer draws them, read back from the window: a 320 x 180 frame (cue
// scale 0.5) looking at a dark wall, the centre at pixel (160, 90).
#include <cmath>
#include <functional>

#include "RenderTestSupport.h"
#include "platform/kit/HudCues.h"
#include "platform/render/Camera.h"
#include "platform/render/CanvasRenderer.h"

namespace {

using rendertest::FrontendFixture;

bool IsWhite(const math::Vector4& c) {
    return c.r > 0.8f && c.g > 0.8f && c.b > 0.8f;
}
// Green must be under 0.35 here and above 0.55 for gold, so no pixel can pass as both.
bool IsRed(const math::Vector4& c) {
    return c.r > 0.55f && c.g < 0.35f && c.b < 0.35f;
}
bool IsGold(const math::Vector4& c) {
    return c.r > 0.8f && c.g > 0.55f && c.b < 0.35f;
}
// The wall's 0.05 grey passes with room to spare, so this stands for no cue at the pixel.
bool IsDark(const math::Vector4& c) {
    return c.r < 0.3f && c.g < 0.3f && c.b < 0.3f;
}

class HudCuesDrawTest : public FrontendFixture {
protected:
    // Points at the cues that belong to the world; the fixture does not own them.
    kit::HudCues* cues = nullptr;

    void SetUp() override {
        FrontendFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // scene would be built on a fixture that is not ready.
        if (IsSkipped()) return;
        Box("Wall", {0, 1, 4}, {40, 40, 1}, {0.05f, 0.05f, 0.05f, 1.0f});
        // The field of view is fixed because the crosshair's gap depends on it; the tests pass the
        // same 60 degrees to CrosshairGap.
        CameraAt({0, 1, 0}, {0, 1, 4})->AddComponent<render::Camera>()->fieldOfView = 60.0f;
        cues = &kit::HudCues::Of(world);
        cues->visible = true;
    }
};

TEST_F(HudCuesDrawTest, CrosshairSpreadsWithTheGunAndChangesOnAnEnemy) {
    cues->crosshair = true;
    cues->spreadDegrees = 1.0f;  // the narrowest gap: ticks 3..10 pixels out
    render::Pixels px = Frame();
    // Six pixels above the centre, and the next check six to the right, both within the ticks.
    EXPECT_TRUE(IsWhite(px.AtScreen(160, 96)));
    EXPECT_TRUE(IsWhite(px.AtScreen(166, 90)));
    EXPECT_TRUE(IsDark(px.AtScreen(160, 90))) << "no centre dot off an enemy";

    cues->spreadDegrees = 10.0f;
    // The spread angle is projected like any point in the view: tan 10 / tan 30 x 90 is about 27.5
    // pixels. The samples below then lie at 27 + 3 = 30 from the centre, just inside the ticks.
    const float gap = render::CanvasRenderer::CrosshairGap(10.0f, 60.0f, 180);
    EXPECT_NEAR(gap, std::tan(10.0f * float(M_PI) / 180.0f) / std::tan(float(M_PI) / 6.0f) * 90.0f, 0.01f);
    px = Frame();
    EXPECT_TRUE(IsDark(px.AtScreen(160, 96))) << "the ticks moved out";
    EXPECT_TRUE(IsWhite(px.AtScreen(160, 90 + int(gap) + 3)));
    EXPECT_TRUE(IsWhite(px.AtScreen(160 - int(gap) - 3, 90)));

    cues->onEnemy = true;
    px = Frame();
    EXPECT_TRUE(IsRed(px.AtScreen(160, 90 + int(gap) + 3)));
    EXPECT_TRUE(IsRed(px.AtScreen(160, 90))) << "a centre dot on an enemy";

    // onEnemy stays true, so this also shows that the centre dot goes away with the crosshair.
    cues->crosshair = false;
    px = Frame();
    EXPECT_TRUE(IsDark(px.AtScreen(160, 90 + int(gap) + 3)));
    EXPECT_TRUE(IsDark(px.AtScreen(160, 90)));
}

TEST_F(HudCuesDrawTest, HitHeadshotAndKillMarkersEachShowInTheirOwnColourAndShape) {
    struct Case {
        const char* name;
        // A pointer to member lets one loop body set a different field of the cues for each case.
        float kit::HudCues::*marker;
        int x, y;  // a pixel on the marker's lower-right arm
        std::function<bool(const math::Vector4&)> colour;
    };
    const Case cases[] = {
        {"hit", &kit::HudCues::hitMarker, 164, 86, IsWhite},
        {"headshot", &kit::HudCues::headshotMarker, 166, 84, IsGold},
        {"kill", &kit::HudCues::killMarker, 170, 80, IsRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the last case left, so the dark check that follows is a true baseline and
        // only one marker shows at a time.
        cues->hitMarker = cues->headshotMarker = cues->killMarker = 0.0f;
        EXPECT_TRUE(IsDark(Frame().AtScreen(c.x, c.y)));
        cues->*c.marker = 1.0f;
        const render::Pixels px = Frame();
        EXPECT_TRUE(c.colour(px.AtScreen(c.x, c.y)));
        // Mirrored about the centre column: 164 becomes 156.
        EXPECT_TRUE(c.colour(px.AtScreen(320 - c.x, c.y))) << "the lower-left arm too";
        // Only the headshot is boxed: a diamond 17 pixels out.
        EXPECT_EQ(IsGold(px.AtScreen(160, 107)), c.marker == &kit::HudCues::headshotMarker);
    }
}

TEST_F(HudCuesDrawTest, DamageArrowPointsAtTheShooterOnARingAndTheEdgeFlashes) {
    EXPECT_TRUE(IsDark(Frame().AtScreen(2, 90)));
    cues->damageFlash = 1.0f;
    // Angles are in radians from straight ahead: negative is to the left, and pi is behind and so
    // at the bottom of the ring.
    cues->damageArrows.push_back({-float(M_PI) / 2.0f, 1.0f});  // shooter on the left
    render::Pixels px = Frame();
    EXPECT_TRUE(IsRed(px.AtScreen(160 - 62, 90))) << "arrow on the left";
    EXPECT_FALSE(IsRed(px.AtScreen(160 + 62, 90))) << "none on the right";
    EXPECT_FALSE(IsRed(px.AtScreen(160, 90 + 62)));
    EXPECT_GT(px.AtScreen(2, 90).r, px.AtScreen(2, 90).g + 0.15f) << "the edge is red";
    EXPECT_TRUE(IsDark(px.AtScreen(100, 120))) << "the middle of the screen stays clear";

    // Replaces the list, so the arrow on the left has to be gone in the next frame.
    cues->damageArrows = {{float(M_PI), 1.0f}};  // behind
    px = Frame();
    EXPECT_TRUE(IsRed(px.AtScreen(160, 90 - 62)));
    EXPECT_FALSE(IsRed(px.AtScreen(160 - 62, 90)));
}

TEST_F(HudCuesDrawTest, LowHealthEdgePulsesAndReloadRingFillsClockwise) {
    cues->lowHealth = true;
    cues->pulse = 0.0f;
    // Read at the same edge pixel as the strong value, so only the pulse differs between the two.
    const float faint = Frame().AtScreen(2, 90).r;
    cues->pulse = 1.0f;
    const float strong = Frame().AtScreen(2, 90).r;
    EXPECT_GT(faint, 0.1f) << "low health keeps a faint edge";
    EXPECT_GT(strong, faint + 0.1f) << "and pulses it";
    cues->lowHealth = false;

    cues->reload = 0.5f;  // ring of radius 23: the right half filled, the left half the dark track
    render::Pixels px = Frame();
    EXPECT_TRUE(IsWhite(px.AtScreen(160 + 23, 90)));
    // The top of the ring is where the fill begins, so either of the two columns at that border
    // may be the white one.
    EXPECT_TRUE(IsWhite(px.AtScreen(160, 90 + 23 - 0)) || IsWhite(px.AtScreen(161, 90 + 23)));
    EXPECT_FALSE(IsWhite(px.AtScreen(160 - 23, 90)));

    // The reload value is still 0.5, so only the visible flag can hide the ring.
    cues->visible = false;
    px = Frame();
    EXPECT_TRUE(IsDark(px.AtScreen(160 + 23, 90))) << "nothing while the cues are hidden";
}

}  // namespace
