#include "app/AdConsentTapper.h"

#include "platform/ads/AdScreenView.h"
#include "platform/ads/AdSdk.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"

namespace app {

void AdConsentTapper::Update() {
    ads::AdSdk* sdk = world().GetService<ads::AdSdk>();
    ads::AdScreenView* view = world().FindObjectOfType<ads::AdScreenView>();
    if (!sdk || !view || !sdk->IsConsentFormShowing() || !view->ConsentNoButton() ||
        !view->ConsentNoButton()->gameObject().IsActiveInHierarchy()) {
        seenAt = -1.0;
        return;
    }
    const double now = world().time.RealtimeSinceStartup();
    if (seenAt < 0.0) seenAt = now;
    if (now - seenAt < readSeconds) return;
    ui::EventSystem::Of(world()).ClickPath(view->ConsentNoButton()->gameObject().Path(), /*pointerId=*/8);
    seenAt = now + 1.0;  // one tap, then give the form time to go
    ++taps;
}

}  // namespace app
