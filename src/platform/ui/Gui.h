#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/engine/World.h"
#include "platform/math/Math.h"
#include "platform/ui/Rect.h"
#include "platform/ui/TextAnchor.h"

namespace ui {

/// How an immediate-mode label is drawn.
struct GuiStyle {
    TextAnchor alignment = TextAnchor::UpperLeft;
    /// Font size in screen pixels.
    int fontSize = 14;
    /// Text colour, red, green, blue, alpha in 0..1.
    math::Vector4 color{1.0f, 1.0f, 1.0f, 1.0f};
};

/// One label drawn in a frame's OnGUI pass.
struct GuiLabel {
    /// In GUI space: screen pixels, origin at the upper-left corner, y down.
    Rect rect;
    std::string text;
    GuiStyle style;
};

/// Immediate-mode labels: components call `Gui::Label` from their `OnGUI`, and the labels of the
/// frame are kept in order for the renderer and tests. A world service, one per world (`Of`).
///
/// Per frame: the list empties when the frame's draw step begins, fills during the `OnGUI` calls
/// of that step, and stays as it is from then until the next frame's draw step. After `Step()`
/// returns, `Labels()` holds exactly the labels of that frame. A renderer reads them after the
/// components' OnGUI, that is in an end-of-frame hook (its own draw hook runs before OnGUI and would
/// see the previous frame's).
class Gui : public engine::Service {
public:
    /// Labels kept per frame; further ones in the same frame are dropped with one error line.
    static constexpr std::size_t kMaxLabelsPerFrame = 4096;

    explicit Gui(engine::World& world);
    ~Gui() override;
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    /// The world's label service, added on first use.
    static Gui& Of(engine::World& world);

    /// Draws a label in the OnGUI pass that is running: `rect` in GUI space (see GuiLabel). Returns
    /// false, recording nothing, when called outside an OnGUI pass (there is no frame to draw into),
    /// when the rectangle is not finite (with an error line), or past the per-frame limit.
    static bool Label(const Rect& rect, const std::string& text, const GuiStyle& style);
    /// The same for this world's labels, callable at any time (tools, tests).
    bool AddLabel(const Rect& rect, const std::string& text, const GuiStyle& style);

    /// The labels of the latest frame, in the order drawn.
    const std::vector<GuiLabel>& Labels() const { return labels; }

private:
    engine::World& world;
    int drawHook = 0;
    int endHook = 0;
    bool overflowReported = false;
    std::vector<GuiLabel> labels;
};

}  // namespace ui
