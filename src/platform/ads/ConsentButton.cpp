/*
 * Connects a Button's click to the SDK's consent form; the SDK is looked up at each tap, and
 * without one the tap does nothing.
 */
#include "platform/ads/ConsentButton.h"

#include "platform/ads/AdSdk.h"
#include "platform/engine/Reflect.h"

namespace ads {

void ConsentButton::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<ConsentButton>(types, "ConsentButton");
}

void ConsentButton::Start() {
    ui::Button* button = gameObject().GetComponent<ui::Button>();
    if (!button) {
        world().log.Error("ConsentButton on " + gameObject().Path() + ": no Button on the same object");
        return;
    }
    engine::World* w = &world();
    // The button keeps the listener, so this reference is tested first in case the component is
    // gone.
    const engine::Ref<ConsentButton> self = this;
    button->onClick.AddListener([self, w] {
        if (!self) return;
        if (AdSdk* sdk = w->GetService<AdSdk>()) sdk->ShowConsentForm();
    });
}

}  // namespace ads
