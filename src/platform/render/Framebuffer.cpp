/*
 * Keeps an off-screen framebuffer with a colour and a depth-stencil renderbuffer, copies its
 * picture to the window and reads it back to memory. Resize has to succeed before the other calls
 * have a picture to work on. Bind then directs drawing into it, and BlitToWindow or Read takes the
 * result out. Release returns the object to the empty state it started in.
 */
#include "platform/render/Framebuffer.h"

#include <epoxy/gl.h>

#include <cstring>

namespace render {

bool Framebuffer::Resize(int w, int h) {
    // An unchanged size costs nothing, so this can be called before each frame. Otherwise the old
    // buffers go first, and a zero or negative size leaves none.
    if (w == width && h == height && fbo) return true;
    Release();
    if (w <= 0 || h <= 0) return false;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        Release();
        return false;
    }
    // Stored only once the framebuffer is complete, so after a refusal both stay 0 and the same
    // size is tried afresh next time.
    width = w;
    height = h;
    return true;
}

void Framebuffer::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

void Framebuffer::BlitToWindow() const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Source and target rectangles are equal, so pixels map one to one.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

Pixels Framebuffer::Read() const {
    Pixels out;
    if (!fbo) return out;
    out.width = width;
    out.height = height;
    std::vector<std::uint8_t> raw(std::size_t(width) * std::size_t(height) * 4u);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // OpenGL's rows run bottom to top.
    out.rgba.resize(raw.size());
    const std::size_t row = std::size_t(width) * 4u;
    // With height 3, output row 0 comes from raw row 2, row 1 from 1 and row 2 from 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(&out.rgba[std::size_t(y) * row], &raw[std::size_t(height - 1 - y) * row], row);
    return out;
}

void Framebuffer::Release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteRenderbuffers(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    // Zeroed names make a second call do nothing.
    fbo = color = depth = 0;
    width = height = 0;
}

}  // namespace render
