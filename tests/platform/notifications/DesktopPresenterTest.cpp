// Reminders on the desktop: a private session bus started by the test, with the test itself in the
// role of the desktop's notification service, receiving what the presenter sends.
#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/notifications/DesktopPresenter.h"

namespace {

using notifications::DesktopPresenter;

/// A bus daemon of the test's own, stopped at the end.
class PrivateBus {
public:
    // With --fork the launching process exits once the daemon runs, so the pipe ends and pclose
    // does not wait for the bus itself. The address comes on the first line and the process id on
    // the second, so the two reads must keep this order. If dbus-daemon cannot be run, nothing is
    // printed: address stays empty and pid stays 0, and the fixture's SetUp turns that into a
    // skip.
    PrivateBus() {
        FILE* out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (!out) return;
        char line[512];
        if (std::fgets(line, sizeof line, out)) address = Trim(line);
        if (std::fgets(line, sizeof line, out)) pid = std::atoi(line);
        pclose(out);
    }
    ~PrivateBus() { Stop(); }
    // Clearing pid makes a second call do nothing. That matters when a test stops the bus itself
    // and the destructor calls this again, since the number could by then belong to another
    // process.
    void Stop() {
        if (pid > 0) kill(pid, SIGTERM);
        pid = 0;
    }
    std::string address;
    int pid = 0;

private:
    // fgets keeps the line end, which would otherwise become part of the address passed to
    // libdbus.
    static std::string Trim(std::string s) {
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        return s;
    }
};

/// What a Notify call carried.
struct Notice {
    std::string app, title, body;
    std::vector<std::string> hints;
    int expire = 0;
};

/// The test's stand-in for the desktop's notification service on the private bus.
class FakeService {
public:
    // The connection has to be registered with the bus before it may ask for a name. DO_NOT_QUEUE
    // makes the request fail at once if somebody else holds the name, so owned is true only when
    // calls to the service really arrive here.
    explicit FakeService(const std::string& address) {
        DBusError err;
        dbus_error_init(&err);
        c = dbus_connection_open_private(address.c_str(), &err);
        if (c && dbus_bus_register(c, &err))
            owned = dbus_bus_request_name(c, DesktopPresenter::k_Service, DBUS_NAME_FLAG_DO_NOT_QUEUE,
                                          &err) == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
        dbus_error_free(&err);
    }
    ~FakeService() {
        if (!c) return;
        // libdbus wants a private connection closed before its last reference is dropped.
        dbus_connection_close(c);
        dbus_connection_unref(c);
    }
    /// The Notify calls that arrive within about a second.
    std::vector<Notice> Receive(std::size_t expected) {
        std::vector<Notice> got;
        // Up to 100 rounds of at most 10 ms each, ending early once enough calls are in. The inner
        // loop empties the queue, so the result can hold more than expected. Other messages, such
        // as the bus's own signals, are taken off and dropped; no reply is sent to a Notify call.
        for (int i = 0; i < 100 && got.size() < expected; ++i) {
            dbus_connection_read_write(c, 10);
            while (DBusMessage* m = dbus_connection_pop_message(c)) {
                if (dbus_message_is_method_call(m, DesktopPresenter::k_Service, "Notify"))
                    got.push_back(Read(m));
                dbus_message_unref(m);
            }
        }
        return got;
    }
    DBusConnection* c = nullptr;
    bool owned = false;

private:
    // Reads the arguments strictly in the order of the Notify signature. The ones the tests do not
    // look at must still be stepped over, or each later field would be read from the wrong place.
    static Notice Read(DBusMessage* m) {
        Notice n;
        DBusMessageIter it;
        dbus_message_iter_init(m, &it);
        // Steps on even when the argument is not a string, giving "" for it, so the position stays
        // right for the next read.
        auto str = [&it] {
            const char* s = "";
            if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_STRING) dbus_message_iter_get_basic(&it, &s);
            dbus_message_iter_next(&it);
            return std::string(s);
        };
        n.app = str();
        dbus_message_iter_next(&it);  // replaces id
        str();                        // icon
        n.title = str();
        n.body = str();
        dbus_message_iter_next(&it);  // actions
        DBusMessageIter hints, entry;
        dbus_message_iter_recurse(&it, &hints);
        // The hints are a dictionary from string to variant; just the keys are kept, as the tests
        // compare names and not values.
        while (dbus_message_iter_get_arg_type(&hints) == DBUS_TYPE_DICT_ENTRY) {
            dbus_message_iter_recurse(&hints, &entry);
            const char* key = "";
            dbus_message_iter_get_basic(&entry, &key);
            n.hints.push_back(key);
            dbus_message_iter_next(&hints);
        }
        dbus_message_iter_next(&it);
        dbus_int32_t expire = 0;
        dbus_message_iter_get_basic(&it, &expire);
        n.expire = expire;
        return n;
    }
};

notifications::PendingNotification Reminder(std::string title, std::string message, bool sound = true) {
    notifications::PendingNotification n;
    n.params.identifier = 1;
    n.params.title = std::move(title);
    n.params.message = std::move(message);
    n.params.isSound = sound;
    return n;
}

class DesktopPresenterTest : public ::testing::Test {
protected:
    // The bus member is constructed before SetUp runs, so its address is already known here.
    // Skipping in SetUp also keeps the test body from running.
    void SetUp() override {
        if (bus.address.empty()) GTEST_SKIP() << "dbus-daemon is not installed (scripts/install-deps)";
    }
    // The callback writes to this fixture's lines, so the presenter must not outlive the fixture.
    engine::Result<std::unique_ptr<DesktopPresenter>> Connect() {
        return DesktopPresenter::Connect(bus.address, [this](const std::string& l) { lines.push_back(l); });
    }
    PrivateBus bus;
    std::vector<std::string> lines;
};

TEST_F(DesktopPresenterTest, ADueReminderReachesTheDesktopsNotificationService) {
    // The name must be owned before Connect, which fails on a bus without a notification service.
    FakeService service(bus.address);
    ASSERT_TRUE(service.owned);
    auto connected = Connect();
    ASSERT_TRUE(connected) << connected.Error();
    DesktopPresenter* presenter = connected.Value().get();
    EXPECT_TRUE(presenter->IsConnected());

    presenter->Show(Reminder("Soldier!", "Your squad needs you."));
    presenter->Show(Reminder("Quiet", "No sound, please.", /*sound=*/false));
    const std::vector<Notice> got = service.Receive(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].app, "mission-fps");
    EXPECT_EQ(got[0].title, "Soldier!");
    EXPECT_EQ(got[0].body, "Your squad needs you.");
    // An expiry of -1 leaves the display time to the notification service.
    EXPECT_EQ(got[0].expire, -1);
    EXPECT_TRUE(got[0].hints.empty());
    EXPECT_EQ(got[1].hints, std::vector<std::string>{"suppress-sound"});
    EXPECT_TRUE(lines.empty());
}

TEST_F(DesktopPresenterTest, WithoutAServiceOrABusThereIsNoPresenterAndTheReasonIsGiven) {
    // The bus is running here, but no FakeService has claimed the name.
    const auto noService = Connect();
    EXPECT_FALSE(noService) << "a bus with no notification service";
    EXPECT_NE(noService.Error().find("no notification service"), std::string::npos) << noService.Error();

    const auto noBus = DesktopPresenter::Connect("unix:path=/nonexistent/bus", nullptr);
    EXPECT_FALSE(noBus);
    EXPECT_NE(noBus.Error().find("cannot be reached"), std::string::npos) << noBus.Error();
}

TEST_F(DesktopPresenterTest, ABusThatGoesAwayIsSaidOnceAndTextThatIsNotUtf8IsNotSent) {
    FakeService service(bus.address);
    auto connected = Connect();
    ASSERT_TRUE(connected) << connected.Error();
    DesktopPresenter* presenter = connected.Value().get();
    // 0xC3 opens a two-byte UTF-8 sequence and nothing follows it, so the title is invalid; D-Bus
    // strings must be UTF-8.
    presenter->Show(Reminder("Bad \xC3", "text"));
    EXPECT_TRUE(service.Receive(1).empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("not UTF-8"), std::string::npos);
    EXPECT_TRUE(presenter->IsConnected()) << "the connection survives the refused text";

    bus.Stop();
    // Waits up to 200 rounds of 10 ms, about two seconds, sending a reminder in each so that the
    // presenter has traffic on which to meet the lost connection.
    for (int i = 0; i < 200 && presenter->IsConnected(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the daemon takes a moment to go
        presenter->Show(Reminder("a", "b"));
    }
    EXPECT_FALSE(presenter->IsConnected());
    presenter->Show(Reminder("a", "b"));
    // One line is from the refused title and one from the drop; the Show just before, made while
    // disconnected, adds none.
    EXPECT_EQ(lines.size(), 2u) << "the drop is said once";
}

}  // namespace
