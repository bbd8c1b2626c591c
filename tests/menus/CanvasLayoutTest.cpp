// Every screen laid out on a 4:3 tablet, a 16:9 desktop, a 19.5:9 phone and a 21:9 screen: each
// widget drawn stays on the canvas, every button the pointer can reach is clear of every other, and
// the touch buttons keep inside the margin that rounded corners and a camera notch take.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MenuTestSupport.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerTarget.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace menus_test {
namespace {

struct Aspect {
    const char* name;
    int width, height;
};
const Aspect kAspects[] = {
    {"4:3", 1024, 768}, {"16:9", 1920, 1080}, {"19.5:9", 2340, 1080}, {"21:9", 2560, 1080}};

/// Share of the screen's width and height kept clear of touch buttons on each side.
constexpr float kSafeSide = 0.03f, kSafeTopBottom = 0.03f;

bool Overlap(const ui::Rect& a, const ui::Rect& b) {
    const float w = std::min(a.XMax(), b.XMax()) - std::max(a.x, b.x);
    const float h = std::min(a.YMax(), b.YMax()) - std::max(a.y, b.y);
    return w > 1.0f && h > 1.0f;
}

std::string Describe(const ui::Rect& r) {
    return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ") " +
           std::to_string(int(r.width)) + " x " + std::to_string(int(r.height));
}

class CanvasLayout : public MenuTest, public ::testing::WithParamInterface<Aspect> {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        ui::EventSystem::Of(*world).SetScreenSize(GetParam().width, GetParam().height);
    }

    /// The checks over whatever the world shows now; `screen` names it in the failures.
    void Check(const std::string& screen, const std::string& touchCanvas = "") {
        SCOPED_TRACE(screen + " at " + GetParam().name);
        const float W = float(GetParam().width), H = float(GetParam().height);
        for (const ui::DrawItem& item : ui::CollectDrawList(*world)) {
            if (const auto* text = dynamic_cast<const ui::Text*>(item.graphic); text && text->text.empty())
                continue;
            // What a scroll view shows of its content.
            ui::Rect r;
            r.x = std::max(item.rect.x, item.clip.x);
            r.y = std::max(item.rect.y, item.clip.y);
            r.width = std::min(item.rect.XMax(), item.clip.XMax()) - r.x;
            r.height = std::min(item.rect.YMax(), item.clip.YMax()) - r.y;
            if (r.width <= 0.0f || r.height <= 0.0f) continue;
            EXPECT_TRUE(r.x >= -1.0f && r.y >= -1.0f && r.XMax() <= W + 1.0f && r.YMax() <= H + 1.0f)
                << item.graphic->gameObject().Path() << " at " << Describe(r) << " is cut off the "
                << GetParam().width << " x " << GetParam().height << " screen";
        }
        const ui::EventSystem& es = ui::EventSystem::Of(*world);
        struct Target {
            std::string path;
            ui::Rect rect;
            const engine::Transform* transform;
        };
        std::vector<Target> reachable;
        for (ui::PointerTarget* t : world->FindObjectsOfType<ui::PointerTarget>()) {
            if (!t->IsActiveAndEnabled()) continue;
            const auto* rt = t->GetComponent<ui::RectTransform>();
            if (!rt) continue;
            const ui::Rect r = rt->ScreenRect();
            const engine::GameObject* hit = es.HitTest({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
            if (!hit || !hit->transform().IsChildOf(t->transform())) continue;  // under something else
            reachable.push_back({t->gameObject().Path(), r, &t->transform()});
            if (!touchCanvas.empty() && t->gameObject().Path().rfind(touchCanvas, 0) == 0) {
                EXPECT_TRUE(r.x >= W * kSafeSide && r.XMax() <= W * (1.0f - kSafeSide) &&
                            r.y >= H * kSafeTopBottom && r.YMax() <= H * (1.0f - kSafeTopBottom))
                    << t->gameObject().Path() << " at " << Describe(r) << " is outside the safe area";
            }
        }
        EXPECT_FALSE(reachable.empty()) << "no button to press";
        for (std::size_t i = 0; i < reachable.size(); ++i)
            for (std::size_t j = i + 1; j < reachable.size(); ++j)
                // A scroll view and the buttons on its content are one widget inside another.
                if (!reachable[i].transform->IsChildOf(*reachable[j].transform) &&
                    !reachable[j].transform->IsChildOf(*reachable[i].transform)) {
                    EXPECT_FALSE(Overlap(reachable[i].rect, reachable[j].rect))
                        << reachable[i].path << " " << Describe(reachable[i].rect) << " overlaps "
                        << reachable[j].path << " " << Describe(reachable[j].rect);
                }
    }

    /// A template put on the screen alone, active.
    void Show(const std::string& name) {
        const auto* t = world->resources.Load<engine::Template>("templates/" + name);
        ASSERT_TRUE(t) << name;
        engine::GameObject* go = world->Instantiate(t);
        ASSERT_TRUE(go) << name;
        go->SetActive(true);
        world->Step();
        if (!go->ActiveSelf()) go->SetActive(true);  // screens that hide themselves when they wake
        world->Step();
    }
};

TEST_P(CanvasLayout, TheMenusAndTheSettingsPanelFitAndTheirButtonsAreClear) {
    Load("MainMenu");
    Check("main menu");
    Click("/Canvas/SettingsBtn");
    Check("settings");
    Click("/SettingsPanel/Panel/MoreBtn");
    ASSERT_TRUE(Shown("/SettingsPanel/Panel/MorePage"));
    Check("settings, second page");
    Load("LevelSelection");
    Check("level selection");
    Load("WeaponSelection");
    Check("weapon shop");
}

TEST_P(CanvasLayout, TheMissionScreensFitAndTheTouchButtonsStayInTheSafeArea) {
    Load("MainMenu");
    world->DestroyImmediate(world->Find("/Canvas"));
    for (const char* name : {"TouchControls", "HUD"}) {
        Show(name);
    }
    Check("touch controls and HUD", "/TouchControls");
    for (const char* name : {"PauseOverlay", "LevelClearScreen", "LevelFailScreen", "Popup"}) {
        Show(name);
        Check(name);
        world->DestroyImmediate(world->Find(std::string("/") + name));
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasLayout, ::testing::ValuesIn(kAspects),
                         [](const ::testing::TestParamInfo<Aspect>& info) {
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), ':', 'x');
                             std::replace(n.begin(), n.end(), '.', '_');
                             return n;
                         });

}  // namespace
}  // namespace menus_test
