#include "foundation/VrSwitch.hpp"

#include "core/World.hpp"
#include "xr/XrDevice.hpp"

namespace hm {

namespace vr {

Routine LoadDevice(World& world, std::string newDevice, bool enable) {
    XrDevice& xr = world.service<XrDevice>();
    xr.loadDevice(newDevice);
    // The device layer applies the change at the next frame begin.
    co_await waitFrame();
    xr.setEnabled(enable);
}

void EnableVR(Behaviour& owner) {
    owner.startRoutine(LoadDevice(owner.world(), XrDevice::kCardboard, true));
}

void DisableVR(Behaviour& owner) {
    owner.startRoutine(LoadDevice(owner.world(), "", false));
}

} // namespace vr

Routine VrSwitchBehaviour::LoadDevice(std::string newDevice, bool enable) {
    return vr::LoadDevice(world(), std::move(newDevice), enable);
}

} // namespace hm
