#pragma once
#include <string>
#include <vector>

#include "platform/device/DeviceBackend.h"

namespace device {

/// The back end of tests and headless runs: opens nothing and remembers everything it was asked,
/// in order, for the life of the device. Tests press its back key to stand in for a phone's.
class RecordingBackend : public DeviceBackend {
public:
    /// An address the service refused, with the reason it logged.
    struct RefusedUrl {
        std::string url;
        std::string reason;
    };

    engine::Result<void> Open(const std::string& url) override;
    void Refused(const std::string& url, const std::string& reason) override;
    void QuitRequested() override { ++quitRequests; }
    void SleepTimeoutSet(int value) override { sleepTimeouts.push_back(value); }
    bool TakeBackPress() override;

    /// Queues one press of the system back key; the device reports it during the next frame.
    void PressBack() { backPending = true; }

    /// Addresses handed over for opening, in order (checked, scheme in lower case).
    const std::vector<std::string>& Opened() const { return opened; }
    /// Addresses refused, in order, exactly as the caller gave them.
    const std::vector<RefusedUrl>& RefusedUrls() const { return refused; }
    /// How many times quitting was asked for.
    int QuitRequests() const { return quitRequests; }
    /// Every sleep time-out the device accepted, in order.
    const std::vector<int>& SleepTimeouts() const { return sleepTimeouts; }
    /// Forgets everything recorded so far, a queued back press included.
    void Clear();

private:
    std::vector<std::string> opened;
    std::vector<RefusedUrl> refused;
    std::vector<int> sleepTimeouts;
    int quitRequests = 0;
    bool backPending = false;
};

}  // namespace device
