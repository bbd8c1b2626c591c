#include "platform/ui/Gui.h"

#include <cmath>

namespace ui {

namespace {
// The service whose world is in its OnGUI pass: set by its draw hook (which runs right before the
// components' OnGUI), cleared at the end of that frame. Only one world draws at a time.
thread_local Gui* drawing = nullptr;
}  // namespace

Gui::Gui(engine::World& w) : world(w) {
    drawHook = world.AddFrameHook(engine::FramePhase::Draw, [this] {
        labels.clear();
        overflowReported = false;
        drawing = this;
    });
    endHook = world.AddFrameHook(engine::FramePhase::EndOfFrame, [this] {
        if (drawing == this) drawing = nullptr;
    });
}

Gui::~Gui() {
    if (drawing == this) drawing = nullptr;
    world.RemoveFrameHook(drawHook);
    world.RemoveFrameHook(endHook);
}

Gui& Gui::Of(engine::World& world) {
    if (Gui* g = world.GetService<Gui>()) return *g;
    return world.SetService(std::make_unique<Gui>(world));
}

bool Gui::Label(const Rect& rect, const std::string& text, const GuiStyle& style) {
    return drawing != nullptr && drawing->AddLabel(rect, text, style);
}

bool Gui::AddLabel(const Rect& rect, const std::string& text, const GuiStyle& style) {
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) ||
        !std::isfinite(rect.height)) {
        world.log.Error("Gui: a label rectangle is not finite; the label \"" + text.substr(0, 40) +
                        "\" is not drawn");
        return false;
    }
    if (labels.size() >= kMaxLabelsPerFrame) {
        if (!overflowReported)
            world.log.Error("Gui: more than " + std::to_string(kMaxLabelsPerFrame) +
                            " labels in one frame; the rest of this frame's are dropped");
        overflowReported = true;
        return false;
    }
    labels.push_back({rect, text, style});
    return true;
}

}  // namespace ui
