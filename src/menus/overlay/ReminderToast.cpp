/*
 * Shows due reminders on the desktop while its service is connected, and as toasts inside the game
 * otherwise. `InstallReminderPresenter` gives the notification service a presenter that makes this
 * choice anew for each reminder; `ToastPresenter` creates the toast, which then times and destroys
 * itself. The notification service must be in the world before the install.
 */
#include "menus/overlay/ReminderToast.h"

#include "platform/engine/Reflect.h"
#include "platform/notifications/DesktopPresenter.h"
#include "platform/notifications/NotificationService.h"

namespace menus {

void ReminderToast::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<ReminderToast>(types, "ReminderToast")
        .Field("titleTxt", &ReminderToast::titleTxt)
        .Field("msgTxt", &ReminderToast::msgTxt)
        .Field("seconds", &ReminderToast::seconds);
}

void ReminderToast::SetTexts(const std::string& title, const std::string& message) {
    // A text the template does not set is skipped without a message.
    if (ui::Text* t = titleTxt.Get()) t->text = title;
    if (ui::Text* t = msgTxt.Get()) t->text = message;
}

void ReminderToast::Start() {
    // Real time is used so that a time scale of 0 does not hold the toast on screen. Started at
    // 12.0 with `seconds` at 4, it goes in the first update at 16.0 or later.
    shownAt = world().time.RealtimeSinceStartup();
}

void ReminderToast::Update() {
    if (world().time.RealtimeSinceStartup() - shownAt >= seconds) world().Destroy(&gameObject());
}

void ToastPresenter::Show(const notifications::PendingNotification& n) {
    // Written before the template is loaded, so the reminder reaches the log even when no toast
    // can be made.
    world.log.Line("reminder: " + n.params.title + ": " + n.params.message);
    const auto* tpl = world.resources.Load<engine::Template>(ReminderToast::k_Template);
    engine::GameObject* go = tpl ? world.Instantiate(tpl) : nullptr;
    ReminderToast* toast = go ? go->GetComponent<ReminderToast>() : nullptr;
    if (!toast) {
        // An instance without the toast component has no timer to remove it, so it is destroyed
        // here.
        if (go) world.Destroy(go);
        if (!templateProblemSaid)
            world.log.Error(std::string("reminders: ") + ReminderToast::k_Template +
                            " cannot be made into a toast; reminders show as log lines only");
        templateProblemSaid = true;
        return;
    }
    // Keeps the toast through a scene change until its own time is up.
    world.DontDestroyOnLoad(go);
    toast->SetTexts(n.params.title, n.params.message);
}

namespace {

/// The desktop while it is there, toasts otherwise.
class ReminderPresenter final : public notifications::NotificationPresenter {
public:
    ReminderPresenter(std::unique_ptr<notifications::DesktopPresenter> desktop, engine::World& world)
        : desktop(std::move(desktop)), toast(world) {}
    void Show(const notifications::PendingNotification& n) override {
        if (desktop && desktop->IsConnected()) {
            desktop->Show(n);
            // The second test catches a connection lost during the call; the reminder then falls
            // through to a toast.
            if (desktop->IsConnected()) return;
        }
        toast.Show(n);
    }

private:
    std::unique_ptr<notifications::DesktopPresenter> desktop;
    ToastPresenter toast;
};

}  // namespace

void InstallReminderPresenter(engine::World& world) {
    auto* service = world.GetService<notifications::NotificationService>();
    if (!service) {
        world.log.Error("reminders: no notification package is installed; due reminders are not shown");
        return;
    }
    engine::World* w = &world;
    // No desktop service is the usual case headless: toasts need no word on it.
    auto desktop =
        notifications::DesktopPresenter::Connect("", [w](const std::string& line) { w->log.Error(line); });
    // A failed connection becomes a null desktop, which `Show` tests for, so reminders then go to
    // the toast.
    service->SetPresenter(std::make_shared<ReminderPresenter>(std::move(desktop).ValueOr(nullptr), world));
}

}  // namespace menus
