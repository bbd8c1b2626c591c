#pragma once
#include <memory>

#include "platform/device/Device.h"
#include "platform/device/DeviceBackend.h"
#include "platform/engine/World.h"

namespace device {

/// Which back end `Install` gives the device.
enum class Backend {
    Recording,  ///< opens nothing, records every request (tests and headless runs)
    Desktop,    ///< opens addresses with the desktop's opener program; only when asked for
};

/// Adds a device service to `world`, replacing one already there, and returns it. The recording
/// back end is the default so that nothing a test or a headless run does can open a browser.
Device& Install(engine::World& world, Backend backend = Backend::Recording);

/// As above with a back end built by the caller (a desktop back end with a stand-in program, say).
Device& Install(engine::World& world, std::unique_ptr<DeviceBackend> backend);

}  // namespace device
