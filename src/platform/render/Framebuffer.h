#pragma once
#include "platform/render/Pixels.h"

namespace render {

/// The picture every frame is drawn into: a colour and a depth buffer of the window's drawable size,
/// copied to the window after drawing. Reading back from it does not depend on the window's back
/// buffer, which is undefined after a swap. Needs a current context.
class Framebuffer {
public:
    /// (Re)makes the buffers at `width` x `height` pixels; false when the driver refuses them.
    bool Resize(int width, int height);
    void Bind() const;
    /// Copies the picture to the window's framebuffer (the default one).
    void BlitToWindow() const;
    /// The picture as drawn so far, top row first.
    Pixels Read() const;
    void Release();
    int Width() const { return width; }
    int Height() const { return height; }

private:
    unsigned fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
};

}  // namespace render
