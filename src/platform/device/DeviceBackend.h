#pragma once
#include <string>

#include "platform/engine/Result.h"

namespace device {

/// What the device service asks of the system it runs on. The service checks every address before
/// handing it on, so a back end only sees http and https addresses that passed `Url::Parse`; it keeps
/// its own state and reports failures as text instead of logging, so the service writes the one
/// line. Called on the main thread only.
class DeviceBackend {
public:
    virtual ~DeviceBackend() = default;

    /// Hands a checked address to the system's browser or store. A short reason when the hand-over
    /// could not even start; success does not mean a page appeared.
    virtual engine::Result<void> Open(const std::string& url) = 0;
    /// Told about every address the service refused, with the reason it gave.
    virtual void Refused(const std::string& url, const std::string& reason) { (void)url, (void)reason; }
    /// Told about every quit request; the main loop still reads the request from the service.
    virtual void QuitRequested() {}
    /// Told about every sleep time-out the service accepted (kNeverSleep, kSystemSleepSetting or
    /// seconds, see Device), including one equal to the value already set.
    virtual void SleepTimeoutSet(int value) { (void)value; }
    /// Once a frame, from the world's input phase: true when the system's own back key (one that
    /// does not arrive as the engine's Escape key) went down since the last call.
    virtual bool TakeBackPress() { return false; }
    /// Once a frame, from the world's end-of-frame phase: finish background work such as collecting
    /// helper processes that have exited.
    virtual void Poll() {}
};

}  // namespace device
