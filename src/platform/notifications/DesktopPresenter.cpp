/*
 * Sends notifications to the desktop's service over a private D-Bus connection. Connect chooses
 * the address, opens and registers the connection and lets ServiceReachable ask whether the
 * service runs or can be started; a presenter is created only when all of that worked. Show first
 * clears incoming messages, which also brings a lost connection to light, then checks the texts
 * and sends a Notify call that expects no reply. The destructor flushes and closes the connection.
 */
#include "platform/notifications/DesktopPresenter.h"

#include <dbus/dbus.h>

#include <cstdint>
#include <cstdlib>

namespace notifications {

namespace {

constexpr int k_CallTimeoutMs = 1000;  // the bus's own answers at connect time

// Sets up the libdbus error before its first use and frees its message at the end of the scope.
// libdbus expects an unset error to be passed in, so one Error may serve several calls only while
// none of them has failed.
struct Error {
    DBusError e;
    Error() { dbus_error_init(&e); }
    ~Error() { dbus_error_free(&e); }
    bool IsSet() const { return dbus_error_is_set(&e); }
    std::string Text() const { return e.message ? e.message : "unknown error"; }
};

/// Asks the bus daemon a question about `name` that answers with a boolean or a list of names.
bool ServiceReachable(DBusConnection* c, std::string& why) {
    Error err;
    if (dbus_bus_name_has_owner(c, DesktopPresenter::k_Service, &err.e)) return true;
    if (err.IsSet()) {
        why = "the session bus does not answer: " + err.Text();
        return false;
    }
    // Not running: the bus may still start it on the first call.
    DBusMessage* ask = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                    "org.freedesktop.DBus", "ListActivatableNames");
    if (!ask) return false;
    // Blocks for up to a second, which is acceptable only while connecting; Show must not wait
    // like this.
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(c, ask, k_CallTimeoutMs, &err.e);
    dbus_message_unref(ask);
    if (!reply) {
        why = "the session bus does not list its services: " + err.Text();
        return false;
    }
    bool found = false;
    DBusMessageIter it, names;
    // The answer should be a single array of strings. Anything else leaves `found` false and
    // counts as no service.
    if (dbus_message_iter_init(reply, &it) && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_ARRAY) {
        dbus_message_iter_recurse(&it, &names);
        while (!found && dbus_message_iter_get_arg_type(&names) == DBUS_TYPE_STRING) {
            const char* name = nullptr;
            // `name` points into `reply`, so the reply is released only after the loop.
            dbus_message_iter_get_basic(&names, &name);
            found = name && std::string(name) == DesktopPresenter::k_Service;
            dbus_message_iter_next(&names);
        }
    }
    dbus_message_unref(reply);
    if (!found) why = "no notification service runs on the session bus";
    return found;
}

// libdbus wants the address of the value, which for a string is the address of the pointer. It
// copies the text into the message, so `s` need not live on.
void AppendString(DBusMessageIter& it, const std::string& s) {
    const char* p = s.c_str();
    dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &p);
}

// A hint is a dictionary entry of a string key and a variant holding the value. The containers are
// closed from the inside out, since a parent iterator must not be used while its child is open.
void AppendBoolHint(DBusMessageIter& hints, const char* key, bool value) {
    DBusMessageIter entry, variant;
    dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, DBUS_TYPE_BOOLEAN_AS_STRING, &variant);
    const dbus_bool_t b = value ? TRUE : FALSE;
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &b);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(&hints, &entry);
}

}  // namespace

engine::Result<std::unique_ptr<DesktopPresenter>> DesktopPresenter::Connect(const std::string& busAddress,
                                                                            ErrorSink sink) {
    using Result = engine::Result<std::unique_ptr<DesktopPresenter>>;
    std::string address = busAddress;
    if (address.empty()) {
        // Without an address libdbus would try to launch a bus of its own: none is wanted here.
        const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        // An empty variable counts the same as an unset one.
        if (!env || !*env) {
            return Result::Fail("no session bus (DBUS_SESSION_BUS_ADDRESS is not set)");
        }
        address = env;
    }
    Error err;
    // Private, so that closing it affects no other user of the bus in this process; libdbus does
    // not allow a shared connection to be closed.
    DBusConnection* c = dbus_connection_open_private(address.c_str(), &err.e);
    if (!c) {
        return Result::Fail("the session bus cannot be reached: " + err.Text());
    }
    // With this switched on, libdbus ends the whole process when the bus drops the connection.
    dbus_connection_set_exit_on_disconnect(c, FALSE);
    std::string why;
    // The bus accepts other messages only after registration, so the order counts. A failed
    // registration leaves its reason in `err`, a missing service in `why`.
    if (!dbus_bus_register(c, &err.e) || !ServiceReachable(c, why)) {
        if (err.IsSet()) why = "the session bus refuses the connection: " + err.Text();
        dbus_connection_close(c);
        dbus_connection_unref(c);
        return Result::Fail(why);
    }
    return std::unique_ptr<DesktopPresenter>(new DesktopPresenter(c, std::move(sink)));
}

DesktopPresenter::~DesktopPresenter() {
    // Waits until queued messages are written, so a notification sent just before shutdown still
    // goes out.
    dbus_connection_flush(connection);
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
}

bool DesktopPresenter::IsConnected() const {
    return dbus_connection_get_is_connected(connection);
}

void DesktopPresenter::Show(const PendingNotification& n) {
    // Answers and signals that come back are read and dropped, so nothing piles up.
    while (dbus_connection_read_write(connection, 0)) {
        DBusMessage* m = dbus_connection_pop_message(connection);
        // No message left. The read uses a timeout of 0 and so does not wait for new ones.
        if (!m) break;
        dbus_message_unref(m);
    }
    if (!IsConnected()) {
        if (!dropReported && sink)
            sink("notifications: the session bus went away; reminders show in the game");
        // Set even without a sink. This notification and later ones are dropped here, so callers
        // should ask IsConnected.
        dropReported = true;
        return;
    }
    // The bus drops a connection that sends text that is not UTF-8; stored texts may have been edited.
    if (!dbus_validate_utf8(n.params.title.c_str(), nullptr) ||
        !dbus_validate_utf8(n.params.message.c_str(), nullptr)) {
        if (sink)
            sink("notifications: notification " + std::to_string(n.params.identifier) +
                 " has a title or message that is not UTF-8 text; it is not shown on the desktop");
        return;
    }
    // The service uses one name both as bus name and as interface, hence k_Service twice.
    DBusMessage* call = dbus_message_new_method_call(k_Service, k_Path, k_Service, "Notify");
    if (!call) return;
    dbus_message_set_no_reply(call, TRUE);
    DBusMessageIter it, actions, hints;
    dbus_message_iter_init_append(call, &it);
    // The arguments must come in the order Notify defines: application, id to replace, icon,
    // title, text, actions, hints, expiry time.
    AppendString(it, k_AppName);
    // 0 replaces nothing: each call makes a new notification.
    const dbus_uint32_t replaces = 0;
    dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &replaces);
    AppendString(it, "");  // icon: the desktop's own for the application
    AppendString(it, n.params.title);
    AppendString(it, n.params.message);
    // No actions, but the empty array must still be written, or the call would not match the
    // signature of Notify.
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &actions);
    dbus_message_iter_close_container(&it, &actions);
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &hints);
    // Sent only for silent notifications; without the hint the desktop decides about sound.
    if (!n.params.isSound) AppendBoolHint(hints, "suppress-sound", true);
    dbus_message_iter_close_container(&it, &hints);
    const std::int32_t expire = -1;  // the desktop's usual time
    dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &expire);
    dbus_connection_send(connection, call, nullptr);
    // Sending only queues the message, and nothing else here would write it out before the next
    // Show. The queue holds its own reference, so the one from creation is released after this.
    dbus_connection_flush(connection);
    dbus_message_unref(call);
}

}  // namespace notifications
