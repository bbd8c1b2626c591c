#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/engine/Result.h"

struct _TTF_Font;

namespace render {

/// Text lines rendered with SDL_ttf into GPU textures, white with the glyphs' coverage in alpha (the
/// canvas tints them), one texture per line and pixel size, kept while drawn and freed
/// `kKeepFrames` frames after the last use. Needs a current context for Get, EndFrame and Release.
class TextCache {
public:
    static constexpr std::uint64_t kKeepFrames = 90;
    /// Pixel sizes are clamped into this range.
    static constexpr int kMinPixelSize = 4;
    static constexpr int kMaxPixelSize = 256;
    /// A line longer than this many bytes is cut (at a character boundary) before rendering.
    static constexpr std::size_t kMaxLineBytes = 1024;
    /// Lines kept at most; past it the least recently drawn go first.
    static constexpr std::size_t kMaxLines = 2048;

    struct Line {
        unsigned id = 0;
        int width = 0;
        int height = 0;
    };

    TextCache() = default;
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// Starts SDL_ttf and remembers the font file; fails, saying why, when SDL_ttf cannot start or
    /// the file cannot be opened as a font.
    engine::Result<void> Open(const std::string& fontPath);
    bool IsOpen() const { return opened; }

    /// The texture of one line of text (no line breaks) at `pixelSize` (nullptr for an empty line),
    /// or why it cannot be rendered.
    engine::Result<const Line*> Get(const std::string& text, int pixelSize);
    /// Distance from one line's top to the next line's top, pixels.
    int LineSkip(int pixelSize);
    /// Width in pixels of one line at `pixelSize`, without rendering it (0 when it cannot be measured).
    int Width(const std::string& text, int pixelSize);
    void EndFrame();
    /// Frees the textures and fonts and stops SDL_ttf.
    void Release();
    std::size_t Size() const { return lines.size(); }

    static int ClampSize(int pixelSize);

private:
    _TTF_Font* Font(int pixelSize);
    struct Entry {
        Line line;
        std::uint64_t lastFrame = 0;
    };
    bool opened = false;
    std::string fontPath;
    std::map<int, _TTF_Font*> fonts;
    std::unordered_map<std::string, Entry> lines;  // key: size, '\x1f', text
    std::uint64_t frame = 0;
};

}  // namespace render
