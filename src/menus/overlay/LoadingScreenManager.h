#pragma once
#include "platform/engine/Engine.h"

namespace menus {

/// Puts a full-screen loading overlay over the game: before a level scene is loaded, and for the first
/// seconds of a level. An overlay belongs to the scene active when it is made, so one made just before a
/// scene change goes with the old scene. A long-lived singleton that comes with the scene data.
class LoadingScreenManager : public engine::Component {
public:
    static LoadingScreenManager* Instance() { return instance.Get(); }

    const engine::Template* loadingScreenTemplate = nullptr;  // the overlay (scene data)
    engine::Ref<engine::GameObject> loadingScreen;            // the overlay of the last ShowLoadingScreenFor

    /// True from a Show call until a timed hide ends; written only by the manager.
    bool IsVisible() const { return isVisible; }

    /// Creates an overlay in the active scene and keeps no reference: it stays until that scene goes.
    void ShowLoadingScreen();
    /// Creates an overlay and removes it after `duration` seconds of game time (which stand still at
    /// time scale 0).
    void ShowLoadingScreenFor(float duration);

    static void Register(engine::TypeRegistry& types);

protected:
    void Awake() override;

private:
    static thread_local engine::Ref<LoadingScreenManager> instance;
    engine::Co HideAfterCo(float duration);
    bool isVisible = false;
};

}  // namespace menus
