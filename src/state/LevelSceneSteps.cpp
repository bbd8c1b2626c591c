/*
 * Holds the two steps run before a level scene loads, each tied to an owning component.
 */
#include "state/LevelSceneSteps.h"

namespace state {

LevelSceneSteps& LevelSceneSteps::Of(engine::World& world) {
    // Created on first use, so managers need no setup order.
    if (LevelSceneSteps* existing = world.GetService<LevelSceneSteps>()) return *existing;
    return world.SetService(std::make_unique<LevelSceneSteps>());
}

void LevelSceneSteps::Set(Step& slot, engine::Component& owner, std::function<void()> step) {
    slot.owner = engine::Ref<engine::Component>(&owner);
    slot.run = std::move(step);
}

void LevelSceneSteps::RunOne(const Step& step) {
    // An owner that is gone skips its step, since the function may refer to it.
    if (step.run && step.owner.Get()) step.run();
}

void LevelSceneSteps::Run() {
    RunOne(advert);
    RunOne(overlay);
}

}  // namespace state
