#pragma once
#include <memory>
#include <string>

#include "platform/engine/Result.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/notifications/NotificationPresenter.h"

struct DBusConnection;

namespace notifications {

/// Shows notifications on the desktop through the freedesktop notification service
/// (org.freedesktop.Notifications on the user's session bus), the way the desktop shows any other
/// program's notices.
///
/// `Show` sends the request and does not wait for the service's answer, so a slow or stuck service
/// never holds up a frame. A connection that drops later is said once through the sink; from then on
/// `IsConnected` is false and the caller shows notifications another way.
class DesktopPresenter final : public NotificationPresenter {
public:
    /// The service's bus name, object path and interface.
    static constexpr const char* k_Service = "org.freedesktop.Notifications";
    static constexpr const char* k_Path = "/org/freedesktop/Notifications";
    /// The application name the desktop shows beside each notification.
    static constexpr const char* k_AppName = "mission-fps";

    /// Connects to the bus at `busAddress` ("unix:path=..."), or to the user's session bus
    /// ($DBUS_SESSION_BUS_ADDRESS) when it is empty. Fails, saying why, when there is no such bus or
    /// no notification service on it (neither running nor startable). Never starts a bus of its own.
    static engine::Result<std::unique_ptr<DesktopPresenter>> Connect(const std::string& busAddress,
                                                                     ErrorSink sink);
    ~DesktopPresenter() override;
    DesktopPresenter(const DesktopPresenter&) = delete;
    DesktopPresenter& operator=(const DesktopPresenter&) = delete;

    void Show(const PendingNotification& n) override;
    bool IsConnected() const;

private:
    DesktopPresenter(DBusConnection* connection, ErrorSink sink)
        : connection(connection), sink(std::move(sink)) {}
    DBusConnection* connection;
    ErrorSink sink;
    bool dropReported = false;
};

}  // namespace notifications
