/*
 * Renders a line of text on the first request and hands out the same texture afterwards. Open must
 * succeed first; Get then finds or builds the entry for a size and text and stamps it with the
 * current frame number. EndFrame advances that number and frees entries left unused for too long,
 * while Get itself evicts the stalest one when the cache is full. Fonts are opened per size on
 * demand and stay open until Release or destruction.
 */
#include "platform/render/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace render {

TextCache::~TextCache() {
    // Fonts need no context; textures do, so they are freed by Release while the context lives.
    for (auto& [size, font] : fonts) TTF_CloseFont(font);
    fonts.clear();
    // Comes after the fonts are closed, since SDL_ttf must still be running for TTF_CloseFont.
    if (opened) TTF_Quit();
}

int TextCache::ClampSize(int pixelSize) {
    return std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
}

engine::Result<void> TextCache::Open(const std::string& path) {
    using Result = engine::Result<void>;
    if (!opened) {
        if (TTF_Init() != 0) {
            return Result::Fail(std::string("render: SDL_ttf does not start: ") + TTF_GetError());
        }
        // Set before the font is tried, so TTF_Init is still paired with a TTF_Quit when the font
        // file turns out to be unusable.
        opened = true;
    }
    fontPath = path;
    // Opens one size as a trial, so a bad path fails here and not at the first drawn line.
    if (!Font(16)) {
        return Result::Fail("render: the font " + path + " cannot be opened: " + TTF_GetError());
    }
    return {};
}

_TTF_Font* TextCache::Font(int pixelSize) {
    pixelSize = ClampSize(pixelSize);
    if (auto it = fonts.find(pixelSize); it != fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(fontPath.c_str(), pixelSize);
    // A failed open is not stored, so the next call for that size tries again.
    if (font) fonts[pixelSize] = font;
    return font;
}

int TextCache::LineSkip(int pixelSize) {
    TTF_Font* font = opened ? Font(pixelSize) : nullptr;
    // Without a font the clamped size stands in as the line height, so layout still gets a
    // positive step.
    return font ? TTF_FontLineSkip(font) : ClampSize(pixelSize);
}

int TextCache::Width(const std::string& text, int pixelSize) {
    TTF_Font* font = opened && !text.empty() ? Font(pixelSize) : nullptr;
    int w = 0, h = 0;
    if (!font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

engine::Result<const TextCache::Line*> TextCache::Get(const std::string& original, int pixelSize) {
    using Result = engine::Result<const Line*>;
    // An empty line, or a cache that is not open, is a success holding nullptr, so callers must
    // check the pointer as well as the result.
    if (!opened || original.empty()) return static_cast<const Line*>(nullptr);
    pixelSize = ClampSize(pixelSize);
    std::string text = original;
    if (text.size() > kMaxLineBytes) {
        std::size_t cut = kMaxLineBytes;
        // Bytes of the form 10xxxxxx continue a UTF-8 character. If a three-byte one starts at
        // byte 1023, text[1024] is a continuation, cut steps back to 1023 and the whole character
        // is dropped.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;  // not inside a character
        text.resize(cut);
    }
    // Built from the clamped size and the cut text, so requests that would render alike share one
    // texture.
    const std::string key = std::to_string(pixelSize) + '\x1f' + text;
    if (auto it = lines.find(key); it != lines.end()) {
        it->second.lastFrame = frame;
        return &it->second.line;
    }
    TTF_Font* font = Font(pixelSize);
    if (!font) {
        return Result::Fail("render: the font cannot be opened at " + std::to_string(pixelSize) +
                            " px: " + TTF_GetError());
    }
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) {
        return Result::Fail(std::string("render: text cannot be rendered: ") + TTF_GetError());
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) {
        return Result::Fail(std::string("render: text cannot be converted: ") + SDL_GetError());
    }
    // Surface rows may be padded to pitch bytes, while the upload below expects rows of exactly
    // width * 4, so they are copied one by one.
    std::vector<std::uint8_t> packed(std::size_t(rgba->w) * std::size_t(rgba->h) * 4u);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(
            &packed[std::size_t(y) * std::size_t(rgba->w) * 4u],
            static_cast<const std::uint8_t*>(rgba->pixels) + std::size_t(y) * std::size_t(rgba->pitch),
            std::size_t(rgba->w) * 4u);
    SDL_UnlockSurface(rgba);

    // Makes room before inserting. This can free a line handed out earlier, so a pointer from Get
    // should not be relied on across later Get calls.
    if (lines.size() >= kMaxLines) {
        auto oldest = std::min_element(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
            return a.second.lastFrame < b.second.lastFrame;
        });
        glDeleteTextures(1, &oldest->second.line.id);
        lines.erase(oldest);
    }
    Entry e;
    e.lastFrame = frame;
    e.line.width = rgba->w;
    e.line.height = rgba->h;
    SDL_FreeSurface(rgba);
    glGenTextures(1, &e.line.id);
    glBindTexture(GL_TEXTURE_2D, e.line.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, e.line.width, e.line.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 packed.data());
    // Only level 0 is uploaded; the default minifying filter expects mipmaps and would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Map nodes do not move on a rehash, so the pointer holds until its entry is erased.
    return &lines.emplace(key, e).first->second.line;
}

void TextCache::EndFrame() {
    ++frame;
    std::erase_if(lines, [&](auto& entry) {
        // With kKeepFrames at 90, a line last used in frame 10 survives while the counter is at
        // most 100 and goes when it reaches 101.
        if (frame - entry.second.lastFrame <= kKeepFrames) return false;
        glDeleteTextures(1, &entry.second.line.id);
        return true;
    });
}

void TextCache::Release() {
    for (auto& [key, e] : lines) glDeleteTextures(1, &e.line.id);
    lines.clear();
    for (auto& [size, font] : fonts) TTF_CloseFont(font);
    fonts.clear();
    if (opened) TTF_Quit();
    // Keeps the destructor from stopping SDL_ttf a second time, and makes Get return nullptr until
    // Open is called again.
    opened = false;
}

}  // namespace render
