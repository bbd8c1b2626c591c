// The reminder notification: what each start hands to the notification package, that a later start
// replaces the earlier reminder (also across runs of the game), and the scene-data form.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/notifications/NotificationService.h"
#include "platform/settings/SettingsService.h"
#include "services/ServicesTypes.h"
#include "services/sdk/NotificationsManager.h"
#include "support/ResultCheck.h"
#include "support/TempDir.h"

namespace {

using VantrelSDK::Notifications::NotificationContent;
using VantrelSDK::Notifications::NotificationsManager;

constexpr std::int64_t k_StartMs = 1709283600000;  // 2024-03-01 09:00:00 UTC
constexpr std::int64_t k_HourMs = 3600 * 1000;

/// One run of the game: a world with the settings store and the notification package on the test's
/// database file and clock.
struct GameRun {
    // Silences the echo and captures the log, because the tests read ErrorCount and Contains from
    // it afterwards. The clock is shared with the fixture, so a second GameRun carries on from the
    // time the first one reached, while the seed applies to this run's world alone.
    GameRun(const std::string& dbFile, std::shared_ptr<notifications::ManualClock> clock,
            std::uint64_t seed = 1) {
        world.log.SetEcho(false);
        world.log.SetCapture(true);
        world.random.Seed(seed);
        services::RegisterTypes(world);
        settings::SettingsService::Install(world, dbFile);
        // Points to the center of the service installed in this run's world, so it must not be
        // used once the GameRun has gone out of scope.
        center = &notifications::NotificationService::Install(world, std::move(clock)).Center();
    }
    /// Creates an active manager and steps one frame so that it starts.
    NotificationsManager* StartManager(std::vector<NotificationContent> texts, float hours = 24.0f) {
        engine::GameObject* go = world.CreateGameObject("Notifications");
        // The object stays inactive until the texts and the interval are set, so nothing that
        // activation runs can see the default fields. Each call adds another object with the same
        // name; managers from earlier calls stay in the world, but they have already started and
        // do not schedule again.
        go->SetActive(false);
        auto* m = go->AddComponent<NotificationsManager>();
        m->notifications = std::move(texts);
        m->sendAfterHours = hours;
        go->SetActive(true);
        world.Step();
        return m;
    }
    engine::World world;
    notifications::NotificationCenter* center = nullptr;
};

class NotificationsManagerTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so tmp has to stay above dir and dbFile, which
    // are both built from it.
    testsupport::TempDir tmp{"notif-manager"};
    const std::string dir = tmp.path.string();
    const std::string dbFile = tmp.File("settings.db");
    std::shared_ptr<notifications::ManualClock> clock =
        std::make_shared<notifications::ManualClock>(k_StartMs);
};

// The default 24 hours must come out as 86400 seconds for both the first delay and the repeat
// interval. The due time is counted from the clock at the start: 1709283600000 + 86400000 =
// 1709370000000 ms.
TEST_F(NotificationsManagerTest, StartSchedulesTheRepeatingReminderWithEveryParameter) {
    GameRun run(dbFile, clock);
    run.StartManager({{"Soldier!", "Your squad needs you."}});
    const auto pending = run.center->ListPending();
    ASSERT_EQ(pending.size(), 1u);
    const notifications::NotificationParams& p = pending[0].params;
    EXPECT_EQ(p.identifier, 1);
    EXPECT_EQ(p.delaySeconds, 24 * 3600.0);
    EXPECT_EQ(p.title, "Soldier!");
    EXPECT_EQ(p.message, "Your squad needs you.");
    EXPECT_EQ(p.ticker, "");
    EXPECT_TRUE(p.isSound);
    EXPECT_TRUE(p.isVibration);
    EXPECT_TRUE(p.isLight);
    EXPECT_EQ(p.smallIcon, notifications::k_BellIcon);
    EXPECT_EQ(p.largeIcon, "app_icon");
    EXPECT_EQ(p.timing, notifications::Timing::Inexact);
    EXPECT_TRUE(p.isRepeating);
    EXPECT_EQ(p.repeatIntervalSeconds, 24 * 3600.0);
    EXPECT_EQ(pending[0].nextDueMs, k_StartMs + 24 * k_HourMs);
    EXPECT_EQ(run.world.log.ErrorCount(), 0);
}

// Due times are counted from the latest start, not from the first one. The second run starts at
// hour 5 with 24 hours, so its reminder is due at hour 29; the third manager starts at hour 6 with
// 12 hours, so it is due at hour 18.
TEST_F(NotificationsManagerTest, TwoStartsWithinADayLeaveOneReminderDueADayAfterTheSecond) {
    {
        // The inner scope destroys the first world before the second one opens the same database
        // file, so whatever the second run finds has come through that file.
        GameRun first(dbFile, clock);
        first.StartManager({{"First", "run"}});
        ASSERT_EQ(first.center->ListPending().size(), 1u);
    }
    clock->AdvanceHours(5);
    GameRun second(dbFile, clock);  // the game started again: a new process on the same save
    // Read before any manager starts in this run, so the single entry can only be the one the
    // first run saved. Without this check the test would also pass if nothing were kept between
    // runs.
    ASSERT_EQ(second.center->ListPending().size(), 1u) << "the first run's reminder was not kept";
    second.StartManager({{"Second", "run"}});
    const auto pending = second.center->ListPending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].params.title, "Second");
    EXPECT_EQ(pending[0].nextDueMs, k_StartMs + 5 * k_HourMs + 24 * k_HourMs);

    // A second manager in the same run replaces it as well, with its own interval.
    clock->AdvanceHours(1);
    second.StartManager({{"Third", "start"}}, 12.0f);
    ASSERT_EQ(second.center->ListPending().size(), 1u);
    EXPECT_EQ(second.center->ListPending()[0].nextDueMs, k_StartMs + 6 * k_HourMs + 12 * k_HourMs);
}

// The earlier reminder has to go even though there is no new text to put in its place.
TEST_F(NotificationsManagerTest, AnEmptyListWithdrawsTheReminderAndSchedulesNone) {
    GameRun run(dbFile, clock);
    run.StartManager({{"Old", "reminder"}});
    notifications::NotificationParams other;
    // The manager schedules under identifier 1, so an entry with identifier 2 stands for some
    // other notification. It would vanish too if the manager cleared the whole list instead of
    // withdrawing its own entry.
    other.identifier = 2;
    other.delaySeconds = 60;
    ASSERT_TRUE(run.center->Schedule(other));
    run.StartManager({});
    const auto pending = run.center->ListPending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].params.identifier, 2) << "only the game's own notification is withdrawn";
    EXPECT_EQ(run.world.log.ErrorCount(), 0);
}

// If the picks are even and independent, the chance that 40 of them miss at least one of three
// texts is about 3 * (2/3)^40, or under one in a million, so the exact set comparison is stable.
TEST_F(NotificationsManagerTest, TheEntryIsPickedAtRandomAndASingleEntryAlwaysWins) {
    std::set<std::string> picked;
    GameRun run(dbFile, clock);
    for (int launch = 0; launch < 40; ++launch) {
        clock->AdvanceSeconds(37.0);
        run.StartManager({{"only", "one"}});
        EXPECT_EQ(run.center->ListPending().at(0).params.title, "only") << launch;
        // Replaces the "only" reminder just checked, so entry 0 is again the sole pending one and
        // "only" can never get into the picked set.
        run.StartManager({{"a", "1"}, {"b", "2"}, {"c", "3"}});
        picked.insert(run.center->ListPending().at(0).params.title);
    }
    EXPECT_EQ(picked, (std::set<std::string>{"a", "b", "c"}));
}

// Reseeding each run with 1 would make the picks identical if they came from the world's
// generator. With four texts and even, independent picks, twelve equal ones have a chance of 4 *
// (1/4)^12, about one in four million.
TEST_F(NotificationsManagerTest, LaunchesWithTheSameGameSeedPickDifferentTextsAndKeepTheGamesNumbers) {
    const std::vector<NotificationContent> texts = {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}};
    std::set<std::string> picked;
    for (int launch = 0; launch < 12; ++launch) {
        clock->AdvanceHours(30.0);
        GameRun run(dbFile, clock, /*seed=*/1);
        run.StartManager(texts);
        picked.insert(run.center->ListPending().at(0).params.title);
        // A fresh generator with the same seed gives the first number of the sequence. If starting
        // the manager had drawn from the world's generator, that one would already be further
        // along and the two numbers would differ.
        engine::Random fresh(1);
        EXPECT_EQ(run.world.random.Below(1 << 30), fresh.Below(1 << 30))
            << "the game's seeded numbers are not drawn on by the pick";
    }
    EXPECT_GT(picked.size(), 1u) << "every launch showed the same text";
}

TEST_F(NotificationsManagerTest, AnIntervalThatIsNotPositiveSchedulesNothingAndSaysWhy) {
    GameRun run(dbFile, clock);
    run.StartManager({{"Old", "reminder"}});
    // The old reminder is withdrawn although the new interval is refused, so a bad value leaves
    // nothing pending instead of a stale text.
    run.StartManager({{"New", "reminder"}}, 0.0f);
    EXPECT_TRUE(run.center->ListPending().empty());
    EXPECT_TRUE(run.world.log.Contains("NotificationsManager on /Notifications: sendAfterHours is 0", true));
}

TEST_F(NotificationsManagerTest, WithoutThePackageTheStartOnlyLogs) {
    // Built by hand because GameRun always installs the notification package. The fields can be
    // set after AddComponent on an active object here, since the manager only starts in the Step
    // below.
    engine::World world;
    world.log.SetEcho(false);
    world.log.SetCapture(true);
    auto* m = world.CreateGameObject("Notifications")->AddComponent<NotificationsManager>();
    m->notifications = {{"t", "m"}};
    world.Step();
    EXPECT_TRUE(world.log.Contains("no notification package is installed", true));
}

TEST_F(NotificationsManagerTest, ReadsItsFieldsFromSceneData) {
    GameRun run(dbFile, clock);
    const nlohmann::json scene =
        nlohmann::json::parse(R"({"kind": "scene", "objects": [{"name": "Notifications", "components": [
        {"type": "NotificationsManager", "sendAfterHours": 6,
         "notifications": [{"title": "Back to base", "message": "Orders are in."}, {"title": "Alone"}]}]}]})");
    ASSERT_TRUE(testsupport::Succeeded(run.world.LoadSceneFromData(scene, "Menu")));
    auto* m = run.world.FindObjectOfType<NotificationsManager>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->sendAfterHours, 6.0f);
    ASSERT_EQ(m->notifications.size(), 2u);
    EXPECT_EQ(m->notifications[0].message, "Orders are in.");
    // The second entry leaves out its message, which is allowed and gives an empty string.
    EXPECT_EQ(m->notifications[1].message, "");
    run.world.Step();
    ASSERT_EQ(run.center->ListPending().size(), 1u);
    // The 6 from the scene is in hours and reaches the package as 21600 seconds.
    EXPECT_EQ(run.center->ListPending()[0].params.repeatIntervalSeconds, 6 * 3600.0);

    // Three ways to get an entry wrong: an unknown key, a title that is not a string, and an entry
    // that is not an object. Each must fail the load with an error that names the position of the
    // entry.
    for (const char* bad : {R"([{"title": "x", "body": "y"}])", R"([{"title": 3}])", R"(["just text"])"}) {
        // Starts from the scene that loaded above and swaps only the list, so the failure can only
        // come from the entries.
        nlohmann::json broken = scene;
        broken["objects"][0]["components"][0]["notifications"] = nlohmann::json::parse(bad);
        const engine::Result<void> loaded = run.world.LoadSceneFromData(broken, "Broken");
        EXPECT_FALSE(loaded) << bad;
        EXPECT_NE(loaded.Error().find("notifications[0]"), std::string::npos) << loaded.Error();
    }
}

}  // namespace
