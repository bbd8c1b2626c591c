#include "app/AdConsentTapper.h"

#include "platform/ads/AdScreenView.h"
#include "platform/ads/AdSdk.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"

namespace app {

void AdConsentTapper::Update() {
    ads::AdSdk* sdk = world().GetService<ads::AdSdk>();
    // The scene is searched for the form's view only while the network says a form is up.
    ads::AdScreenView* view = sdk && sdk->IsConsentFormShowing() ? views.First(world()) : nullptr;
    const bool showing =
        view && view->ConsentNoButton() && view->ConsentNoButton()->gameObject().IsActiveInHierarchy();
    const double now = world().time.RealtimeSinceStartup();
    if (!timer.Due(showing ? &view->ConsentNoButton()->gameObject() : nullptr, now, readSeconds)) return;
    ui::EventSystem::Of(world()).ClickPath(view->ConsentNoButton()->gameObject().Path(), /*pointerId=*/8);
    timer.Tapped(now);  // one tap, then give the form time to go
    ++taps;
}

}  // namespace app
