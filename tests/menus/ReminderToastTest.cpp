// A due reminder in the game, for a desktop without a notification service: a toast over whatever
// screen is up, taking no taps, for a few real seconds, and one log line.
#include <stdlib.h>

#include "MenuTestSupport.h"
#include "menus/overlay/ReminderToast.h"

namespace {

class ReminderToastTest : public menus_test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // No session bus: the toast is the way the reminder shows.
        if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS")) savedBus = bus;
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    void TearDown() override {
        if (!savedBus.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", savedBus.c_str(), 1);
        MenuTest::TearDown();
    }
    /// The reminder an earlier run of the game left, due an hour after it was scheduled.
    void ScheduleReminder() {
        notifications::NotificationParams p;
        p.identifier = 1;
        p.title = "Soldier, report in!";
        p.message = "Your squad is waiting for orders.";
        p.delaySeconds = 3600.0;
        p.isRepeating = true;
        p.repeatIntervalSeconds = 24 * 3600.0;
        ASSERT_TRUE(reminders->Schedule(p));
    }
    menus::ReminderToast* Toast() { return world->FindObjectOfType<menus::ReminderToast>(); }
    std::string savedBus;
};

TEST_F(ReminderToastTest, AReminderDueWhileTheGameWasClosedShowsAtStartOverTheMenus) {
    ScheduleReminder();
    clock->AdvanceHours(30.0);  // the game was closed meanwhile
    menus::InstallReminderPresenter(*world);
    menus::ReminderToast* toast = Toast();
    ASSERT_TRUE(toast) << "shown before the main menu replaces the reminder";
    EXPECT_EQ(toast->titleTxt->text, "Soldier, report in!");
    EXPECT_EQ(toast->msgTxt->text, "Your squad is waiting for orders.");
    EXPECT_TRUE(world->log.Contains("reminder: Soldier, report in!: Your squad is waiting for orders."));

    Load("MainMenu");
    ASSERT_EQ(Toast(), toast) << "it outlives the scene change";
    const ui::Rect r = toast->msgTxt->ScreenRect();
    engine::GameObject* hit = ui::EventSystem::Of(*world).HitTest(r.Center());
    EXPECT_TRUE(!hit || !hit->transform().IsChildOf(toast->transform())) << "the toast takes no taps";
    EXPECT_EQ(reminders->ListPending().at(0).nextDueMs - clock->NowMs(), 24LL * 3600 * 1000)
        << "the menu scheduled the next one";

    world->RunSeconds(toast->seconds + 0.5);
    EXPECT_FALSE(Toast()) << "gone after its seconds";
    for (const auto& e : world->log.Entries()) EXPECT_FALSE(e.isError) << e.text;
}

TEST_F(ReminderToastTest, AReminderThatComesDueWhileTheGameRunsShowsThen) {
    menus::InstallReminderPresenter(*world);
    ScheduleReminder();
    Load("MainMenu");
    EXPECT_FALSE(Toast()) << "nothing is due";
    clock->AdvanceHours(24.5);  // the menu's own reminder, a day after it started
    world->Step();
    ASSERT_TRUE(Toast());
    EXPECT_FALSE(Toast()->titleTxt->text.empty());
}

}  // namespace
