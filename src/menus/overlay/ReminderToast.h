#pragma once
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/notifications/NotificationPresenter.h"
#include "platform/ui/Text.h"

namespace menus {

/// A due reminder shown over the game for a few seconds, when the desktop has no notification service
/// to show it. Sits on the root of the toast template; it takes no taps and outlives scene changes.
class ReminderToast : public engine::Component {
public:
    /// The template every toast is made from.
    static constexpr const char* k_Template = "templates/ReminderToast";

    engine::Ref<ui::Text> titleTxt;
    engine::Ref<ui::Text> msgTxt;
    /// Real seconds on screen (game time may stand still under a popup or the pause overlay).
    float seconds = 6.0f;

    void SetTexts(const std::string& title, const std::string& message);

    /// Registers "ReminderToast": titleTxt, msgTxt, seconds.
    static void Register(engine::TypeRegistry& types);

protected:
    void Start() override;
    void Update() override;

private:
    float shownAt = 0.0f;
};

/// Shows each due reminder as a toast (made from ReminderToast::k_Template) and as one log line, so a
/// headless run prints it too. A template that cannot be made is said once; the log line still comes.
class ToastPresenter final : public notifications::NotificationPresenter {
public:
    explicit ToastPresenter(engine::World& world) : world(world) {}
    void Show(const notifications::PendingNotification& n) override;

private:
    engine::World& world;
    bool templateProblemSaid = false;
};

/// Sets how the world shows due reminders: on the desktop through its notification service when the
/// session bus has one, in the game as toasts otherwise (and from then on, should the bus go away).
/// What is due already is shown at once. Needs the notification service installed first.
void InstallReminderPresenter(engine::World& world);

}  // namespace menus
