/*
 * Checks what the game asks of its device, keeps the accepted state and passes the system's share
 * to a back end. An address goes through Url::Parse, is rebuilt from its checked parts and only
 * then reaches the back end; a refused one goes to the log and to the back end's Refused instead.
 * Setters that check their input do so first and return false without changing state. Two frame
 * hooks link the back end to the world's loop from construction to destruction, one fetching its
 * back key and one polling it.
 */
#include "platform/device/Device.h"

#include <cstdio>

#include "platform/device/BuildUrl.h"
#include "platform/device/Url.h"

namespace device {

namespace {

constexpr std::size_t kMaxLoggedBytes = 200;
constexpr std::size_t kMaxPackageIdentifierLength = 255;

/// The address as it may appear inside one log line: quotes, backslashes, control characters and
/// non-ASCII bytes escaped, so an address carrying a newline cannot forge a second line, and cut
/// after kMaxLoggedBytes with its full length noted.
std::string Printable(std::string_view text) {
    std::string out = "\"";
    const std::string_view shown = text.substr(0, kMaxLoggedBytes);
    for (char c : shown) {
        // The cast matters where char is signed: byte 0xC3 would otherwise be negative and print
        // as more than two hex digits.
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20 || b >= 0x7F) {
            char esc[5];
            std::snprintf(esc, sizeof esc, "\\x%02X", b);
            out += esc;
        } else {
            out += c;
        }
    }
    out += '"';
    if (text.size() > shown.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Walks the dots one part at a time. "com.example.game" gives three parts and passes, "game" gives
// one and fails, and "com.example." fails because the part after its last dot is empty.
bool IsPackageIdentifier(std::string_view id) {
    if (id.empty() || id.size() > kMaxPackageIdentifierLength) return false;
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = id.find('.', start);
        const std::string_view part = id.substr(start, dot == std::string_view::npos ? id.npos : dot - start);
        if (part.empty() || !IsLetter(part.front())) return false;
        for (char c : part)
            if (!IsLetter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts >= 2;
}

}  // namespace

Device::Device(engine::World& world, std::unique_ptr<DeviceBackend> backend)
    : world(world), backend(backend ? std::move(backend) : std::make_unique<RecordingBackend>()) {
    // The lambda says this->backend because the plain name is the constructor's parameter, which
    // may already be moved from. Each run overwrites the flag, so a back-end press lasts until the
    // next input phase.
    inputHook = world.AddFrameHook(engine::FramePhase::Input,
                                   [this] { backendBackPressed = this->backend->TakeBackPress(); });
    pollHook = world.AddFrameHook(engine::FramePhase::EndOfFrame, [this] { this->backend->Poll(); });
}

// Both hooks capture this, so they have to go before the members they use are destroyed.
Device::~Device() {
    world.RemoveFrameHook(inputHook);
    world.RemoveFrameHook(pollHook);
}

bool Device::OpenURL(std::string_view url) {
    const engine::Result<Url> checked = Url::Parse(url);
    if (!checked) {
        Refuse(url, checked.Error());
        return false;
    }
    const std::string address = checked.Value().ToString();
    if (const engine::Result<void> opened = backend->Open(address); !opened) {
        world.log.Error("Device: could not open " + Printable(address) + ": " + opened.Error());
        return false;
    }
    return true;
}

// The log gets the escaped, shortened form, while the back end gets the full text as given.
void Device::Refuse(std::string_view url, const std::string& reason) {
    world.log.Error("Device: refused to open " + Printable(url) + ": " + reason);
    backend->Refused(std::string(url), reason);
}

bool Device::SetPackageIdentifier(std::string_view identifier) {
    if (!IsPackageIdentifier(identifier)) {
        world.log.Error("Device: refused the package identifier " + Printable(identifier) +
                        ": expected dot-separated parts such as com.example.game");
        return false;
    }
    packageIdentifier = std::string(identifier);
    return true;
}

std::string Device::StorePageUrl() const {
    return BuildUrl("https", k_StoreHost, k_StorePath, {{k_StoreQueryKey, packageIdentifier}});
}

void Device::Quit() {
    quitRequested = true;
    backend->QuitRequested();
}

bool Device::IsBackPressed() const {
    return backendBackPressed || world.input.GetKeyDown(engine::Key::Escape);
}

bool Device::SetScreenSize(int width, int height) {
    if (width < 1 || height < 1) {
        world.log.Error("Device: refused the screen size " + std::to_string(width) + "x" +
                        std::to_string(height) + ": both sides must be at least 1 pixel");
        return false;
    }
    screenWidth = width;
    screenHeight = height;
    return true;
}

bool Device::SetSleepTimeout(int value) {
    // Zero and values below -2 fail here; the two negative settings are let through by name first.
    if (value != kNeverSleep && value != kSystemSleepSetting && value < 1) {
        world.log.Error("Device: refused the sleep time-out " + std::to_string(value) +
                        ": expected -1 (never sleep), -2 (system setting) or a positive number of seconds");
        return false;
    }
    sleepTimeout = value;
    backend->SleepTimeoutSet(value);
    return true;
}

}  // namespace device
