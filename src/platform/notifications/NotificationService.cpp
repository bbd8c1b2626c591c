/*
 * Ties the notification schedule to the world's frame loop: at the end of each frame, whatever has
 * come due goes to the current presenter, and nothing is delivered while none is set.
 */
#include "platform/notifications/NotificationService.h"

#include "platform/settings/SettingsService.h"

namespace notifications {

NotificationService::NotificationService(engine::World& w, std::unique_ptr<NotificationCenter> c)
    : world(w), center(std::move(c)) {
    hookId = world.AddFrameHook(engine::FramePhase::EndOfFrame, [this] {
        if (presenter) center->DeliverDue(*presenter);
    });
}

NotificationService::~NotificationService() {
    // The hook holds `this`, so it must go before the members it reads are destroyed.
    world.RemoveFrameHook(hookId);
}

void NotificationService::SetPresenter(std::shared_ptr<NotificationPresenter> p) {
    presenter = std::move(p);
    if (presenter) center->DeliverDue(*presenter);
}

NotificationService& NotificationService::Install(engine::World& world, std::shared_ptr<const Clock> clock) {
    engine::World* w = &world;
    // Holds a plain pointer to the world, so the world must outlive each copy of the sink.
    ErrorSink sink = [w](const std::string& line) { w->log.Error(line); };
    std::unique_ptr<NotificationCenter> center;
    if (auto* settingsService = world.GetService<settings::SettingsService>()) {
        center = NotificationCenter::Open(settingsService->Store(), std::move(clock), sink);
    } else {
        center = NotificationCenter::InMemory(std::move(clock), sink);
        sink("notifications: no settings store is installed; the schedule is kept for this session only");
    }
    return world.SetService(std::make_unique<NotificationService>(world, std::move(center)));
}

}  // namespace notifications
