/*
 * Changes the VR device in a routine that requests it, waits a frame and then sets the enabled
 * flag. The enable and disable helpers only start that routine, so the switch is not complete when
 * they return.
 */
#include "game/foundation/VrSwitch.hpp"

#include "engine/core/World.hpp"
#include "engine/xr/XrDevice.hpp"

namespace hm::game::foundation {

core::Routine LoadDevice(core::World& world, std::string newDevice, bool enable) {
    xr::XrDevice& xr = world.service<xr::XrDevice>();
    xr.loadDevice(newDevice);
    // The device layer applies the change at the next frame begin.
    co_await core::waitFrame();
    xr.setEnabled(enable);
}

void EnableVR(core::Behaviour& owner) {
    owner.startRoutine(LoadDevice(owner.world(), xr::XrDevice::kCardboard, true));
}

void DisableVR(core::Behaviour& owner) {
    owner.startRoutine(LoadDevice(owner.world(), "", false));
}

core::Routine VrSwitchBehaviour::LoadDevice(std::string newDevice, bool enable) {
    // The qualifier is needed because this member hides the free function of the same name.
    return foundation::LoadDevice(world(), std::move(newDevice), enable);
}

} // namespace hm::game::foundation
