#include "platform/render/Window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace render {

namespace {

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// True when the caller asked for a window nobody sees (tests, screenshots).
bool HeadlessDriverRequested() {
    const char* v = std::getenv("SDL_VIDEODRIVER");
    return v && (std::strcmp(v, "offscreen") == 0 || std::strcmp(v, "dummy") == 0);
}

}  // namespace

void Window::FitToDisplay(int& width, int& height) const {
    // The invisible drivers have no real screen to fit: their windows keep the size asked for.
    if (driver == "offscreen" || driver == "dummy") return;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    if (width <= usable.w && height <= usable.h) return;
    const double scale = std::min(double(usable.w) / width, double(usable.h) / height);
    width = std::max(1, int(width * scale));
    height = std::max(1, int(height * scale));
}

engine::Result<void> Window::Open(int width, int height, const std::string& title, GlApi wanted) {
    using Result = engine::Result<void>;
    Close();
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        return Result::Fail("render: the window size " + std::to_string(width) + " x " +
                            std::to_string(height) + " is out of range (1 to " + std::to_string(kMaxSide) +
                            " pixels a side)");
    }
    if (height > width) std::swap(width, height);  // the game is played in landscape

#if !defined(__ANDROID__)
    if (!EnvSet("SDL_VIDEODRIVER") && !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) {
        return Result::Fail(
            "render: no display (DISPLAY and WAYLAND_DISPLAY are not set): run under xvfb-run, or set "
            "SDL_VIDEODRIVER=offscreen for a window that is drawn but not shown");
    }
#endif
    // Fingers come as finger events only, and the mouse never pretends to be a finger.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return Result::Fail(std::string("render: no display to open a window on (") + SDL_GetError() +
                            "): run under xvfb-run, or set SDL_VIDEODRIVER=offscreen");
    }
    videoStarted = true;
    const char* drv = SDL_GetCurrentVideoDriver();
    driver = drv ? drv : "";
    if ((driver == "offscreen" || driver == "dummy") && !HeadlessDriverRequested()) {
        // SDL falls back to an invisible driver by itself when it finds no display.
        // Worded before Close(), which may change what the library reports.
        const std::string problem =
            "render: no display (SDL found only its \"" + driver +
            "\" driver): run under xvfb-run, or set SDL_VIDEODRIVER=offscreen to draw without showing";
        Close();
        return Result::Fail(problem);
    }
    controllersStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    FitToDisplay(width, height);

    SDL_GL_ResetAttributes();
    if (wanted == GlApi::Es30) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        // Worded before Close(), which may change what the library reports.
        const std::string problem = std::string("render: the window cannot be created: ") + SDL_GetError();
        Close();
        return Result::Fail(problem);
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
        // Worded before Close(), which may change what the library reports.
        const std::string problem = std::string("render: no OpenGL ") +
                                    (wanted == GlApi::Es30 ? "ES 3.0" : "3.3 core") +
                                    " context: " + SDL_GetError();
        Close();
        return Result::Fail(problem);
    }
    SDL_GL_MakeCurrent(window, context);
    api = wanted;
    const int version = epoxy_gl_version();
    if (version < (wanted == GlApi::Es30 ? 30 : 33)) {
        // Worded before Close(), which may change what the library reports.
        const std::string problem = "render: the OpenGL context is version " + std::to_string(version / 10) +
                                    "." + std::to_string(version % 10) + ", too old";
        Close();
        return Result::Fail(problem);
    }
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    renderer = r ? r : "";
    SDL_GL_SetSwapInterval(1);  // vsync where the driver has it; harmless where not
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    return {};
}

void Window::Close() {
    if (context) SDL_GL_DeleteContext(context);
    context = nullptr;
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    if (controllersStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    controllersStarted = false;
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted = false;
}

void Window::PixelSize(int& w, int& h) const {
    w = h = 0;
    if (window) SDL_GL_GetDrawableSize(window, &w, &h);
}

void Window::WindowSize(int& w, int& h) const {
    w = h = 0;
    if (window) SDL_GetWindowSize(window, &w, &h);
}

void Window::Swap() {
    if (window) SDL_GL_SwapWindow(window);
}

}  // namespace render
