#pragma once
#include <functional>

#include "platform/engine/Engine.h"

namespace state {

/// What the level-scene path does before the scene loads that belongs to the managers above the game
/// state: the interstitial request first, then the loading overlay. Each manager sets its step when it
/// becomes its kind's instance; a step is skipped while unset and once its manager is gone, so the path
/// behaves as if it asked each manager's instance in turn. One per world.
class LevelSceneSteps : public engine::Service {
public:
    static LevelSceneSteps& Of(engine::World& world);

    void SetAdvert(engine::Component& owner, std::function<void()> step) {
        Set(advert, owner, std::move(step));
    }
    void SetOverlay(engine::Component& owner, std::function<void()> step) {
        Set(overlay, owner, std::move(step));
    }

    /// The advert step, then the overlay step.
    void Run();

private:
    struct Step {
        engine::Ref<engine::Component> owner;
        std::function<void()> run;
    };
    static void Set(Step& slot, engine::Component& owner, std::function<void()> step);
    static void RunOne(const Step& step);
    Step advert, overlay;
};

}  // namespace state
