#pragma once
#include <memory>

#include "platform/engine/World.h"
#include "platform/notifications/NotificationCenter.h"

namespace notifications {

/// The world's notification package, kept as a platform service so game code reaches it from any
/// component. While a presenter is set, due notifications are shown through it at the end of every
/// frame (the desktop stand-in for a system that shows them on its own).
class NotificationService : public engine::Service {
public:
    NotificationService(engine::World& world, std::unique_ptr<NotificationCenter> center);
    ~NotificationService() override;

    /// Opens the package on the world's settings database and keeps it. Install the settings service
    /// first; without one the schedule is kept in memory and an error line says so. Problems go to the
    /// world's log as error lines.
    static NotificationService& Install(engine::World& world, std::shared_ptr<const Clock> clock);

    NotificationCenter& Center() { return *center; }
    /// Sets the presenter for due notifications (nullptr: none are shown) and shows through it at once
    /// what is due already, before anything of the game can withdraw it (a reminder that came due
    /// while the game was closed is shown when it starts).
    void SetPresenter(std::shared_ptr<NotificationPresenter> p);

private:
    engine::World& world;
    std::unique_ptr<NotificationCenter> center;
    std::shared_ptr<NotificationPresenter> presenter;
    int hookId = 0;
};

}  // namespace notifications
