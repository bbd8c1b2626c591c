/*
 * Helpers the menu screens share for reaching the device, making popups, showing or sizing widgets
 * and adding coins. Failed lookups are logged through the world of the calling component and come
 * back as nullptr, so callers test the pointer and skip the step.
 */
#include "menus/MenuSupport.h"

#include <climits>

#include "menus/common/AudioManager.h"
#include "menus/common/PopupHandler.h"
#include "platform/device/Device.h"
#include "platform/ui/RectTransform.h"
#include "state/LevelLoader.h"
#include "state/Prefs.h"

namespace menus::detail {

device::Device* DeviceFor(const engine::Component& who, const char* type, const std::string& what) {
    device::Device* dev = who.world().GetService<device::Device>();
    if (!dev) who.world().log.Error(Where(who, type) + what + " found no device service; nothing happens");
    return dev;
}

PopupHandler* NewPopup(const engine::Component& who, const char* type, const engine::Template* tpl,
                       const std::string& what) {
    if (!tpl) {
        who.world().log.Error(Where(who, type) + "popupTemplate is not set; " + what + " is not shown");
        return nullptr;
    }
    engine::GameObject* go = who.world().Instantiate(tpl);
    if (!go) return nullptr;  // Instantiate has said why
    PopupHandler* popup = go->GetComponent<PopupHandler>();
    if (!popup) {
        who.world().log.Error(Where(who, type) + "the popup template " + tpl->Name() +
                              " has no PopupHandler on its root; " + what + " is not shown");
        // The copy is already in the scene by now, so it is removed rather than left without a
        // handler; `popup` is null here and is what gets returned.
        who.world().Destroy(go);
    }
    return popup;
}

void SetShown(engine::Component* widget, bool shown) {
    if (widget) widget->gameObject().SetActive(shown);
}

void SetSize(ui::RectTransform& rt, const math::Vector2& size) {
    // Adds the missing difference: with Size 120 and sizeDelta 20, asking for 150 makes sizeDelta
    // 50.
    rt.sizeDelta += size - rt.Size();
}

int AddCoins(int cash, int add) {
    // Summed in 64 bits, since an int sum could overflow before the limits are checked.
    const long long sum = static_cast<long long>(cash) + add;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

}  // namespace menus::detail
