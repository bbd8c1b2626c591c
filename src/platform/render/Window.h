#pragma once
#include <string>

#include "platform/engine/Result.h"
#include "platform/render/GlApi.h"

struct SDL_Window;

namespace render {

/// The SDL window and its OpenGL context (through libepoxy, which needs no loader call).
///
/// Runs on a desktop with an X or Wayland display, under Xvfb, and with SDL_VIDEODRIVER=offscreen
/// (EGL, no X server at all: tests and screenshots). Without a display and without such a request,
/// Open fails with a message saying so rather than opening a window nobody can see. Main thread only.
class Window {
public:
    static constexpr int kMaxSide = 16384;

    Window() = default;
    ~Window() { Close(); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Opens a resizable window of `width` x `height` (a portrait size is turned to landscape; on a
    /// real display a size bigger than the display's usable area is scaled down, keeping its
    /// shape, so a 1024 x 768 screen shows the whole window) with a context of `api`, and makes the
    /// context current. Fails, naming the cause, when
    /// the size is out of 1..kMaxSide, there is no display, or SDL or the driver refuses.
    engine::Result<void> Open(int width, int height, const std::string& title, GlApi api);
    void Close();
    bool IsOpen() const { return window != nullptr; }

    /// Drawable size in pixels, and the size in window coordinates (they differ on high-density
    /// screens).
    void PixelSize(int& width, int& height) const;
    void WindowSize(int& width, int& height) const;
    void Swap();
    GlApi Api() const { return api; }
    /// The SDL video driver in use ("x11", "wayland", "offscreen", ...) and the GL renderer string.
    const std::string& DriverName() const { return driver; }
    const std::string& RendererName() const { return renderer; }
    SDL_Window* Handle() const { return window; }

private:
    void FitToDisplay(int& width, int& height) const;
    SDL_Window* window = nullptr;
    void* context = nullptr;
    bool videoStarted = false;
    bool controllersStarted = false;
    GlApi api = GlApi::Core33;
    std::string driver, renderer;
};

}  // namespace render
