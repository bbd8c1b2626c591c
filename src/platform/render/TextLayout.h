#pragma once
#include <functional>
#include <string>
#include <vector>

namespace render {

/// A text block fitted into a box: the pixel size to draw it at and its lines, top first.
struct TextLayout {
    int pixelSize = 0;
    std::vector<std::string> lines;
};

/// Measures of a font: the width in pixels of one line (no line breaks) at a pixel size, and the
/// distance from one line's top to the next line's top at that size.
struct TextMetrics {
    std::function<int(const std::string& line, int pixelSize)> width;
    std::function<int(int pixelSize)> lineSkip;
};

/// Fits `text` into a box of `boxWidth` x `boxHeight` pixels. Lines break at '\n' and, where a line
/// is wider than the box, between words (at spaces, which are dropped at the break). When the
/// wrapped block is still taller than the box, or a single word is wider than it, the size is
/// lowered step by step down to `minPixelSize`; a word still too wide there is broken between
/// characters (never inside a UTF-8 sequence). The result may then still be taller than the box:
/// the caller clips what lies outside. A box of no width or height keeps the size and the
/// '\n' lines as they are.
TextLayout FitText(const std::string& text, int pixelSize, float boxWidth, float boxHeight,
                   const TextMetrics& metrics, int minPixelSize);

}  // namespace render
