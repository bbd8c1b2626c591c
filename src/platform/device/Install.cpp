/*
 * Builds a Device and hands its ownership to the world; the enum overload only picks the back end,
 * recording for anything but Desktop, and forwards to the other.
 */
#include "platform/device/Install.h"

#include "platform/device/DesktopBackend.h"
#include "platform/device/RecordingBackend.h"

namespace device {

Device& Install(engine::World& world, Backend backend) {
    if (backend == Backend::Desktop) return Install(world, std::make_unique<DesktopBackend>());
    return Install(world, std::make_unique<RecordingBackend>());
}

Device& Install(engine::World& world, std::unique_ptr<DeviceBackend> backend) {
    return world.SetService(std::make_unique<Device>(world, std::move(backend)));
}

}  // namespace device
