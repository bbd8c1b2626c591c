#include "app/PopupTapper.h"

#include "menus/common/PopupHandler.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"

namespace app {

void PopupTapper::Update() {
    // The scene is searched again only when its objects changed; the buttons are looked at every frame.
    menus::PopupHandler* popup = nullptr;
    for (menus::PopupHandler* p : popups.Find(world()))
        if (p->positiveBtn && p->positiveBtn->gameObject().IsActiveInHierarchy()) popup = p;
    const double now = world().time.RealtimeSinceStartup();
    if (!timer.Due(popup ? &popup->gameObject() : nullptr, now, readSeconds)) return;
    ui::EventSystem::Of(world()).ClickPath(popup->positiveBtn->gameObject().Path(), /*pointerId=*/9);
    timer.Tapped(now);  // one tap, then give the popup time to go
    ++taps;
}

}  // namespace app
