/*
 * Flattens the object trees into one back-to-front list of graphics, each with its screen
 * rectangle, clip and tint. CollectDrawList walks the roots of both scenes with one Collector,
 * which descends depth first and opens a group at each outermost canvas. The groups are then
 * sorted and joined. Frame, clip, group and tint travel down as arguments, so siblings don't
 * affect each other; only the groups and the clipper stack are shared.
 */
#include "platform/ui/DrawList.h"

#include <algorithm>
#include <deque>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"

namespace ui {

namespace {

struct CanvasGroup {
    int sortingOrder = 0;
    std::vector<DrawItem> items;
};

class Collector {
public:
    std::deque<CanvasGroup> groups;  // a deque keeps references to earlier groups valid

    void Visit(const engine::GameObject& go, const detail::Frame& parentFrame, const Rect& clip,
               CanvasGroup* group, math::Vector4 tint) {
        // Returning here drops the whole subtree, while a disabled component further down is
        // skipped alone.
        if (go.IsDestroyed() || !go.IsActiveInHierarchy()) return;
        if (const std::optional<math::Vector4> own = StateTint(go)) tint = *own;
        const detail::Frame frame = detail::ChildFrame(parentFrame, go);
        // Only the outermost canvas opens a group. One nested in it finds parentFrame.canvas set,
        // so its graphics stay in the outer group and its own sortingOrder has no effect.
        if (!parentFrame.canvas && frame.canvas) {
            groups.push_back(CanvasGroup{frame.canvas->sortingOrder, {}});
            group = &groups.back();
        }
        const std::size_t clipMark = clippers.size();
        Rect childClip = clip;
        if (group) {
            const Rect screen = frame.Screen();
            for (const auto& c : go.Components()) {
                if (c->IsDestroyed() || !c->IsEnabled()) continue;
                if (auto* g = dynamic_cast<Graphic*>(c.get()))
                    group->items.push_back({g, screen, clip, frame.canvas, tint});
                if (auto* s = dynamic_cast<const ScrollRect*>(c.get()))
                    clippers.push_back(&s->ViewportObject());
            }
            // The viewport narrows the clip for its children only; its own graphics were listed
            // with the incoming clip. The search follows the component loop, so a scroll view that
            // is its own viewport is found too.
            if (std::find(clippers.begin(), clippers.end(), &go) != clippers.end())
                childClip = clip.Intersect(screen);
        }
        for (const engine::Transform* child : ChildrenOf(go))
            Visit(child->gameObject(), frame, childClip, group, tint);
        // Forgets the viewports added on this object, so they can't clip anything outside its
        // subtree.
        clippers.resize(clipMark);
    }

private:
    static std::vector<engine::Transform*> ChildrenOf(const engine::GameObject& go) {
        std::vector<engine::Transform*> out;
        const engine::Transform& t = go.transform();
        out.reserve(std::size_t(t.ChildCount()));
        for (int i = 0; i < t.ChildCount(); ++i) out.push_back(t.GetChild(i));
        return out;
    }
    /// Objects whose rectangle clips their descendants (scroll view viewports) on the current path.
    std::vector<const engine::GameObject*> clippers;
};

}  // namespace

// The first enabled button or slider in component order decides. In its normal state it answers
// white, not nullopt, so a usable button below a disabled one is drawn untinted.
std::optional<math::Vector4> StateTint(const engine::GameObject& go) {
    for (const auto& c : go.Components()) {
        if (c->IsDestroyed() || !c->IsEnabled()) continue;
        if (const auto* b = dynamic_cast<const Button*>(c.get())) {
            if (!b->interactable) return Button::kDisabledTint;
            return b->IsPressed() ? Button::kPressedTint : math::Vector4(1.0f);
        }
        if (const auto* s = dynamic_cast<const Slider*>(c.get()))
            return s->interactable ? math::Vector4(1.0f) : Button::kDisabledTint;
    }
    return std::nullopt;
}

std::vector<DrawItem> CollectDrawList(engine::World& world) {
    Collector collector;
    const detail::Frame screen = detail::ScreenFrame(world);
    for (engine::Scene* scene : {&world.ActiveScene(), &world.PersistentScene()})
        for (const engine::GameObject* root : std::vector<engine::GameObject*>(scene->Roots()))
            collector.Visit(*root, screen, screen.local, nullptr, math::Vector4(1.0f));
    // Stability keeps scene order among equals: orders 5, 0, 5 become 0, first 5, second 5.
    std::stable_sort(
        collector.groups.begin(), collector.groups.end(),
        [](const CanvasGroup& a, const CanvasGroup& b) { return a.sortingOrder < b.sortingOrder; });
    std::vector<DrawItem> out;
    for (CanvasGroup& g : collector.groups) out.insert(out.end(), g.items.begin(), g.items.end());
    return out;
}

}  // namespace ui
