#pragma once
// Shared pieces of the renderer tests: a world with the renderer's types, scene helpers (boxes with
// a colour, a canvas with a button), colour comparison, and PNG bytes made on the spot.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/Frontend.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/ShapeColor.h"
#include "platform/ui/Ui.h"

namespace rendertest {

inline ::testing::AssertionResult Near(const math::Vector4& got, const math::Vector4& want, float tolerance) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(got[i] - want[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "colour (" << got.r << ", " << got.g << ", " << got.b << ") is not within " << tolerance
                   << " of (" << want.r << ", " << want.g << ", " << want.b << ")";
    return ::testing::AssertionSuccess();
}

/// A world with the widget, collider and renderer types, its log captured and quiet.
class WorldFixture : public ::testing::Test {
protected:
    engine::World world;

    void SetUp() override {
        world.log.SetCapture(true);
        world.log.SetEcho(false);
        ui::Install(world);
        render::RegisterTypes(world);
    }

    /// A box collider of `size` metres centred at `center`, drawn in `color`, on layer 0.
    engine::GameObject* Box(const std::string& name, const math::Vector3& center, const math::Vector3& size,
                            const math::Vector4& color) {
        engine::GameObject* go = world.CreateGameObject(name);
        go->transform().SetPosition(center);
        go->AddComponent<physics::BoxCollider>()->size = size;
        go->AddComponent<render::ShapeColor>()->color = color;
        return go;
    }

    /// "Main Camera" at `position` looking at `target`.
    engine::GameObject* CameraAt(const math::Vector3& position, const math::Vector3& target) {
        engine::GameObject* go = world.CreateGameObject("Main Camera");
        go->transform().SetPosition(position);
        go->transform().LookAt(target);
        return go;
    }

    /// A root canvas with reference resolution 1280 x 720 (scale 1 at 1280 x 720 and 1/4 at 320 x 180).
    engine::GameObject* Canvas() {
        engine::GameObject* go = world.CreateGameObject("Canvas");
        go->AddComponent<ui::Canvas>()->referenceResolution = {1280.0f, 720.0f};
        return go;
    }

    /// A widget object under `parent` anchored at the parent's lower-left corner, its own lower-left
    /// corner at `pos`, `size` canvas units.
    engine::GameObject* Widget(engine::GameObject* parent, const std::string& name, const math::Vector2& pos,
                               const math::Vector2& size) {
        engine::GameObject* go = world.CreateGameObject(name, parent);
        auto* rt = go->AddComponent<ui::RectTransform>();
        rt->anchorMin = rt->anchorMax = {0.0f, 0.0f};
        rt->pivot = {0.0f, 0.0f};
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return go;
    }
};

/// PNG bytes of a `w` x `h` picture whose left half is `left` and right half `right` (RGBA bytes).
inline std::vector<std::uint8_t> TwoColourPng(int w, int h, SDL_Color left, SDL_Color right) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const SDL_Color c = x < w / 2 ? left : right;
            auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    std::vector<std::uint8_t> buffer(std::size_t(w) * std::size_t(h) * 8 + 4096);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), int(buffer.size()));
    const int rc = IMG_SavePNG_RW(s, rw, 0);
    const Sint64 size = SDL_RWtell(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    if (rc != 0 || size <= 0) return {};
    buffer.resize(std::size_t(size));
    return buffer;
}

/// Sets an environment variable for the life of the object, restoring the old value after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        const char* old = std::getenv(name);
        hadOld = old != nullptr;
        if (old) oldValue = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (hadOld)
            setenv(name.c_str(), oldValue.c_str(), 1);
        else
            unsetenv(name.c_str());
    }

private:
    std::string name, oldValue;
    bool hadOld = false;
};

/// A world fixture with an open offscreen window of 320 x 180; skipped where no GL context can be made.
class FrontendFixture : public WorldFixture {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 180;
    render::Frontend frontend;

    void SetUp() override {
        WorldFixture::SetUp();
        // Before SDL starts its video: no X server needed.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (const engine::Result<void> opened = frontend.Open(kWidth, kHeight, "render test", Api()); !opened)
            GTEST_SKIP() << "no OpenGL context here: " << opened.Error();
        frontend.SetKeepFrames(true);
    }
    void TearDown() override { frontend.Close(); }
    virtual render::GlApi Api() const { return render::GlApi::Core33; }

    /// One frame: events, step, draw; the picture drawn.
    render::Pixels Frame() {
        frontend.PumpEvents(world);
        world.Step();
        frontend.Draw(world);
        return frontend.ReadPixels();
    }
};

}  // namespace rendertest
