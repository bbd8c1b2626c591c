/*
 * Keeps each request in memory for tests to read back and holds a one-press back key.
 */
#include "platform/device/RecordingBackend.h"

namespace device {

engine::Result<void> RecordingBackend::Open(const std::string& url) {
    opened.push_back(url);
    return {};
}

void RecordingBackend::Refused(const std::string& url, const std::string& reason) {
    refused.push_back(RefusedUrl{url, reason});
}

bool RecordingBackend::TakeBackPress() {
    // Reading clears the flag, so a press is reported once, and several queued before one read
    // count as one.
    const bool pressed = backPending;
    backPending = false;
    return pressed;
}

void RecordingBackend::Clear() {
    opened.clear();
    refused.clear();
    sleepTimeouts.clear();
    quitRequests = 0;
    backPending = false;
}

}  // namespace device
