// Web addresses: the checker, and the device's decision to open one. An address is opened exactly
// when the checker accepts it, in the form the checker gives back, and that form reads the same again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/device/Device.h"
#include "platform/device/Install.h"
#include "platform/device/RecordingBackend.h"
#include "platform/device/Url.h"
#include "platform/engine/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const engine::Result<device::Url> url = device::Url::Parse(text);
    if (!url && url.Error().empty()) std::abort();
    if (url) {
        const std::string again = url.Value().ToString();
        const engine::Result<device::Url> reparsed = device::Url::Parse(again);
        if (!reparsed || reparsed.Value().ToString() != again) std::abort();
        // Not compared with the text itself: a port written with leading zeros ("080") comes back
        // without them.
    }

    static engine::World* world = [] {
        auto* w = new engine::World();
        w->log.SetEcho(false);
        device::Install(*w, device::Backend::Recording);
        return w;
    }();
    device::Device* device = world->GetService<device::Device>();
    const bool opened = device->OpenURL(text);
    if (opened != url.Ok()) std::abort();
    if (opened && (device->Recorder()->Opened().size() != 1 ||
                   device->Recorder()->Opened().back() != url.Value().ToString()))
        std::abort();
    // Nothing may pile up from one input to the next: the fuzzing engine takes growth for a leak
    // and scans the whole heap for it.
    device->Recorder()->Clear();
    world->log.ClearEntries();
    return 0;
}
