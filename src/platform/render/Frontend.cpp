/*
 * Ties the window, the input mapper, the scene and canvas renderers and one world together into
 * the frame loop. Open must succeed first; after that PumpEvents passes the window's events and
 * the elapsed time to the world, and Draw builds a scene from the world, renders it, lays the
 * canvas over it and swaps. Both bring the screen size up to date before anything else, so layout
 * and pointer positions agree with the window. Pausing, fullscreen and the screen saver are each
 * acted on only when their state changes. A kept copy of the picture, taken before the swap,
 * serves the screenshots.
 */
#include "platform/render/Frontend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/device/Device.h"
#include "platform/engine/World.h"
#include "platform/render/ViewWeapon.h"
#include "platform/ui/EventSystem.h"

namespace render {

namespace {

// The window's picture as drawn so far (before the swap), top row first.
Pixels ReadWindow(int width, int height) {
    Pixels out;
    // A window without area gives an empty picture, which SaveScreenshot reports as no frame.
    if (width <= 0 || height <= 0) return out;
    out.width = width;
    out.height = height;
    std::vector<std::uint8_t> raw(std::size_t(width) * std::size_t(height) * 4u);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // OpenGL's rows run bottom to top.
    out.rgba.resize(raw.size());
    const std::size_t row = std::size_t(width) * 4u;
    for (int y = 0; y < height; ++y)
        std::memcpy(&out.rgba[std::size_t(y) * row], &raw[std::size_t(height - 1 - y) * row], row);
    return out;
}

}  // namespace

Frontend::Frontend() = default;

Frontend::~Frontend() {
    Close();
}

engine::Result<void> Frontend::Open(int width, int height, const std::string& title, GlApi api) {
    // Reopening starts from a closed state, so nothing of an earlier window carries over into this
    // one.
    Close();
    if (engine::Result<void> opened = window.Open(width, height, title, api); !opened) return opened;
    engine::Result<void> ready = scene.Init(api);
    if (ready) ready = canvas.Init(api, CanvasRenderer::k_DefaultFont);
    // Reached with the first failure of the two: the canvas is not initialised when the scene has
    // failed, and its own error lands in the same variable.
    if (!ready) {
        Close();
        return ready;
    }
    rendererReady = true;
    window.PixelSize(pixelWidth, pixelHeight);
    int ww = 0, wh = 0;
    window.WindowSize(ww, wh);
    input.SetWindowSize(ww, wh, pixelWidth, pixelHeight);
    // Starts the clock here, so the first poll measures from the opening and not from SDL's start.
    lastPumpTicks = SDL_GetTicks64();
    return {};
}

void Frontend::Close() {
    if (window.IsOpen()) {
        // GL objects go while their context is still current.
        if (rendererReady) {
            scene.Release();
            canvas.Release();
        }
    }
    kept = {};
    rendererReady = false;
    window.Close();
    // Forgetting the world makes the next SyncSize announce the screen size again, even if world
    // and size are the same as before.
    sizedWorld = nullptr;
    pixelWidth = pixelHeight = 0;
    framesDrawn = 0;
    lastScene = {};
    away = 0;
    fullscreen = false;
}

void Frontend::SyncSize(engine::World& world) {
    int w = 0, h = 0;
    window.PixelSize(w, h);
    if (w <= 0 || h <= 0) return;  // minimised on some systems
    if (w != pixelWidth || h != pixelHeight) {
        pixelWidth = w;
        pixelHeight = h;
    }
    int ww = 0, wh = 0;
    window.WindowSize(ww, wh);
    // Both sizes are passed because they can differ on a high-density display: a window of 800 x
    // 600 units may have 1600 x 1200 pixels.
    input.SetWindowSize(ww, wh, w, h);
    // The world is compared as well as the size, so a newly loaded world is told the size even
    // though the window did not change.
    if (sizedWorld == &world && sizedWidth == w && sizedHeight == h) return;
    ui::EventSystem::Of(world).SetScreenSize(w, h);
    if (auto* device = world.GetService<device::Device>()) device->SetScreenSize(w, h);
    sizedWorld = &world;
    sizedWidth = w;
    sizedHeight = h;
}

bool Frontend::PumpEvents(engine::World& world) {
    if (!IsOpen()) return false;
    SyncSize(world);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // With input off the queue is still drained; only closing and resizing are acted on, and
        // `continue` keeps the rest, F11 included, from the world.
        if (!inputToGame) {
            if (e.type == SDL_QUIT) closeSeen = true;
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SyncSize(world);
            continue;
        }
        if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    SyncSize(world);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    SetAway(world, kMinimised, true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    SetAway(world, kMinimised, false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    SetAway(world, kUnfocused, true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    SetAway(world, kUnfocused, false);
                    break;
                default:
                    break;
            }
        }
        if (e.type == SDL_APP_WILLENTERBACKGROUND || e.type == SDL_APP_DIDENTERBACKGROUND)
            SetAway(world, kBackground, true);
        if (e.type == SDL_APP_DIDENTERFOREGROUND) SetAway(world, kBackground, false);
        // Key repeats are ignored, else holding F11 would flip the wish again and again. Only the
        // device's wish changes here; ApplyFullscreen carries it out after the loop.
        if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_F11)
            if (auto* device = world.GetService<device::Device>())
                device->SetFullscreen(!device->IsFullscreen());
        input.Handle(e, world);
    }
    const std::uint64_t now = SDL_GetTicks64();
    // Ticks are milliseconds: 16 of them reach the mapper as 0.016 s.
    if (inputToGame) input.Poll(world, float(now - lastPumpTicks) / 1000.0f);
    // Updated with input off too, so the first poll after switching it back on does not receive
    // the whole gap as one step.
    lastPumpTicks = now;

    if (auto* device = world.GetService<device::Device>()) {
        // SDL is called only when the setting differs from the one last applied.
        if (device->SleepTimeout() != sleepSetting) {
            sleepSetting = device->SleepTimeout();
            if (sleepSetting == device::Device::kNeverSleep)
                SDL_DisableScreenSaver();
            else
                SDL_EnableScreenSaver();
        }
        if (device->IsQuitRequested()) return false;
    }
    ApplyFullscreen(world);
    return !input.IsQuitRequested() && !closeSeen;
}

void Frontend::SetAway(engine::World& world, unsigned reason, bool on) {
    const unsigned before = away;
    // Reasons are separate bits. Minimising (1) and losing the focus (2) give 3; restoring leaves
    // 2, still paused, and regaining the focus gives 0, which resumes. The world is told only on
    // the steps from 0 and back to 0, so a second reason does not pause it twice.
    away = on ? away | reason : away & ~reason;
    if ((before == 0) != (away == 0)) world.SetApplicationPaused(away != 0);
}

void Frontend::ApplyFullscreen(engine::World& world) {
    const auto* device = world.GetService<device::Device>();
    // A world without a device counts as not wanting fullscreen, so switching to one brings the
    // window back.
    const bool want = device && device->IsFullscreen();
    if (want == fullscreen || !window.Handle()) return;
    // The desktop's own resolution: no mode change, the canvas lays out for whatever size it gets.
    if (SDL_SetWindowFullscreen(window.Handle(), want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        world.log.Error(std::string("render: the window cannot ") +
                        (want ? "fill the screen" : "leave fullscreen") + ": " + SDL_GetError());
    }
    fullscreen = want;  // asked once; a refusal is not retried every frame
    SyncSize(world);
}

void Frontend::Draw(engine::World& world) {
    if (!IsOpen() || !rendererReady) return;
    SyncSize(world);
    // The shot's kick tilts only the picture: the aim the game simulates stays where it was.
    const View view = KickedView(world, FindMainView(world));
    // Observes before the scene is built, with the same kicked view the picture uses.
    if (watchShots) watcher.Observe(world, view);
    lastScene = builder.Build(world, view);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    scene.Render(lastScene, pixelWidth, pixelHeight);
    const auto canvasStart = std::chrono::steady_clock::now();
    // Drawn after the scene so that it lies on top, with the view's field of view handed on.
    canvas.Render(world, pixelWidth, pixelHeight, view.fieldOfView);
    if (scene.PassTiming()) {
        // Waits for the GPU; without it the clock would measure only the issuing of commands.
        glFinish();
        canvasMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - canvasStart).count();
    }
    // Has to come before Swap, since the back buffer's contents are undefined afterwards.
    if (keepFrames) kept = ReadWindow(pixelWidth, pixelHeight);
    window.Swap();
    ++framesDrawn;
}

Pixels Frontend::ReadPixels() const {
    if (!IsOpen()) return {};
    return kept;
}

engine::Result<void> Frontend::SaveScreenshot(const std::string& path) {
    Pixels px = ReadPixels();
    if (px.IsEmpty())
        return engine::Result<void>::Fail("render: no frame drawn (and kept) yet to save as " + path);
    // Alpha is each fourth byte: 3, 7, 11 and so on. `px` is a copy, so the kept frame keeps its
    // own alpha.
    for (std::size_t i = 3; i < px.rgba.size(); i += 4) px.rgba[i] = 255;  // a screenshot is opaque
    // The surface borrows the memory of `px` without copying, so `px` must outlive it; freeing the
    // surface leaves the pixels alone.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(px.rgba.data(), px.width, px.height, 32,
                                                              px.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return engine::Result<void>::Fail(std::string("render: cannot make the screenshot picture: ") +
                                          SDL_GetError());
    const int rc = IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    if (rc != 0)
        return engine::Result<void>::Fail("render: cannot write the screenshot " + path + ": " +
                                          IMG_GetError());
    return {};
}

void Frontend::FeedLook(engine::World& world) {
    for (kit::LookSource source : {kit::LookSource::Mouse, kit::LookSource::Touch, kit::LookSource::Pad}) {
        // Taken before any reader is looked at, so movement gathered while none is active is not
        // saved up for later.
        const LookDelta look = TakeLookDelta(source);
        if (look.IsZero()) continue;
        for (kit::InputLocks* locks : lookInputs.Find(world))
            if (locks->IsActiveAndEnabled()) locks->FeedLook(look.x, look.y, source);
    }
}

}  // namespace render
