#pragma once
// The VR device switch: request a device, wait one frame for the device layer to load it, then
// set the VR-enabled flag. A switch is a routine of the behaviour that starts it, so it ends with
// that behaviour: an owner destroyed in the frame it started a switch leaves the device changed
// but the flag as it was.
//
// Components that switch the display mode derive from VrSwitchBehaviour (instead of Behaviour)
// and call EnableVR() / DisableVR(); the free functions serve components with another base.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Routine.hpp"

#include <string>

namespace hm::core {
class World;
} // namespace hm::core

namespace hm::game::foundation {

/// The device-switching routine: loads `newDevice` ("cardboard" or "" = none), waits one frame,
/// sets VR enabled to `enable`. Start it on the owning behaviour.
core::Routine LoadDevice(core::World& world, std::string newDevice, bool enable);
/// Starts LoadDevice("cardboard", true) on `owner`.
void EnableVR(core::Behaviour& owner);
/// Starts LoadDevice("", false) on `owner`.
void DisableVR(core::Behaviour& owner);

/// A behaviour that carries the VR switch as its own operations.
class VrSwitchBehaviour : public core::Behaviour {
protected:
    /// The switch routine, bound to this behaviour once started with startRoutine().
    core::Routine LoadDevice(std::string newDevice, bool enable);
    /// Switches to the "cardboard" device with VR on, one frame from now.
    void EnableVR() { foundation::EnableVR(*this); }
    /// Switches to no device with VR off, one frame from now.
    void DisableVR() { foundation::DisableVR(*this); }
};

} // namespace hm::game::foundation
