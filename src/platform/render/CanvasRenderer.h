#pragma once
#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Result.h"
#include "platform/math/Math.h"
#include "platform/render/GlApi.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/TextCache.h"
#include "platform/render/TextLayout.h"
#include "platform/render/TextureCache.h"
#include "platform/ui/Rect.h"
#include "platform/ui/TextAnchor.h"

namespace engine {
class World;
}

namespace render {

/// Draws the world's canvases and immediate-mode labels over the 3D view, in screen pixels:
///
/// - every graphic of the draw list (ui::CollectDrawList) in its order, clipped to its item's clip
///   rectangle: an Image as its sprite stretched over the rectangle and tinted by its colour (a
///   plain rectangle in its colour without a sprite), only the left `FillAmount()` of it; a RawImage
///   as its picture likewise (a plain rectangle when its asset is none or no picture); a Text as its
///   string in its colour at its font size times the canvas scale, placed by its alignment, lines
///   split at '\n' and wrapped to its rectangle's width, shrunk when the block would not fit
///   (FitText), and clipped to the rectangle; any other graphic as a plain
///   rectangle in its colour; every colour times the item's state tint (disabled or pressed buttons);
/// - then the labels of the frame's OnGUI pass (ui::Gui) at their rectangles, sizes in pixels.
///
/// Before all of that, the combat cues of the world's kit::HudCues when it is visible (see
/// `DrawCues`).
///
/// Text uses the font given to `Init`; without it text is skipped and the reason written once.
class CanvasRenderer {
public:
    /// Fitted text layouts kept; past it they are all made again.
    static constexpr std::size_t kMaxLayouts = 512;
    /// The font the front end uses unless told otherwise.
    static constexpr const char* k_DefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    /// Builds the program and buffers; fails, saying why, when the program does not build. A font
    /// that cannot be opened is not a failure here: `FontProblem` says why text will not show.
    engine::Result<void> Init(GlApi api, const std::string& fontPath);
    void Release();
    /// `fieldOfView`: the 3D view's vertical field of view, degrees, which the crosshair's spread
    /// follows.
    void Render(engine::World& world, int width, int height, float fieldOfView = 60.0f);
    const std::string& FontProblem() const { return fontProblem; }

    /// What the last Render drew: rectangles (plain or pictured) and text lines.
    int LastQuads() const { return quads; }
    int LastTextLines() const { return textLines; }

    /// The lower-left corner of a text block of `blockWidth` x `blockHeight` pixels placed in `rect`
    /// by `anchor` (screen space, y up), on whole pixels.
    static math::Vector2 AlignBlock(const ui::Rect& rect, ui::TextAnchor anchor, float blockWidth,
                                    float blockHeight);

    /// The pixel size of the cues: 1 at 720 pixels of height, never below 0.5.
    static float CueScale(int height) { return std::max(0.5f, float(height) / 720.0f); }
    /// Half the gap between the crosshair's opposite ticks, pixels, for a spread of `spreadDegrees`
    /// in a view of `fovDegrees` on a screen `height` pixels high.
    static float CrosshairGap(float spreadDegrees, float fovDegrees, int height);

private:
    /// Draws the cues, screen centre at the middle: the crosshair (four ticks as far apart as the
    /// spread, with a centre dot and in red on an enemy), the hit, headshot (gold, boxed, its text
    /// rising) and kill (red, large) markers, the red edge of a fresh hit or of low health (pulsing),
    /// the damage arrows on a ring around the centre, the reload ring and the "RELOAD" prompt.
    void DrawCues(engine::World& world, int width, int height, float fieldOfView);
    /// A filled four-cornered shape in one colour (corners in order round it).
    void Poly(const math::Vector2 (&p)[4], const math::Vector4& color);
    /// A bar from `a` to `b`, `thickness` pixels wide.
    void Bar(math::Vector2 a, math::Vector2 b, float thickness, const math::Vector4& color);
    /// A ring arc around `c` from `from` radians sweeping `sweep` (clockwise from up).
    void Arc(math::Vector2 c, float radius, float thickness, float from, float sweep,
             const math::Vector4& color);
    void Quad(const ui::Rect& r, float u1, float v1, const math::Vector4& color, unsigned texture,
              float u0 = 0.0f, float v0 = 0.0f);
    void DrawLines(engine::World& world, const std::vector<std::string>& lines, int pixelSize,
                   ui::TextAnchor anchor, const ui::Rect& rect, const math::Vector4& color);
    /// The fitted layout of a canvas text, kept while the same text is drawn in the same box.
    const TextLayout& Fit(const std::string& text, int pixelSize, const ui::Rect& rect);
    bool Scissor(const ui::Rect& clip, int width, int height);
    void Report(engine::World& world, const std::string& line);

    ShaderProgram program;
    int uScreen = -1, uColor = -1, uTexture = -1;
    unsigned vao = 0, vbo = 0, white = 0;
    TextCache text;
    TextureCache textures;
    std::string fontProblem;
    bool fontProblemReported = false;
    std::set<std::string> reported;
    std::unordered_map<std::string, TextLayout> layouts;  // key: size, box, text
    int quads = 0, textLines = 0;
};

}  // namespace render
