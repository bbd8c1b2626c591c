#pragma once
#include "app/TapTimer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneSearch.h"

namespace ads {
class AdScreenView;
}

namespace app {

/// For headless runs: answers the ad SDK's consent form as a player's finger would, by tapping its
/// "not personalised" button through the widget events a moment after it appears. Lives on a
/// surviving object.
class AdConsentTapper : public engine::Component {
public:
    /// Real seconds the form stays up before the tap.
    float readSeconds = 0.5f;
    int Taps() const { return taps; }

protected:
    void Update() override;

private:
    /// The advert screen (searched for again only when the scene changed).
    engine::SceneSearch<ads::AdScreenView> views;
    TapTimer timer;
    int taps = 0;
};

}  // namespace app
