/*
 * Renders small worlds through the whole frontend and checks the result in pixels read back, in
 * the scene data and in the draw counts. A test builds its objects, calls Frame() to carry them to
 * the window, then samples the picture it returns; input tests queue SDL events and need a further
 * Frame() before the world shows their effect. Two vertical origins meet here: canvas units and
 * AtScreen count up from the bottom, while SDL events, GUI labels and Pixels::At count down from
 * the top. The ES fixture runs the same scene through another GL API, and the last test opens a
 * bare window without the fixture.
 */
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "RenderTestSupport.h"
#include "platform/device/Install.h"
#include "platform/kit/GunComponent.h"
#include "platform/kit/NpcBrain.h"
#include "platform/kit/NpcHealth.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Effects.h"
#include "platform/render/NpcFigure.h"
#include "platform/render/Palette.h"
#include "platform/render/ViewWeapon.h"
#include "support/TempDir.h"

namespace {

using rendertest::FrontendFixture;
using rendertest::Near;

const math::Vector4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
const math::Vector4 kFloor{0.35f, 0.75f, 0.35f, 1.0f};
const math::Vector4 kButton{0.1f, 0.2f, 0.9f, 1.0f};

/// Counts pixels inside a screen rectangle (lower-left origin) that satisfy `test`.
template <class F>
int Count(const render::Pixels& px, int x0, int y0, int x1, int y1, F test) {
    int n = 0;
    // The upper bounds are exclusive: a call with x from 241 to 309 visits 68 columns.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (test(px.AtScreen(x, y))) ++n;
    return n;
}

// The high threshold counts only well covered glyph pixels. One half blended over the 0.05 panel
// is about 0.53 and stays out.
bool IsWhite(const math::Vector4& c) {
    return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f;
}

// Adds a shared scene to the rendering fixture. FrontendEsTest derives from it, so a change to the
// scene moves the pixels that tests under both GL APIs sample.
class FrontendTest : public FrontendFixture {
protected:
    /// The small scene: a lit floor, a red box straight ahead, a blue button at the upper right
    /// (canvas units 960..1240 x 520..680 of 1280 x 720, so pixels 240..310 x 130..170 at 320 x 180).
    void SmallScene() {
        // The box is centred half a metre down and is one metre thick, which puts the floor's top
        // face at y = 0.
        Box("Floor", {0, -0.5f, 0}, {40, 1, 40}, kFloor);
        // Centred at z = 6 with 2 metre sides, so the face towards the camera is at z = 5 and
        // spans y 0..2, with the eye level at its middle.
        Box("Target", {0, 1, 6}, {2, 2, 2}, kRed);
        CameraAt({0, 1, 0}, {0, 1, 6})->AddComponent<render::Camera>();
        engine::GameObject* button = Widget(Canvas(), "Play", {960, 520}, {280, 160});
        button->AddComponent<ui::Image>()->color = kButton;
        button->AddComponent<ui::Button>();
    }
};

TEST_F(FrontendTest, DrawsTheViewAndTheCanvas) {
    SmallScene();
    const render::Pixels px = Frame();
    ASSERT_EQ(px.width, kWidth);
    ASSERT_EQ(px.height, kHeight);
    EXPECT_EQ(ui::EventSystem::Of(world).ScreenWidth(), kWidth) << "the canvas lays out for the window";

    // Packs red, green and blue into one 24-bit number for each pixel and drops alpha, so the set
    // holds distinct visible colours.
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < px.rgba.size(); i += 4)
        colours.insert(std::uint32_t(px.rgba[i]) << 16 | std::uint32_t(px.rgba[i + 1]) << 8 | px.rgba[i + 2]);
    // Floor, box, button and a flat background would give four colours; a fifth needs shading or a
    // gradient as well.
    EXPECT_GT(colours.size(), 4u) << "not a blank picture";

    // The box in the middle of the view, shaded but red.
    const math::Vector4 middle = px.AtScreen(kWidth / 2, kHeight / 2);
    // Lighting scales the box's pure red by an unfixed amount, so the checks bound the channels
    // instead of comparing with kRed.
    EXPECT_GT(middle.r, 0.35f);
    EXPECT_LT(middle.g, 0.1f);
    EXPECT_LT(middle.b, 0.1f);
    // Beside the box (it covers 2 of 6 metres ahead): no red there.
    const math::Vector4 beside = px.AtScreen(60, kHeight / 2);
    // Asks whether red stands out from both other channels by 0.2, which holds for a shaded red
    // but not for floor, sky or grey.
    EXPECT_FALSE(beside.r > beside.g + 0.2f && beside.r > beside.b + 0.2f);

    // The button in its exact colour over its whole rectangle, and only there.
    EXPECT_EQ(Count(px, 241, 131, 309, 169, [](const math::Vector4& c) { return Near(c, kButton, 0.01f); }),
              68 * 38);
    // Four pixels outside the rectangle on two sides: left of the edge at 240 and below the edge
    // at 130. The count above leaves out a one-pixel rim, so rounding at the border cannot break
    // it.
    EXPECT_FALSE(Near(px.AtScreen(236, 150), kButton, 0.05f));
    EXPECT_FALSE(Near(px.AtScreen(275, 126), kButton, 0.05f));

    // The floor below, its top face lit by the sun (a face seen from the wrong side would be dark).
    const math::Vector4 floor = px.AtScreen(kWidth / 2, 8);
    EXPECT_GT(floor.g, floor.r);
    // Half of the floor's own green is 0.375. A face that got little light would fall below it.
    EXPECT_GT(floor.g, 0.5f * kFloor.g);
    // The sky above the box, away from the button: blue, deeper towards the top.
    const math::Vector4 high = px.AtScreen(20, kHeight - 5), low = px.AtScreen(20, kHeight / 2 + 10);
    // Both samples are in column 20, at rows 175 and 100, so they differ only in height and miss
    // the button, which starts at column 240.
    EXPECT_GT(high.b, high.r + 0.15f);
    EXPECT_LT(high.r, low.r) << "the sky is a gradient, paler towards the horizon";
    // The floor and the box are the two solids; the canvas button is not needed to reach this
    // number.
    EXPECT_GE(frontend.LastStats().solids, 2);
}

TEST_F(FrontendTest, ClicksFromTheWindowReachTheCanvas) {
    SmallScene();
    int clicks = 0;
    // The listener holds a reference to the local counter, so the button must not be clicked after
    // this test body ends.
    world.Find("/Canvas/Play")->GetComponent<ui::Button>()->onClick.AddListener([&clicks] { ++clicks; });
    Frame();
    // Window coordinates run from the top: the button's centre is at (275, 30).
    for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
        // Zero-initialised so that the fields not set here, such as the window and mouse ids, have
        // a known value.
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 275;
        // Row 30 from the top is 180 - 30 = 150 from the bottom, halfway between the button's
        // edges at 130 and 170.
        e.button.y = 30;
        SDL_PushEvent(&e);
    }
    // Press and release are both waiting in the queue, so a single frame has to see the pair and
    // still make exactly one click of it.
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(FrontendTest, AGameControllerPlaysWhenPluggedIn) {
    // The offscreen window never has the focus, and SDL drops a controller's input without it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Asks for as many axes and buttons as SDL's controller enums define, so those constants can
    // serve directly as indices below. The hint is set before the device exists.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    // A missing virtual joystick driver is a limit of the SDL build and not a failure of the
    // mapping, so the test skips.
    if (index < 0) GTEST_SKIP() << "no virtual controller here: " << SDL_GetError();
    // The test opens its own handle because the virtual state is set through an SDL_Joystick; the
    // frontend finds the device by itself in the next frame.
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    Frame();
    EXPECT_TRUE(frontend.Input().HasController());

    // SDL keeps the values set here aside until its next joystick update, so nothing has changed
    // until Frame() runs.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
    // SDL's stick Y axis is negative when pushed forward, so nearly full negative has to give W
    // and not S.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32767);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_Delay(20);  // the right stick turns by the time that passed
    Frame();
    EXPECT_TRUE(world.input.GetKey(engine::Key::Space)) << "A jumps";
    EXPECT_TRUE(world.input.GetKey(engine::Key::W)) << "the left stick pushed forward walks";
    EXPECT_FALSE(world.input.GetKey(engine::Key::S));
    EXPECT_TRUE(world.input.GetKey(engine::Key::F));
    // Look movement is kept apart by source; this takes only what the pad gave.
    const render::LookDelta look = frontend.TakeLookDelta(kit::LookSource::Pad);
    EXPECT_GT(look.x, 0.0f) << "the right stick looks right";
    // Only the stick's X axis was moved, so any vertical look here would be a leak from another
    // axis.
    EXPECT_NEAR(look.y, 0.0f, 1e-4f);

    // Shoulder and trigger both hold fire: letting go of one keeps it held.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0);
    // The trigger is still fully pulled. F must stay down because one of its two holders remains.
    Frame();
    EXPECT_TRUE(world.input.GetKey(engine::Key::F));

    // Unplugged: everything it held goes up.
    SDL_JoystickClose(pad);
    // The handle is closed before the device is detached. The index is still valid because no
    // other device was attached by this test.
    SDL_JoystickDetachVirtual(index);
    Frame();
    Frame();
    EXPECT_FALSE(frontend.Input().HasController());
    EXPECT_FALSE(world.input.GetKey(engine::Key::Space));
    EXPECT_FALSE(world.input.GetKey(engine::Key::W));
    EXPECT_FALSE(world.input.GetKey(engine::Key::F));
    // SDL hints hold for the whole process, so the setting would otherwise carry over into later
    // tests.
    SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
}

// Draws one line of immediate-mode text whenever the GUI pass calls it. The rectangle is in pixels
// from the top left, so at 180 rows it covers 4..154 across and 146..176 counted from the bottom.
class Labeller : public engine::Component {
protected:
    void OnGUI() override {
        ui::GuiStyle style;
        style.fontSize = 20;
        ui::Gui::Label({4, 4, 150, 30}, "Wave 1", style);
    }
};

TEST_F(FrontendTest, DrawsTextLabelsAndPictures) {
    CameraAt({0, 1, 0}, {0, 1, 6});
    engine::GameObject* canvas = Canvas();
    // Dark panel with white text, lower left: pixels 0..150 x 0..40.
    engine::GameObject* panel = Widget(canvas, "Panel", {0, 0}, {600, 160});
    // Nearly black, so the white text stands out and the count of dark pixels below can tell panel
    // from glyphs.
    panel->AddComponent<ui::Image>()->color = {0.05f, 0.05f, 0.05f, 1.0f};
    engine::GameObject* label = Widget(panel, "Score", {0, 0}, {600, 160});
    auto* text = label->AddComponent<ui::Text>();
    text->text = "SCORE 1200";
    text->fontSize = 64;  // 16 pixels at this window size
    text->alignment = ui::TextAnchor::MiddleCenter;
    // A picture, red on its left half and green on its right: pixels 200..280 x 0..40.
    auto sprite = std::make_unique<ui::Sprite>();
    const engine::Result<void> set =
        sprite->SetEncoded(rendertest::TwoColourPng(16, 8, {255, 0, 0, 255}, {0, 255, 0, 255}));
    // The image is decoded from PNG bytes made in memory, so a failure here is about decoding and
    // not about a missing file.
    ASSERT_TRUE(set.Ok()) << set.Error();
    engine::GameObject* picture = Widget(canvas, "Picture", {800, 0}, {320, 160});
    // The image gets a plain pointer while this test keeps ownership, so the sprite must live
    // until the last frame that draws it.
    picture->AddComponent<ui::Image>()->sprite = sprite.get();
    // A bar filled to a quarter: pixels 0..100 x 100..120 of which 0..25 drawn.
    engine::GameObject* bar = Widget(canvas, "Bar", {0, 400}, {400, 80});
    auto* barImage = bar->AddComponent<ui::Image>();
    barImage->color = {1.0f, 1.0f, 0.0f, 1.0f};
    // A quarter of 400 canvas units is 100 units, or 25 pixels at this window size.
    barImage->SetFillAmount(0.25f);
    world.CreateGameObject("Hud")->AddComponent<Labeller>();

    const render::Pixels px = Frame();
    EXPECT_GT(Count(px, 0, 0, 150, 40, IsWhite), 40) << "the text shows";
    // The panel covers 150 x 40 = 6000 pixels, so more than half of it must still show between the
    // letters.
    EXPECT_GT(Count(px, 0, 0, 150, 40, [](const math::Vector4& c) { return c.r < 0.1f; }), 3000)
        << "on its panel";
    EXPECT_EQ(Count(px, 0, 0, 15, 40, IsWhite), 0) << "centred: the left end of the panel stays empty";

    // The colours meet at column 240. Sampling at 210 and 270 keeps 30 pixels away from the seam,
    // where filtering may mix them, and also proves that the picture is not mirrored.
    EXPECT_TRUE(Near(px.AtScreen(210, 20), {1, 0, 0, 1}, 0.02f));
    EXPECT_TRUE(Near(px.AtScreen(270, 20), {0, 1, 0, 1}, 0.02f));

    EXPECT_TRUE(Near(px.AtScreen(10, 110), {1, 1, 0, 1}, 0.01f));
    // Column 60 is inside the bar's rectangle but past the 25 filled pixels.
    EXPECT_FALSE(Near(px.AtScreen(60, 110), {1, 1, 0, 1}, 0.2f)) << "only a quarter of the bar is filled";

    // The label sits in the top-left corner (GUI space runs down from the top).
    EXPECT_GT(Count(px, 4, kHeight - 34, 154, kHeight - 4, IsWhite), 20);
    // Two texts are on screen, the score from the canvas and the GUI label, and both have to be
    // counted.
    EXPECT_GT(frontend.Canvas().LastTextLines(), 1);
    // Streaming the problem itself puts the font's error text into the test output when this
    // fails.
    EXPECT_TRUE(frontend.Canvas().FontProblem().empty()) << frontend.Canvas().FontProblem();
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

TEST_F(FrontendTest, SoldiersShowTheirPartsInTheirFactionColourAndFallWhenDead) {
    Box("Floor", {0, -0.5f, 0}, {40, 1, 40}, {0.5f, 0.5f, 0.5f, 1});
    CameraAt({0, 1.2f, 0}, {0, 1.1f, 3.5f})->AddComponent<render::Camera>();
    // Kept from the loop so the ally alone can be killed later, leaving the enemy as the standing
    // figure to compare with.
    kit::NpcHealth* allyHealth = nullptr;
    for (int faction : {1, 2}) {
        engine::GameObject* go = world.CreateGameObject(faction == 1 ? "Ally" : "Enemy");
        go->transform().SetPosition({faction == 1 ? -0.5f : 0.5f, 0, 3.5f});
        go->transform().SetRotation(math::Euler(0, 180, 0));  // facing the camera
        auto* body = go->AddComponent<physics::CapsuleCollider>();
        body->height = 1.8f;
        body->radius = 0.35f;
        // Half of the 1.8 metre height, so the capsule reaches from y = 0 to 1.8 and the soldier
        // stands on the floor.
        body->center = {0, 0.9f, 0};
        auto* brain = go->AddComponent<kit::NpcBrain>();
        brain->factionNum = faction;
        auto* health = go->AddComponent<kit::NpcHealth>();
        brain->HealthComponent = health;
        if (faction == 1) allyHealth = health;
    }
    Frame();
    const render::Pixels px = frontend.ReadPixels();
    const render::View& eye = frontend.LastScene().view;
    // Finds the colour at the centre of one body part. Solid 0 is the floor, then each figure
    // takes kFigureBoxes entries in the order of FigurePart, so the enemy's head is at 1 +
    // kFigureBoxes + Head. Another solid ahead of the figures would shift every index.
    auto colourOf = [&](int figure, render::FigurePart part) {
        const auto& solid =
            frontend.LastScene().solids[std::size_t(1 + figure * render::kFigureBoxes) + std::size_t(part)];
        // The fourth column of a model matrix is its translation, here the centre of the box in
        // the world.
        const auto at = eye.WorldToScreen(glm::vec3(solid.model[3]), kWidth, kHeight);
        EXPECT_TRUE(at.has_value());
        // EXPECT_TRUE does not stop the lambda, so a part outside the view gives black instead of
        // reading an empty optional.
        return at ? px.AtScreen(int(at->x), int(at->y)) : math::Vector4{0.0f};
    };
    // Stops the test before colourOf indexes the solids of figures that are not there.
    ASSERT_EQ(frontend.LastScene().figures.size(), 2u);
    for (render::FigurePart part :
         {render::FigurePart::Vest, render::FigurePart::LeftThigh, render::FigurePart::RightShin}) {
        const math::Vector4 ally = colourOf(0, part), enemy = colourOf(1, part);
        // The margin compares channels with each other because lighting changes the overall
        // brightness.
        EXPECT_GT(ally.b, ally.r + 0.05f) << "faction 1 is blue, part " << int(part);
        EXPECT_GT(enemy.r, enemy.b + 0.05f) << "faction 2 is red, part " << int(part);
    }
    const math::Vector4 face = colourOf(0, render::FigurePart::Head);
    EXPECT_GT(face.r, face.b + 0.1f) << "a face in skin colour under the helmet";
    const math::Vector4 boot = colourOf(1, render::FigurePart::LeftBoot);
    EXPECT_LT(boot.r + boot.g + boot.b, 0.6f) << "dark boots";

    kit::DamageInfo hit;
    hit.amount = 1000.0f;
    allyHealth->ApplyDamage(hit);
    // The pose is not checked straight after the hit: sixty frames give the fall time to finish,
    // so the head height below is that of a body at rest.
    for (int i = 0; i < 60; ++i) Frame();
    // The dead soldier must still be drawn. Were he dropped, figure 0 would be the enemy.
    ASSERT_EQ(frontend.LastScene().figures.size(), 2u);
    EXPECT_EQ(frontend.LastScene().figures[0].pose, render::PoseKind::Dead);
    // Figure 1, the untouched enemy, found by skipping the floor and the ally's boxes.
    const float standingHead =
        glm::vec3(frontend.LastScene()
                      .solids[std::size_t(1 + render::kFigureBoxes) + std::size_t(render::FigurePart::Head)]
                      .model[3])
            .y;
    const float lyingHead =
        glm::vec3(
            frontend.LastScene().solids[std::size_t(1) + std::size_t(render::FigurePart::Head)].model[3])
            .y;
    // The head must end up under half a metre while a standing one is above 1.4, out of a 1.8
    // metre body.
    EXPECT_LT(lyingHead, 0.5f);
    EXPECT_GT(standingHead, 1.4f);
}

TEST_F(FrontendTest, TheHeldWeaponShowsAndItsShotFlashesAndMarksTheWall) {
    // Centred at z = 3 and one metre thick, so its near face is at z = 2.5, the depth expected of
    // the hit mark below.
    Box("Wall", {0, 1, 3}, {20, 6, 1}, {0.8f, 0.8f, 0.8f, 1})->GetComponent<render::ShapeColor>()->material =
        render::Material::Plain;
    CameraAt({0, 1, 0}, {0, 1, 3})->AddComponent<render::Camera>();
    // No player: the gun shoots from its own object, at the eye.
    engine::GameObject* rifle = world.CreateGameObject("Rifle");
    rifle->transform().SetPosition({0, 1, 0});
    auto* gun = rifle->AddComponent<kit::GunComponent>();
    // Every layer bit is set, so the wall is hit whatever layer it is on.
    gun->hitMask = ~0u;
    // Without spread the shot goes straight ahead and its mark lands on the middle pixel that is
    // compared before and after.
    gun->inaccuracy = 0.0f;
    Frame();
    // The receiver, low and right of the centre.
    render::View eye;
    // The weapon's boxes are placed relative to the eye and not in the world, so they are
    // projected through a view that sits at the origin. The scene's own view, at height 1, would
    // give the wrong pixel.
    eye.position = {0, 0, 0};
    ASSERT_FALSE(frontend.LastScene().weapon.empty());
    const auto grip = eye.WorldToScreen(glm::vec3(frontend.LastScene().weapon[0].model[3]), kWidth, kHeight);
    ASSERT_TRUE(grip.has_value());
    const math::Vector4 held = frontend.ReadPixels().AtScreen(int(grip->x), int(grip->y));
    // The sum of three channels, so this asks for an average brightness under 0.3; the wall behind
    // is 0.8 before lighting.
    EXPECT_LT(held.r + held.g + held.b, 0.9f) << "a dark gun where the grip is";

    // Read before the shot from the same camera, so the later difference comes from the mark
    // alone.
    const math::Vector4 wallBefore = frontend.ReadPixels().AtScreen(kWidth / 2, kHeight / 2);
    ASSERT_TRUE(gun->Fire());  // a trigger pull seen by the next draw
    // Draws without stepping the world, so the flash is checked before any game time can age it.
    frontend.Draw(world);
    render::Effects& effects = render::Effects::Of(world);
    ASSERT_EQ(effects.Flashes().size(), 1u);
    ASSERT_EQ(effects.Marks().size(), 1u);
    EXPECT_NEAR(effects.Marks()[0].position.z, 2.5f, 1e-3f) << "where the shot met the wall";
    // Once the dust has settled.
    world.SetFixedStep(0.05);
    // Ten steps of 0.05 seconds. Drawing sooner would sample the dust in front of the mark.
    world.RunSeconds(0.5);
    frontend.Draw(world);
    const math::Vector4 wallAfter = frontend.ReadPixels().AtScreen(kWidth / 2, kHeight / 2);
    EXPECT_LT(wallAfter.r, wallBefore.r - 0.3f) << "a dark hit mark in the middle of the wall";
}

TEST_F(FrontendTest, DebugLinesShowOnlyWhileDebugDrawingIsOn) {
    CameraAt({0, 1, 0}, {0, 1, 5});
    // Asks for one upright magenta line in every update, through the point the camera looks at, so
    // it crosses the centre of the picture.
    class Liner : public engine::Component {
    protected:
        void Update() override { world().debugDraw.DrawLine({0, -2, 5}, {0, 4, 5}, {1, 0, 1, 1}); }
    };
    world.CreateGameObject("Liner")->AddComponent<Liner>();
    // Looks at five pixels, columns 158 to 162 of the middle row, because a thin line may be
    // rasterised a little to either side of the centre.
    auto magentaInColumn = [&](const render::Pixels& px) {
        int n = 0;
        for (int x = kWidth / 2 - 2; x <= kWidth / 2 + 2; ++x)
            if (Near(px.AtScreen(x, kHeight / 2), {1, 0, 1, 1}, 0.1f)) ++n;
        return n;
    };
    // The component calls DrawLine here too; the switch alone keeps it off the screen.
    EXPECT_EQ(magentaInColumn(Frame()), 0);
    world.debugDraw.SetEnabled(true);
    EXPECT_GT(magentaInColumn(Frame()), 0);
    // One line, not two: what was asked for in the earlier frame has not piled up.
    EXPECT_EQ(frontend.LastStats().lines, 1);
}

TEST_F(FrontendTest, TellsTheDeviceTheScreenSizeAndStopsWhenItQuits) {
    device::Device& device = device::Install(world);
    // Pumping events also hands the window's size to the device, so the sizes are checked only
    // after it. The result tells the main loop whether to go on.
    EXPECT_TRUE(frontend.PumpEvents(world));
    EXPECT_EQ(device.ScreenWidth(), kWidth);
    EXPECT_EQ(device.ScreenHeight(), kHeight);
    device.Quit();
    EXPECT_FALSE(frontend.PumpEvents(world));
}

/// Hears the application's pause as the ad manager does.
class PauseListener : public engine::Component {
public:
    // Keeps the calls in order, so both a missing and a repeated notice show up.
    std::vector<bool> heard;
    void OnApplicationPause(bool paused) override { heard.push_back(paused); }
};

TEST_F(FrontendTest, GoingToTheBackgroundHoldsTheGameUntilEveryReasonHasGone) {
    SmallScene();
    auto* listener = world.CreateGameObject("Listener")->AddComponent<PauseListener>();
    Frame();
    // Window events carry the id of their window, so the made-up ones have to name the frontend's
    // own.
    const Uint32 id = SDL_GetWindowID(frontend.GetWindow().Handle());
    // Serves window events and the app lifecycle events alike; the latter are told apart by type
    // alone and leave windowEvent at 0.
    auto send = [&](Uint32 type, Uint8 windowEvent = 0) {
        SDL_Event e{};
        e.type = type;
        e.window.windowID = id;
        e.window.event = windowEvent;
        SDL_PushEvent(&e);
    };
    auto played = [&] {  // game seconds one frame plays
        const float before = world.time.Now();
        Frame();
        return world.time.Now() - before;
    };
    EXPECT_GT(played(), 0.0f);

    send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(played(), 0.0f) << "focus lost: the mission holds";
    EXPECT_TRUE(world.IsApplicationPaused());
    // Adds a second reason to hold before the first is taken away, so regaining the focus alone
    // must not resume the game.
    send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
    send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(played(), 0.0f) << "still minimised";
    send(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED);
    EXPECT_GT(played(), 0.0f) << "back: everything resumes";
    EXPECT_FALSE(world.IsApplicationPaused());

    // A phone's lifecycle events.
    send(SDL_APP_WILLENTERBACKGROUND);
    // Both halves of the change are sent, and together they must count as one pause.
    send(SDL_APP_DIDENTERBACKGROUND);
    EXPECT_EQ(played(), 0.0f);
    send(SDL_APP_WILLENTERFOREGROUND);
    send(SDL_APP_DIDENTERFOREGROUND);
    EXPECT_GT(played(), 0.0f);
    // One pair for the focus and minimise episode and one for the phone lifecycle. Minimising
    // while already paused adds no entry.
    EXPECT_EQ(listener->heard, (std::vector<bool>{true, false, true, false})) << "told once each way";
}

TEST_F(FrontendTest, F11AndTheDeviceWishTakeTheWindowToFullscreenAndBack) {
    device::Device& device = device::Install(world);
    Frame();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_F11;
    // The key only sets the device's wish; the same frame then applies that wish to the window.
    SDL_PushEvent(&e);
    Frame();
    EXPECT_TRUE(device.IsFullscreen()) << "F11 turns the wish on";
    const Uint32 flags = SDL_GetWindowFlags(frontend.GetWindow().Handle());
    EXPECT_TRUE(flags & SDL_WINDOW_FULLSCREEN_DESKTOP) << "the window is asked to fill the screen";
    device.SetFullscreen(false);
    Frame();
    // This bit is also part of SDL_WINDOW_FULLSCREEN_DESKTOP, so finding it clear rules out both
    // kinds of fullscreen.
    EXPECT_FALSE(SDL_GetWindowFlags(frontend.GetWindow().Handle()) & SDL_WINDOW_FULLSCREEN);
}

TEST_F(FrontendTest, ScreenshotsAreWrittenAsPng) {
    const testsupport::TempDir tmp("render");
    const std::string path = tmp.File("shot.png");
    // Taken before any Frame(), so there is no picture to save and the call must report that.
    const engine::Result<void> early = frontend.SaveScreenshot(path);
    EXPECT_FALSE(early) << "nothing drawn yet";
    EXPECT_NE(early.Error().find("no frame"), std::string::npos) << early.Error();

    SmallScene();
    const render::Pixels px = Frame();
    const engine::Result<void> saved = frontend.SaveScreenshot(path);
    ASSERT_TRUE(saved) << saved.Error();
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    ASSERT_NE(rw, nullptr);
    SDL_Surface* loaded = IMG_LoadPNG_RW(rw);
    // IMG_LoadPNG_RW reads from the stream but does not close it, so the caller does, whether or
    // not loading worked.
    SDL_RWclose(rw);
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // RGBA32 means the bytes lie in memory as r, g, b, a on any machine, which the indexing below
    // relies on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    EXPECT_EQ(rgba->w, kWidth);
    EXPECT_EQ(rgba->h, kHeight);
    // The file's top row is the picture's top row: the button (upper right) is there.
    const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + 30 * rgba->pitch + 275 * 4;
    // PNG is lossless, so the tolerance is zero. Both sides count rows from the top; a file saved
    // upside down would show another part of the scene here.
    EXPECT_TRUE(Near({p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1}, px.At(275, 30), 0.0f));
    EXPECT_TRUE(Near(px.At(275, 30), kButton, 0.01f));
    SDL_FreeSurface(rgba);
    std::filesystem::remove(path);

    // The error has to name the path, so a user can see which folder was the trouble.
    const engine::Result<void> refused = frontend.SaveScreenshot("/nonexistent-folder/shot.png");
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.Error().find("/nonexistent-folder/shot.png"), std::string::npos) << refused.Error();
}

TEST_F(FrontendTest, FollowsTheWindowSize) {
    SmallScene();
    Frame();
    SDL_SetWindowSize(frontend.GetWindow().Handle(), 400, 240);
    const render::Pixels px = Frame();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(frontend.GetWindow().Handle(), &w, &h);
    // The size is read back because a driver may ignore the request; only then is the rest
    // skipped.
    if (w != 400) GTEST_SKIP() << "this video driver does not resize its windows";
    EXPECT_EQ(px.width, 400);
    EXPECT_EQ(px.height, 240);
    // The picture and the canvas layout must both follow, or clicks would miss the widgets that
    // are drawn.
    EXPECT_EQ(ui::EventSystem::Of(world).ScreenWidth(), 400);
    EXPECT_EQ(ui::EventSystem::Of(world).ScreenHeight(), 240);
}

// The same scene through an OpenGL ES 3.0 context: the shaders stay inside what a phone accepts.
class FrontendEsTest : public FrontendTest {
protected:
    // The base fixture asks for this when it opens the window, so overriding it is enough to
    // change the context for a whole test.
    render::GlApi Api() const override { return render::GlApi::Es30; }
};

TEST_F(FrontendEsTest, DrawsTheSameSceneUnderEs3) {
    SmallScene();
    const render::Pixels px = Frame();
    const math::Vector4 middle = px.AtScreen(kWidth / 2, kHeight / 2);
    EXPECT_GT(middle.r, 0.35f);
    EXPECT_LT(middle.g, 0.1f);
    EXPECT_TRUE(Near(px.AtScreen(275, 150), kButton, 0.01f));
    // Confirms that the window really runs on ES, so the pixel checks above were not passed by a
    // desktop context.
    EXPECT_EQ(frontend.GetWindow().Api(), render::GlApi::Es30);
}

TEST(Window, RefusesBadSizesAndSaysWhenThereIsNoDisplay) {
    render::Window window;
    // A zero width must be turned down by the size check.
    const engine::Result<void> tooSmall = window.Open(0, 720, "x", render::GlApi::Core33);
    EXPECT_FALSE(tooSmall);
    EXPECT_NE(tooSmall.Error().find("out of range"), std::string::npos) << tooSmall.Error();
    {
        // A null value removes the variable. The three guards last until the end of the block, so
        // later tests find the environment as it was.
        rendertest::ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
        rendertest::ScopedEnv display("DISPLAY", nullptr);
        rendertest::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        const engine::Result<void> noDisplay = window.Open(1280, 720, "x", render::GlApi::Core33);
        EXPECT_FALSE(noDisplay);
        EXPECT_NE(noDisplay.Error().find("no display"), std::string::npos) << noDisplay.Error();
        // The message also has to name the setting that lets the program run without a display.
        EXPECT_NE(noDisplay.Error().find("SDL_VIDEODRIVER=offscreen"), std::string::npos)
            << noDisplay.Error();
        // A failed Open leaves the window closed.
        EXPECT_FALSE(window.IsOpen());
    }
}

}  // namespace
