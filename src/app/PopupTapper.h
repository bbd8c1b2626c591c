#pragma once
#include "app/TapTimer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneSearch.h"

namespace menus {
class PopupHandler;
}

namespace app {

/// For headless runs: answers a message box on screen the way a player's finger would, by tapping its
/// positive button (GOT IT, OK) through the widget events, a moment after it appears. It never calls
/// the popup's code. Lives on a surviving object beside the autopilot.
class PopupTapper : public engine::Component {
public:
    /// Real seconds a popup stays up before the tap (the game may freeze game time under it).
    float readSeconds = 0.5f;
    /// Number of taps made.
    int Taps() const { return taps; }

protected:
    void Update() override;

private:
    /// The popups on active objects.
    engine::SceneSearch<menus::PopupHandler> popups;
    TapTimer timer;
    int taps = 0;
};

}  // namespace app
