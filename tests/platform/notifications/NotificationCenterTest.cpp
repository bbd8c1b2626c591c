// The notification package: scheduling with every parameter, replacing and cancelling, refusals, the
// schedule kept across reopening, damaged tables, delivery while the game runs, and the listing.
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "NotificationTestSupport.h"
#include "platform/engine/World.h"
#include "platform/notifications/NotificationService.h"
#include "platform/settings/SettingsService.h"

namespace {

using namespace notiftest;
using notifications::NotificationParams;
using notifications::PendingNotification;

// Compares field by field so that a failure names the field that differs. The doubles are compared
// exactly, so delays and intervals used here must survive being stored as whole milliseconds, as
// 90.5 s does (90500 ms).
void ExpectSame(const PendingNotification& a, const PendingNotification& b) {
    const NotificationParams &p = a.params, &q = b.params;
    EXPECT_EQ(p.identifier, q.identifier);
    EXPECT_EQ(p.delaySeconds, q.delaySeconds);
    EXPECT_EQ(p.title, q.title);
    EXPECT_EQ(p.message, q.message);
    EXPECT_EQ(p.ticker, q.ticker);
    EXPECT_EQ(p.isSound, q.isSound);
    EXPECT_EQ(p.isVibration, q.isVibration);
    EXPECT_EQ(p.isLight, q.isLight);
    EXPECT_EQ(p.smallIcon, q.smallIcon);
    EXPECT_EQ(p.largeIcon, q.largeIcon);
    EXPECT_EQ(p.timing, q.timing);
    EXPECT_EQ(p.isRepeating, q.isRepeating);
    EXPECT_EQ(p.repeatIntervalSeconds, q.repeatIntervalSeconds);
    EXPECT_EQ(a.scheduledAtMs, b.scheduledAtMs);
    EXPECT_EQ(a.nextDueMs, b.nextDueMs);
}

class NotificationCenterTest : public NotificationFixture {
protected:
    // Each test starts with an open store and centre. Tests that call Close and Open again must
    // read through center and store afresh afterwards.
    void SetUp() override { Open(); }
};

TEST_F(NotificationCenterTest, ScheduleKeepsEveryParameterAndComesDueAfterTheDelay) {
    const NotificationParams p = Daily(1);
    ASSERT_TRUE(center->Schedule(p));
    const auto list = center->ListPending();
    ASSERT_EQ(list.size(), 1u);
    PendingNotification expected;
    expected.params = p;
    expected.scheduledAtMs = k_StartMs;
    // The clock has not moved since the start, so the due time is the start plus Daily's delay of
    // 24 hours.
    expected.nextDueMs = k_StartMs + 24 * k_HourMs;
    ExpectSame(list[0], expected);
    EXPECT_TRUE(center->IsPersistent());
    EXPECT_EQ(Lines(), "");
}

TEST_F(NotificationCenterTest, TheSameIdentifierReplacesAndCancelRemovesOnlyItsOwn) {
    ASSERT_TRUE(center->Schedule(Daily(1, "first")));
    // Moving the clock between the two calls shows that a replacement counts its delay from the
    // new call: 5 h + 24 h gives 29 h after the start, not 24 h. The other entry, made at 5 h with
    // a delay of 3600 s, is due at 6 h and so comes first in the list.
    clock->AdvanceHours(5);
    ASSERT_TRUE(center->Schedule(Daily(1, "second")));
    NotificationParams soon = Daily(2, "other");
    soon.delaySeconds = 3600;
    ASSERT_TRUE(center->Schedule(soon));

    auto list = center->ListPending();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].params.identifier, 2);  // soonest first
    EXPECT_EQ(list[1].params.title, "second");
    EXPECT_EQ(list[1].nextDueMs, k_StartMs + 5 * k_HourMs + 24 * k_HourMs);

    center->Cancel(1);
    // Cancelling an identifier that is not scheduled changes nothing and logs nothing.
    center->Cancel(99);
    list = center->ListPending();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].params.identifier, 2);
    EXPECT_EQ(Lines(), "");
}

TEST_F(NotificationCenterTest, RefusesDelaysAndIntervalsOutOfRange) {
    ASSERT_TRUE(center->Schedule(Daily(7, "kept")));
    // NaN compares false with everything, so a plain test for "too small or too large" would let
    // it through; it needs its own cases for both the delay and the interval.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double delay;
        bool isRepeating;
        double interval;
        const char* reason;
    };
    // The first four cases break the delay and the last four the interval, each with a delay of 60
    // s that is fine in itself. 0.5 s is positive but still under the 1 s minimum. The last column
    // is a part of the logged text that must name the value at issue.
    const Case cases[] = {
        {-1, false, 0, "the delay -1 s is outside"},
        {nan, false, 0, "the delay nan s is outside"},
        {inf, false, 0, "the delay inf s is outside"},
        {notifications::k_MaxDelaySeconds * 2, false, 0, "the delay"},
        {60, true, 0, "the repeat interval 0 s is outside 1 s.."},
        {60, true, 0.5, "the repeat interval 0.5 s is outside"},
        {60, true, nan, "the repeat interval nan s is outside"},
        {60, true, notifications::k_MaxDelaySeconds * 2, "the repeat interval"},
    };
    for (const Case& c : cases) {
        lines.clear();
        // Uses the identifier of the entry already scheduled, so a refusal that came after
        // removing or overwriting the old entry would show up as a missing or renamed one.
        NotificationParams p = Daily(7, "replacement");
        p.delaySeconds = c.delay;
        p.isRepeating = c.isRepeating;
        p.repeatIntervalSeconds = c.interval;
        EXPECT_FALSE(center->Schedule(p)) << c.reason;
        ASSERT_EQ(lines.size(), 1u) << c.reason;
        // rfind from position 0 finds the text only at the very start of the line, so this checks
        // a prefix.
        EXPECT_EQ(lines[0].rfind("notifications: cannot schedule notification 7: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        ASSERT_EQ(center->ListPending().size(), 1u);
        EXPECT_EQ(center->ListPending()[0].params.title, "kept");
    }
    // A one-off ignores its interval; a zero delay is due at once.
    NotificationParams once = Daily(8);
    once.isRepeating = false;
    once.repeatIntervalSeconds = nan;
    once.delaySeconds = 0;
    EXPECT_TRUE(center->Schedule(once));
    // Due at the start time itself, a day ahead of entry 7, so the new entry is first in the list.
    EXPECT_EQ(center->ListPending()[0].nextDueMs, k_StartMs);
}

TEST_F(NotificationCenterTest, TheScheduleOutlivesReopeningBesideTheSettings) {
    // Settings and notifications share one database file; this value shows later that neither
    // disturbs the other.
    store->SetInt("Cash", 250);
    ASSERT_TRUE(center->Schedule(Daily(1)));
    NotificationParams once;
    // A negative identifier, a fraction of a second, a line break and quotes are the values most
    // easily lost on the way through the table.
    once.identifier = -3;
    once.delaySeconds = 90.5;
    once.title = "Line\nbreak and \"quotes\"";
    ASSERT_TRUE(center->Schedule(once));
    const auto before = center->ListPending();

    Close();
    // Due times are absolute, so the two hours spent closed must not shift them. The one-off, due
    // after 90.5 s, is long overdue at reopening and still has to be listed, because nothing has
    // delivered it.
    clock->AdvanceHours(2);
    Open();
    EXPECT_EQ(Lines(), "") << "the extra table must not disturb the settings store";
    EXPECT_EQ(store->Report().state, settings::OpenState::Loaded);
    EXPECT_EQ(store->GetInt("Cash", 0), 250);
    const auto after = center->ListPending();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) ExpectSame(after[i], before[i]);

    // The removal must reach the file too, not just the list in memory.
    center->Cancel(1);
    Close();
    Open();
    ASSERT_EQ(center->ListPending().size(), 1u);
    EXPECT_EQ(center->ListPending()[0].params.identifier, -3);
}

// ---------------------------------------------------------------- damage

constexpr const char* k_GoodRow =
    "INSERT INTO notifications VALUES(1, 'ok', 'msg', '', 1, 1, 1, 'builtin:bell', 'app_icon', 'inexact', "
    "86400000, 86400000, 1709283600000, 1709370000000)";

TEST_F(NotificationCenterTest, ATableInAnotherFormIsSetAsideAndAFreshOneStarted) {
    const char* forms[] = {
        "CREATE TABLE notifications(x); INSERT INTO notifications VALUES('junk')",
        // Our column names, but no types, key or NOT NULL: such a table could hold anything.
        "CREATE TABLE notifications(id, title, message, ticker, sound, vibration, light, small_icon, "
        "large_icon, "
        "timing, delay_ms, repeat_ms, scheduled_ms, next_due_ms); INSERT INTO notifications VALUES(1, NULL, "
        "2, 3, "
        "'a', 'b', 'c', 4, 5, 6, 'x', 'y', 'z', NULL)",
    };
    // Each form starts from an empty directory. Otherwise the table set aside in the first round
    // would still be there in the second, and both the name ending in _1 and the exact list of
    // tables below would no longer fit.
    for (const char* form : forms) {
        Close();
        std::filesystem::remove_all(dir.path);
        std::filesystem::create_directories(dir.path);
        lines.clear();
        Open();  // a fresh store with our table
        Close();
        // The centre is closed while the file is changed, and its good table is swapped for one in
        // the form under test.
        Sql(dbFile, std::string("DROP TABLE notifications; ") + form);
        lines.clear();
        Open();
        EXPECT_EQ(center->ListPending().size(), 0u) << form;
        EXPECT_NE(Lines().find("is not in the expected form; moved it aside as notifications_damaged_1"),
                  std::string::npos)
            << Lines();
        // The odd table is kept under its new name rather than deleted, the settings table is
        // untouched, and a new notifications table takes the old name.
        EXPECT_EQ(Tables(dbFile),
                  (std::vector<std::string>{"notifications", "notifications_damaged_1", "settings"}));
        // The new table must be usable, and the next opening must accept it silently instead of
        // setting it aside again.
        ASSERT_TRUE(center->Schedule(Daily(1)));
        Close();
        lines.clear();
        Open();
        EXPECT_EQ(center->ListPending().size(), 1u) << form;
        EXPECT_EQ(Lines(), "");
    }
}

TEST_F(NotificationCenterTest, UnreadableRowsAreDroppedAndTheRestKept) {
    Close();
    // The columns are in the order listed in the test above. Row 2 has sound 5, row 3 an unknown
    // timing, row 4 a repeat of -5 ms, and row 5 is due at 50, before it was scheduled at 100. The
    // last identifier is 2^32, which does not fit in 32 bits and would become 0 if cut down. That
    // makes five dropped; row 1 and row 6 stay.
    Sql(dbFile,
        std::string(k_GoodRow) +
            "; INSERT INTO notifications VALUES(2, 't', 'm', '', 5, 1, 1, 'i', 'l', 'exact', 0, 0, 0, 0)"
            "; INSERT INTO notifications VALUES(3, 't', 'm', '', 1, 1, 1, 'i', 'l', 'sometimes', 0, 0, 0, 0)"
            "; INSERT INTO notifications VALUES(4, 't', 'm', '', 1, 1, 1, 'i', 'l', 'exact', 0, -5, 0, 0)"
            "; INSERT INTO notifications VALUES(5, 't', 'm', '', 1, 1, 1, 'i', 'l', 'exact', 0, 0, 100, 50)"
            "; INSERT INTO notifications VALUES(6, 't', 'm', '', 1, 1, 1, 'i', 'l', 'exact', 0, 0, 0, 0)"
            "; INSERT INTO notifications VALUES(4294967296, 't', 'm', '', 1, 1, 1, 'i', 'l', 'exact', 0, 0, "
            "0, 0)");
    Open();
    const auto list = center->ListPending();
    ASSERT_EQ(list.size(), 2u);
    // Row 6 is due at 0 and row 1 in March 2024, so the order is by due time and not by
    // identifier.
    EXPECT_EQ(list[0].params.identifier, 6);
    EXPECT_EQ(list[1].params.identifier, 1);
    EXPECT_EQ(list[1].params.timing, notifications::Timing::Inexact);
    // The message counts all the dropped rows but explains only the first, here row 2.
    EXPECT_NE(
        Lines().find("dropped 5 unreadable entries from " + dbFile + " (first: sound is neither 0 nor 1)"),
        std::string::npos)
        << Lines();
    Close();
    lines.clear();
    Open();  // the rewrite left only readable rows
    EXPECT_EQ(center->ListPending().size(), 2u);
    EXPECT_EQ(Lines(), "");
}

TEST_F(NotificationCenterTest, WithoutAUsableTableTheScheduleLivesForTheSession) {
    Close();
    // A view holds the name but cannot take rows the way the table does, so the centre falls back
    // to memory: Schedule still succeeds, and only IsPersistent and the log tell the difference.
    Sql(dbFile, "DROP TABLE notifications; CREATE VIEW notifications AS SELECT 1 AS id");
    lines.clear();
    Open();
    EXPECT_NE(Lines().find("holds a view called notifications"), std::string::npos) << Lines();
    EXPECT_NE(Lines().find("kept for this session only"), std::string::npos) << Lines();
    EXPECT_TRUE(center->Schedule(Daily(1)));
    EXPECT_EQ(center->ListPending().size(), 1u);
    EXPECT_FALSE(center->IsPersistent());

    // A settings store that is not on disk at all.
    center.reset();
    // The centre was opened on *store, so it is dropped before the store it was given is replaced.
    store = settings::SettingsStore::Open("", nullptr);
    lines.clear();
    center = notifications::NotificationCenter::Open(*store, clock,
                                                     [this](const std::string& l) { lines.push_back(l); });
    EXPECT_NE(Lines().find("the settings store is not on disk"), std::string::npos) << Lines();
    EXPECT_TRUE(center->Schedule(Daily(1)));
    EXPECT_FALSE(center->IsPersistent());
}

TEST_F(NotificationCenterTest, AGarbageFileIsReplacedByTheStoreAndTheScheduleStartsEmpty) {
    ASSERT_TRUE(center->Schedule(Daily(1)));
    Close();
    // SQLite's write-ahead log and shared-memory file, and the .bak copy, go as well, so that
    // nothing of the earlier schedule is left beside the database.
    std::filesystem::remove(dbFile + "-wal");
    std::filesystem::remove(dbFile + "-shm");
    std::filesystem::remove(dbFile + ".bak");
    { std::ofstream(dbFile, std::ios::trunc) << "this is not a database, just text that got here somehow\n"; }
    // The braces above have already closed the stream, so the text is in the file before Open
    // reads it.
    lines.clear();
    Open();
    // The store starts over with a new file, and the centre can keep its schedule on disk in it
    // again.
    EXPECT_EQ(store->Report().state, settings::OpenState::Fresh);
    EXPECT_EQ(center->ListPending().size(), 0u);
    EXPECT_TRUE(center->Schedule(Daily(1)));
    EXPECT_TRUE(center->IsPersistent());
}

// ---------------------------------------------------------------- delivery and listing

TEST_F(NotificationCenterTest, DueNotificationsAreShownOnceAndRepeatsMoveOn) {
    NotificationParams once = Daily(2, "once");
    once.isRepeating = false;
    once.delaySeconds = 3600;
    ASSERT_TRUE(center->Schedule(once));
    ASSERT_TRUE(center->Schedule(Daily(1, "daily")));
    notifications::RecordingPresenter shown;

    // One second short of the delay nothing is shown; at exactly 3600 s the entry counts as due.
    clock->AdvanceSeconds(3599);
    EXPECT_EQ(center->DeliverDue(shown), 0);
    clock->AdvanceSeconds(1);
    EXPECT_EQ(center->DeliverDue(shown), 1);
    // A one-off is removed when it is delivered, so a second call at the same time finds nothing.
    EXPECT_EQ(center->DeliverDue(shown), 0);
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(shown.shown[0].params.title, "once");
    // The presenter is given the time at which the entry was due.
    EXPECT_EQ(shown.shown[0].nextDueMs, k_StartMs + k_HourMs);

    clock->SetMs(k_StartMs + 24 * k_HourMs);
    EXPECT_EQ(center->DeliverDue(shown), 1);
    // Only the daily entry is left. Its next time is counted from the due time, 24 h + 24 h.
    ASSERT_EQ(center->ListPending().size(), 1u);
    EXPECT_EQ(center->ListPending()[0].nextDueMs, k_StartMs + 48 * k_HourMs);

    // Three days without the game: one showing, then the next due time after now.
    clock->SetMs(k_StartMs + 24 * 4 * k_HourMs + 5 * k_HourMs);
    // The clock now stands at 96 + 5 = 101 h, with the entry due since 48 h. The times missed at
    // 48, 72 and 96 h give a single showing, and the next due time is the first step after now,
    // 120 h. The entry thus keeps its time of day instead of moving to 24 h after the late
    // delivery.
    EXPECT_EQ(center->DeliverDue(shown), 1);
    EXPECT_EQ(center->ListPending()[0].nextDueMs, k_StartMs + 24 * 5 * k_HourMs);
    // The one-off, the daily entry at 24 h and the late one at 101 h.
    EXPECT_EQ(shown.shown.size(), 3u);

    // Reopening shows that the moved due time was written to the file.
    Close();
    Open();
    ASSERT_EQ(center->ListPending().size(), 1u);
    EXPECT_EQ(center->ListPending()[0].nextDueMs, k_StartMs + 24 * 5 * k_HourMs);
}

TEST_F(NotificationCenterTest, PrintsTheListingForPeople) {
    std::ostringstream empty;
    center->PrintPending(empty);
    EXPECT_EQ(empty.str(), "Pending notifications at 2024-03-01 09:00:00 UTC: 0\n");

    // The tab in the title must come out as \x09, so that text from a notification cannot upset
    // the layout of the listing.
    NotificationParams p = Daily(1, "Come\tback");
    ASSERT_TRUE(center->Schedule(p));
    // Only the identifier and delay are set, so the listing of this entry also pins down the
    // defaults: one-off, exact, sound, vibration and light on, and the bell icon.
    NotificationParams late;
    late.identifier = 4;
    late.delaySeconds = 60;
    ASSERT_TRUE(center->Schedule(late));
    // At 90 s the entry with a 60 s delay is overdue by 30 s, and the daily one has 86400 - 90 =
    // 86310 s left, which is 23h 58m 30s. Printing delivers nothing, so the overdue entry is still
    // counted.
    clock->AdvanceSeconds(90);
    std::ostringstream out;
    center->PrintPending(out);
    EXPECT_EQ(out.str(),
              "Pending notifications at 2024-03-01 09:01:30 UTC: 2\n"
              "  #4 due 2024-03-01 09:01:00 UTC (overdue by 0h 00m 30s), once, exact\n"
              "     title \"\", message \"\", ticker \"\"\n"
              "     sound on, vibration on, light on, small icon \"builtin:bell\", large icon \"\"\n"
              "     scheduled 2024-03-01 09:00:00 UTC with a delay of 0h 01m 00s\n"
              "  #1 due 2024-03-02 09:00:00 UTC (in 23h 58m 30s), then every 24h 00m 00s, inexact\n"
              "     title \"Come\\x09back\", message \"The next mission is waiting.\", ticker \"Mission\"\n"
              "     sound off, vibration on, light off, small icon \"small_star\", large icon \"app_icon\"\n"
              "     scheduled 2024-03-01 09:00:00 UTC with a delay of 24h 00m 00s\n");
}

// ---------------------------------------------------------------- the world service

TEST(NotificationService, ShowsDueNotificationsAtTheEndOfFramesWhileAPresenterIsSet) {
    // Declared before the world so that it is destroyed after it, as the settings database lies in
    // this directory.
    TempDir dir;
    engine::World world;
    world.log.SetEcho(false);
    world.log.SetCapture(true);
    // The settings service has to be installed first, as the notification service looks for its
    // store when it is installed.
    settings::SettingsService::Install(world, dir.File("settings.db"));
    auto clock = std::make_shared<notifications::ManualClock>(k_StartMs);
    auto& service = notifications::NotificationService::Install(world, clock);
    NotificationParams p;
    p.identifier = 1;
    p.delaySeconds = 10;
    ASSERT_TRUE(service.Center().Schedule(p));

    auto presenter = std::make_shared<notifications::RecordingPresenter>();
    clock->AdvanceSeconds(10);
    // The entry is exactly due now, but a step without a presenter must leave it pending rather
    // than use it up.
    world.Step();
    EXPECT_EQ(service.Center().ListPending().size(), 1u) << "shown without a presenter";
    service.SetPresenter(presenter);
    // With the presenter set, the next step shows the waiting entry once and, as it does not
    // repeat, removes it.
    world.Step();
    EXPECT_EQ(presenter->shown.size(), 1u);
    EXPECT_TRUE(service.Center().ListPending().empty());
    EXPECT_TRUE(service.Center().IsPersistent());
    EXPECT_EQ(world.log.ErrorCount(), 0);
}

TEST(NotificationService, WithoutASettingsStoreItSaysSoAndStillWorks) {
    engine::World world;
    world.log.SetEcho(false);
    world.log.SetCapture(true);
    auto& service =
        notifications::NotificationService::Install(world, std::make_shared<notifications::ManualClock>(0));
    // The missing store is logged as an error, yet Install still returns a service whose centre
    // accepts and lists entries.
    EXPECT_TRUE(world.log.Contains("no settings store is installed", /*errorsOnly=*/true));
    EXPECT_TRUE(service.Center().Schedule(Daily(1)));
    EXPECT_EQ(service.Center().ListPending().size(), 1u);
}

}  // namespace
