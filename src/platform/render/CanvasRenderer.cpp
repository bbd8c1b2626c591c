/*
 * Draws the flat layer over the 3D view: gameplay cues, then canvas graphics, then GUI labels,
 * each painted over the one before. Init() creates the GL objects, Render() sets the state and
 * walks the three sources, and the drawing helpers end in Quad() or Poly(). Those two rewrite one
 * shared six-vertex buffer and rely on the program, vertex array and buffer that Render() has
 * bound. Positions are window pixels with the origin at the lower left and y up.
 */
#include "platform/render/CanvasRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/World.h"
#include "platform/kit/HudCues.h"
#include "platform/render/Shaders.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

namespace render {

namespace {

// The result has at least one entry, and blank lines are kept so that they take up height when
// drawn: "a\r\n\nb" gives "a", "" and "b". A newline at the end adds an empty last line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(std::move(line));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

// Column and Row rely on the anchors being numbered row by row from the upper left: 5 gives column
// 2 and row 1, the middle right.
int Column(ui::TextAnchor a) {
    return int(a) % 3;
}  // 0 left, 1 centre, 2 right
int Row(ui::TextAnchor a) {
    return int(a) / 3;
}  // 0 upper, 1 middle, 2 lower

// Rectangles are later converted to whole pixels, and converting NaN or infinity to int is
// undefined, so callers drop such rectangles first.
bool Finite(const ui::Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

}  // namespace

// A shader failure is returned before any buffer exists. A font failure is not an error here: the
// message is kept for Render(), which has a log to write to, and everything except text still
// draws.
engine::Result<void> CanvasRenderer::Init(GlApi api, const std::string& fontPath) {
    if (auto built = program.Build(api, "canvas", shaders::kCanvasVertex, shaders::kCanvasFragment); !built)
        return built;
    uScreen = program.Uniform("uScreen");
    uColor = program.Uniform("uColor");
    uTexture = program.Uniform("uTexture");

    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Room for exactly one draw: 6 vertices of 4 floats (x, y, u, v). Quad() and Poly() overwrite
    // it in place, so a larger shape would need a larger buffer.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(float) * 24), nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(float) * 4, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(float) * 4,
                          reinterpret_cast<const void*>(sizeof(float) * 2));
    glBindVertexArray(0);

    // A single white texel stands in where a shape has no picture, so plain shapes share the
    // shader and vertex layout of textured ones.
    const std::uint8_t px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    if (const engine::Result<void> font = text.Open(fontPath); !font)
        fontProblem = font.Error() + "; text will not be drawn";
    return {};
}

void CanvasRenderer::Release() {
    program.Release();
    text.Release();
    textures.Release();
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
    if (white) glDeleteTextures(1, &white);
    // Zero marks the names as gone, so a second call does not delete them again.
    vbo = vao = white = 0;
}

// A drawing problem tends to return every frame, so each distinct line is logged once. After 256
// distinct lines nothing more is logged, which bounds the memory of the set.
void CanvasRenderer::Report(engine::World& world, const std::string& line) {
    if (reported.size() < 256 && reported.insert(line).second) world.log.Error(line);
}

// Returns the lower left corner of a w by h block placed in the rectangle. A block larger than the
// rectangle overhangs it, evenly on both sides when centred. The corner is rounded to whole pixels
// so that text texels line up with the screen: x 10, width 101 and w 40 give 10 + 30.5 = 40.5,
// rounded to 41.
math::Vector2 CanvasRenderer::AlignBlock(const ui::Rect& rect, ui::TextAnchor anchor, float w, float h) {
    float x = rect.x, y = rect.y;
    switch (Column(anchor)) {
        case 1:
            x = rect.x + (rect.width - w) * 0.5f;
            break;
        case 2:
            x = rect.x + rect.width - w;
            break;
        default:
            break;
    }
    switch (Row(anchor)) {
        case 0:
            y = rect.y + rect.height - h;
            break;
        case 1:
            y = rect.y + (rect.height - h) * 0.5f;
            break;
        default:
            break;
    }
    return {std::round(x), std::round(y)};
}

void CanvasRenderer::Quad(const ui::Rect& r, float u1, float v1, const math::Vector4& color, unsigned texture,
                          float u0, float v0) {
    // Pictures come top row first: the rectangle's top edge takes v0.
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    const float data[24] = {x0, y0, u0, v1, x1, y0, u1, v1, x1, y1, u1, v0,
                            x0, y0, u0, v1, x1, y1, u1, v0, x0, y1, u0, v0};
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform4f(uColor, color.r, color.g, color.b, color.a);
    // The data is uploaded and drawn at once, so the next call is free to overwrite the buffer.
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof data, data);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++quads;
}

// Limits drawing to the part of `clip` inside the window. When nothing is left it returns false
// and leaves the previous scissor box in force, so the caller must skip its draw.
bool CanvasRenderer::Scissor(const ui::Rect& clip, int width, int height) {
    const ui::Rect c = clip.Intersect({0.0f, 0.0f, float(width), float(height)});
    if (!Finite(c) || c.width <= 0.0f || c.height <= 0.0f) return false;
    // Edges are rounded outwards so that partly covered pixels stay visible: x 10.4 and width 5.2
    // give 10 to 16, a box 6 pixels wide.
    const int x0 = int(std::floor(c.x)), y0 = int(std::floor(c.y));
    const int x1 = int(std::ceil(c.x + c.width)), y1 = int(std::ceil(c.y + c.height));
    glScissor(x0, y0, x1 - x0, y1 - y0);
    return true;
}

// Layouts are cached by pixel size, whole-pixel box and text. Rounding the box down keeps the text
// inside it and lets tiny size changes reuse an entry. A later call may empty the cache, so the
// returned reference should be used before calling again.
const TextLayout& CanvasRenderer::Fit(const std::string& s, int pixelSize, const ui::Rect& rect) {
    const int w = int(std::floor(rect.width)), h = int(std::floor(rect.height));
    std::string key =
        std::to_string(pixelSize) + ' ' + std::to_string(w) + ' ' + std::to_string(h) + '\x1f' + s;
    if (auto it = layouts.find(key); it != layouts.end()) return it->second;
    if (layouts.size() >= kMaxLayouts) layouts.clear();  // texts that change every frame (timers)
    const TextMetrics metrics{[this](const std::string& line, int size) { return text.Width(line, size); },
                              [this](int size) { return text.LineSkip(size); }};
    TextLayout fitted = FitText(s, pixelSize, float(w), float(h), metrics, TextCache::kMinPixelSize);
    return layouts.emplace(std::move(key), std::move(fitted)).first->second;
}

// Works in two passes, because the block can be aligned only once its widest line is known. The
// line pointers are held until the second pass, so the text cache must keep them valid across
// further Get() calls.
void CanvasRenderer::DrawLines(engine::World& world, const std::vector<std::string>& lineTexts, int pixelSize,
                               ui::TextAnchor anchor, const ui::Rect& rect, const math::Vector4& color) {
    if (!text.IsOpen()) return;
    const int skip = text.LineSkip(pixelSize);
    std::vector<const TextCache::Line*> lines;
    float widest = 0.0f;
    for (const std::string& l : lineTexts) {
        const engine::Result<const TextCache::Line*> got = text.Get(l, pixelSize);
        if (!got) Report(world, got.Error());
        const TextCache::Line* line = got.ValueOr(nullptr);
        // A line that failed is stored as null: it is not drawn but keeps its slot, so the others
        // stay in place.
        lines.push_back(line);
        if (line) widest = std::max(widest, float(line->width));
    }
    const float blockHeight = float(skip) * float(lines.size());
    const math::Vector2 block = AlignBlock(rect, anchor, widest, blockHeight);
    // Lines run downwards from the top of the block: with three lines and a skip of 20, their tops
    // are at block.y + 60, + 40 and + 20.
    float top = block.y + blockHeight;
    for (const TextCache::Line* line : lines) {
        if (line) {
            // Each line keeps the block's column: left lines start at the block, centred ones centre in it.
            const float lw = float(line->width);
            float x = block.x;
            if (Column(anchor) == 1) x = std::round(block.x + (widest - lw) * 0.5f);
            if (Column(anchor) == 2) x = block.x + widest - lw;
            Quad({x, top - float(line->height), lw, float(line->height)}, 1.0f, 1.0f, color, line->id);
            ++textLines;
        }
        top -= float(skip);
    }
}

// Projects the spread angle onto the screen, so the crosshair opens as wide as the shots can stray
// in the 3D view. An unusable angle or field of view gives the smallest gap.
float CanvasRenderer::CrosshairGap(float spreadDegrees, float fovDegrees, int height) {
    const float scale = CueScale(height);
    if (!std::isfinite(spreadDegrees) || !std::isfinite(fovDegrees) || fovDegrees <= 0.0f ||
        fovDegrees >= 180.0f)
        return 6.0f * scale;
    const float spread = std::clamp(spreadDegrees, 0.0f, 45.0f) * float(M_PI) / 180.0f;
    const float half = std::tan(fovDegrees * float(M_PI) / 360.0f);
    // Half the window height corresponds to the tangent of half the field of view. Spread 5, field
    // of view 60 and height 1080 give 0.0875 / 0.577 * 540, about 82 pixels before the limits
    // apply.
    const float gap = std::tan(spread) / half * float(height) * 0.5f;
    return std::clamp(gap, 6.0f * scale, float(height) * 0.25f);
}

// Fills a four-cornered shape as triangles 0-1-2 and 0-2-3, so the corners must follow the
// outline. Either direction works, since Render() turns face culling off.
void CanvasRenderer::Poly(const math::Vector2 (&p)[4], const math::Vector4& color) {
    const float data[24] = {p[0].x, p[0].y, 0, 0, p[1].x, p[1].y, 1, 0, p[2].x, p[2].y, 1, 1,
                            p[0].x, p[0].y, 0, 0, p[2].x, p[2].y, 1, 1, p[3].x, p[3].y, 0, 1};
    glBindTexture(GL_TEXTURE_2D, white);
    glUniform4f(uColor, color.r, color.g, color.b, color.a);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof data, data);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++quads;
}

void CanvasRenderer::Bar(math::Vector2 a, math::Vector2 b, float thickness, const math::Vector4& color) {
    math::Vector2 d = b - a;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Without a length there is no direction to divide out. The negated test also stops NaN.
    if (!(len > 0.0f)) return;
    // Half the thickness, at right angles to the bar: one running along +x with thickness 4 gets n
    // = (0, 2).
    const math::Vector2 n{-d.y / len * thickness * 0.5f, d.x / len * thickness * 0.5f};
    const math::Vector2 p[4] = {a - n, b - n, b + n, a + n};
    Poly(p, color);
}

// Angles are in radians, measured from straight up and growing clockwise, and the band lies half
// inside and half outside `radius`.
void CanvasRenderer::Arc(math::Vector2 c, float radius, float thickness, float from, float sweep,
                         const math::Vector4& color) {
    // A segment spans at most pi / 24, or 7.5 degrees: a sweep of 1 radian needs ceil(7.64) = 8.
    // Neighbours compute their common edge from the same expression, so no gaps open between them.
    const int segments = std::max(2, int(std::ceil(std::fabs(sweep) / (float(M_PI) / 24.0f))));
    const float r0 = radius - thickness * 0.5f, r1 = radius + thickness * 0.5f;
    for (int i = 0; i < segments; ++i) {
        const float a0 = from + sweep * float(i) / float(segments),
                    a1 = from + sweep * float(i + 1) / float(segments);
        const math::Vector2 d0{std::sin(a0), std::cos(a0)}, d1{std::sin(a1), std::cos(a1)};
        const math::Vector2 p[4] = {c + d0 * r0, c + d0 * r1, c + d1 * r1, c + d1 * r0};
        Poly(p, color);
    }
}

// Without a HudCues service, or with the cues hidden, nothing is drawn. The parts are painted in
// code order, so later ones cover earlier ones around the centre.
void CanvasRenderer::DrawCues(engine::World& world, int width, int height, float fieldOfView) {
    const kit::HudCues* cues = world.GetService<kit::HudCues>();
    if (!cues || !cues->visible) return;
    const float s = CueScale(height);
    const math::Vector2 c{std::round(float(width) * 0.5f), std::round(float(height) * 0.5f)};
    const math::Vector4 red{0.85f, 0.05f, 0.05f, 1.0f};

    // The red edge: a fresh hit flashes it, low health keeps it faint and pulses it.
    const float edge =
        std::clamp(std::max(cues->damageFlash * 0.55f, cues->lowHealth ? 0.18f + 0.32f * cues->pulse : 0.0f),
                   0.0f, 1.0f);
    // The stronger cause wins rather than the sum: a full flash gives 0.55, while low health moves
    // between 0.18 and 0.5 with the pulse.
    if (edge > 0.0f) {
        const int bands = 6;
        const float depth = 60.0f * s * (cues->lowHealth ? 1.0f + 0.4f * cues->pulse : 1.0f);
        // Six frames of growing depth overlap, so the colour is strongest at the rim and fades
        // inwards in steps. With edge 0.55 each adds an alpha of about 0.15, which builds up to
        // about 0.61 where all six lie on top of each other.
        for (int i = 0; i < bands; ++i) {
            const float d = depth * float(i + 1) / float(bands);
            const math::Vector4 col{red.r, red.g, red.b, edge / float(bands) * 1.6f};
            const float w = float(width), h = float(height);
            Quad({0.0f, 0.0f, w, d}, 1.0f, 1.0f, col, white);
            Quad({0.0f, h - d, w, d}, 1.0f, 1.0f, col, white);
            // The side strips leave out the height of the top and bottom strips, otherwise the
            // corners would be blended twice.
            Quad({0.0f, d, d, h - 2.0f * d}, 1.0f, 1.0f, col, white);
            Quad({w - d, d, d, h - 2.0f * d}, 1.0f, 1.0f, col, white);
        }
    }

    // Where the last hits came from: arrows on a ring.
    if (!cues->damageArrows.empty()) {
        const float ring = 110.0f * s;
        float strongest = 0.0f;
        for (const kit::HudCues::Arrow& a : cues->damageArrows) strongest = std::max(strongest, a.strength);
        // The ring takes its opacity from the strongest arrow, so it fades out together with the
        // last one.
        Arc(c, ring, 3.0f * s, 0.0f, 2.0f * float(M_PI), {1.0f, 1.0f, 1.0f, 0.35f * strongest});
        for (const kit::HudCues::Arrow& a : cues->damageArrows) {
            if (!std::isfinite(a.angle) || a.strength <= 0.0f) continue;
            const math::Vector2 d{std::sin(a.angle), std::cos(a.angle)}, n{d.y, -d.x};
            const math::Vector2 tip = c + d * (ring + 28.0f * s), base = c + d * (ring - 6.0f * s);
            // The tip is given twice to pass a triangle through Poly(): its first triangle
            // collapses to nothing and the second is the whole arrow.
            const math::Vector2 p[4] = {base + n * (22.0f * s), tip, tip, base - n * (22.0f * s)};
            // The added 0.2 keeps a weak arrow readable until its strength reaches zero: 0.1 is
            // drawn at 0.3, and 0.8 or more is opaque.
            Poly(p, {0.95f, 0.1f, 0.05f, std::min(1.0f, 0.2f + a.strength)});
        }
    }

    if (cues->crosshair) {
        const float gap = CrosshairGap(cues->spreadDegrees, fieldOfView, height);
        // The lower limit of 2 pixels keeps the bars visible at small scales.
        const float len = 14.0f * s, thick = std::max(2.0f, 3.0f * s);
        const math::Vector4 col =
            cues->onEnemy ? math::Vector4{1.0f, 0.15f, 0.1f, 1.0f} : math::Vector4{1.0f, 1.0f, 1.0f, 0.9f};
        const math::Vector2 dirs[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
        for (const math::Vector2& d : dirs) Bar(c + d * gap, c + d * (gap + len), thick, col);
        if (cues->onEnemy) {
            const float dot = std::max(2.0f, 3.0f * s);
            Quad({c.x - dot, c.y - dot, 2.0f * dot, 2.0f * dot}, 1.0f, 1.0f, col, white);
        }
    }

    // Hit markers: white for a hit, gold and boxed for a headshot, red and large for a kill.
    auto cross = [&](float inner, float outer, float thick, const math::Vector4& col) {
        // Scales the diagonals to unit length, so `inner` and `outer` are true pixel distances
        // from the centre.
        const float k = float(M_SQRT1_2);
        const math::Vector2 diag[4] = {{k, k}, {k, -k}, {-k, -k}, {-k, k}};
        for (const math::Vector2& d : diag) Bar(c + d * inner, c + d * outer, thick, col);
    };
    // The marker's value doubles as its opacity, so each marker fades as its value falls and is
    // skipped at zero.
    if (cues->killMarker > 0.0f) cross(12.0f * s, 40.0f * s, 6.0f * s, {0.9f, 0.1f, 0.1f, cues->killMarker});
    if (cues->headshotMarker > 0.0f) {
        const math::Vector4 gold{1.0f, 0.78f, 0.1f, cues->headshotMarker};
        cross(10.0f * s, 30.0f * s, 4.0f * s, gold);
        const float r = 34.0f * s;
        const math::Vector2 corners[4] = {{0, r}, {r, 0}, {0, -r}, {-r, 0}};
        // The modulo joins the last corner back to the first, closing the diamond.
        for (int i = 0; i < 4; ++i) Bar(c + corners[i], c + corners[(i + 1) % 4], 3.0f * s, gold);
        if (!cues->headshotText.empty()) {
            // The text climbs as the marker fades: at 0.5 it has risen 30 * s of its 60 * s
            // pixels.
            const float rise = (1.0f - cues->headshotMarker) * 60.0f * s;
            const ui::Rect box{c.x + 30.0f * s, c.y + 30.0f * s + rise, 160.0f * s, 50.0f * s};
            DrawLines(world, {cues->headshotText}, TextCache::ClampSize(int(std::lround(40.0f * s))),
                      ui::TextAnchor::LowerLeft, box, gold);
        }
    }
    if (cues->hitMarker > 0.0f) cross(8.0f * s, 20.0f * s, 3.0f * s, {1.0f, 1.0f, 1.0f, cues->hitMarker});

    // Reloading: a ring filling clockwise from the top; an empty magazine: a pulsing prompt.
    if (cues->reload >= 0.0f) {
        const float r = 46.0f * s, thick = 5.0f * s;
        Arc(c, r, thick, 0.0f, 2.0f * float(M_PI), {0.0f, 0.0f, 0.0f, 0.45f});
        // A reload of 0 already counts as running and shows only the dark ring. A negative value
        // means no reload, and only then can the empty magazine prompt appear.
        const float done = std::clamp(cues->reload, 0.0f, 1.0f);
        if (done > 0.0f) Arc(c, r, thick, 0.0f, 2.0f * float(M_PI) * done, {1.0f, 1.0f, 1.0f, 0.95f});
    } else if (cues->magazineEmpty) {
        const int size = TextCache::ClampSize(int(std::lround((44.0f + 8.0f * cues->emptyPulse) * s)));
        const ui::Rect box{c.x - 200.0f * s, c.y - 130.0f * s, 400.0f * s, 70.0f * s};
        DrawLines(world, {"RELOAD"}, size, ui::TextAnchor::MiddleCenter, box,
                  {1.0f, 0.85f, 0.2f, 0.55f + 0.45f * cues->emptyPulse});
    }
}

void CanvasRenderer::Render(engine::World& world, int width, int height, float fieldOfView) {
    quads = 0;
    textLines = 0;
    // Init() had no world to log to, so its font message is written on the first frame and not
    // repeated.
    if (!fontProblem.empty() && !fontProblemReported) {
        world.log.Error(fontProblem);
        fontProblemReported = true;
    }
    glViewport(0, 0, width, height);
    // Order alone decides what covers what here, so the depth left by the 3D view must not hide
    // anything.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: a source of 0.5 over 1
    // gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program.Use();
    glUniform2f(uScreen, float(width), float(height));
    glUniform1i(uTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Drawn before the scissor test is enabled, since the cues may use the whole window.
    DrawCues(world, width, height, fieldOfView);
    glEnable(GL_SCISSOR_TEST);

    for (const ui::DrawItem& item : ui::CollectDrawList(world)) {
        if (!item.graphic || !Finite(item.rect) || !Scissor(item.clip, width, height)) continue;
        const ui::Graphic& g = *item.graphic;
        if (const auto* t = dynamic_cast<const ui::Text*>(&g)) {
            if (t->text.empty() || !text.IsOpen()) continue;
            const float scale = item.canvas ? item.canvas->ScaleFactor() : 1.0f;
            // The canvas scale is applied to the font size rather than to finished glyphs, so text
            // stays sharp: size 14 at scale 1.5 is rendered at 21 pixels.
            const int size = TextCache::ClampSize(int(std::lround(float(std::max(1, t->fontSize)) * scale)));
            const TextLayout& fitted = Fit(t->text, size, item.rect);
            // What still does not fit is cut at the rectangle, never drawn over its neighbours.
            if (Scissor(item.clip.Intersect(item.rect), width, height))
                DrawLines(world, fitted.lines, fitted.pixelSize, t->alignment, item.rect,
                          t->color * item.tint);
            continue;
        }
        const engine::Asset* picture = nullptr;
        float fill = 1.0f;
        if (const auto* im = dynamic_cast<const ui::Image*>(&g)) {
            picture = im->sprite;
            fill = std::clamp(im->FillAmount(), 0.0f, 1.0f);
        } else if (const auto* raw = dynamic_cast<const ui::RawImage*>(&g)) {
            picture = raw->texture;
        }
        if (fill <= 0.0f) continue;
        // The white texture stays in use when there is no picture or it cannot be obtained, which
        // leaves a rectangle in the graphic's colour.
        unsigned texture = white;
        if (picture)
            if (const TextureCache::Texture* tex = textures.Get(*picture, world.log)) texture = tex->id;
        ui::Rect r = item.rect;
        // A partial fill cuts the picture instead of squeezing it, because the same fraction is
        // passed on as the right texture edge: 200 wide at 0.25 draws 50 pixels showing the left
        // quarter.
        r.width *= fill;
        Quad(r, fill, 1.0f, g.color * item.tint, texture);
    }

    // Labels have no clip rectangle, and the last item's scissor box would otherwise cut them.
    glDisable(GL_SCISSOR_TEST);
    if (auto* gui = world.GetService<ui::Gui>()) {
        for (const ui::GuiLabel& label : gui->Labels()) {
            if (!Finite(label.rect)) continue;
            // GUI space has its origin at the top-left corner, y down.
            const ui::Rect screen{label.rect.x, float(height) - label.rect.y - label.rect.height,
                                  label.rect.width, label.rect.height};
            // In a window 600 high, a label at y 10 with height 20 has its lower edge at 600 - 10
            // - 20 = 570.
            if (!label.text.empty())
                DrawLines(world, SplitLines(label.text), label.style.fontSize, label.style.alignment, screen,
                          label.style.color);
        }
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    // The caches are told about the end of the frame only after the last draw, because lines and
    // textures fetched above are in use until then.
    text.EndFrame();
    textures.EndFrame();
}

}  // namespace render
