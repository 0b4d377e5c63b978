/*
 * Flips stereo on each V press, taking the current state from the device itself.
 */
#include "app/VrToggle.hpp"

#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/xr/XrDevice.hpp"

namespace hm::bootstrap {

void VrToggle::beforeUpdate(float) {
    if (!world_.service<input::Input>().getKeyDown("V")) return;
    auto& xr = world_.service<xr::XrDevice>();
    const bool on = !xr.stereoActive();
    // Only turning VR on may load a device; turning it off skips this.
    if (on && xr.requestedDeviceName() != xr::XrDevice::kCardboard) xr.loadDevice(xr::XrDevice::kCardboard);
    xr.setEnabled(on);
    world_.log().info(on ? "VR on (V)" : "VR off (V)");
}

} // namespace hm::bootstrap
