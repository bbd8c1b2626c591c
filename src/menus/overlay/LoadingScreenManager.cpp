/*
 * Creates loading overlays in two ways. `Awake` hands `ShowLoadingScreen` to the level scene steps
 * as their overlay callback, and that overlay is left to go with its scene. The timed one is
 * remembered in `loadingScreen` and removed by a coroutine.
 */
#include "menus/overlay/LoadingScreenManager.h"

#include "platform/engine/Reflect.h"
#include "platform/engine/Singleton.h"
#include "state/LevelSceneSteps.h"

namespace menus {

thread_local engine::Ref<LoadingScreenManager> LoadingScreenManager::instance;

void LoadingScreenManager::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<LoadingScreenManager>(types, "LoadingScreenManager")
        .Field("loadingScreenTemplate", &LoadingScreenManager::loadingScreenTemplate);
}

void LoadingScreenManager::Awake() {
    // Only the instance that wins the claim registers, so a duplicate cannot replace the callback
    // with one bound to an object about to go.
    if (engine::ClaimSingleton(instance, *this))
        state::LevelSceneSteps::Of(world()).SetOverlay(*this, [this] { ShowLoadingScreen(); });
}

void LoadingScreenManager::ShowLoadingScreen() {
    // Made at the root of the active scene, not under this survivor, so it goes with that scene.
    world().Instantiate(loadingScreenTemplate);
    isVisible = true;
}

void LoadingScreenManager::ShowLoadingScreenFor(float duration) {
    loadingScreen = engine::Ref<engine::GameObject>(world().Instantiate(loadingScreenTemplate));
    isVisible = true;
    StartCoroutine(HideAfterCo(duration));
}

engine::Co LoadingScreenManager::HideAfterCo(float duration) {
    co_await engine::WaitSeconds(duration);
    // The reference is empty when the overlay has already gone with its scene; the flag is cleared
    // all the same.
    if (engine::GameObject* overlay = loadingScreen.Get()) world().Destroy(overlay);
    isVisible = false;
}

}  // namespace menus
