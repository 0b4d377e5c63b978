/*
 * Compares the device's stereo state with the last applied mode in each update and touches the two
 * lists only on a change. Activation applies the current mode without that comparison.
 */
#include "engine/xr/StereoSwitch.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/xr/XrDevice.hpp"

namespace hm::xr {

const reflect::TypeInfo& StereoSwitch::staticType() {
    static const auto info = reflect::TypeBuilder<StereoSwitch>("StereoSwitch")
                                 .field("flat", &StereoSwitch::flat)
                                 .field("stereo", &StereoSwitch::stereo)
                                 .build();
    return info;
}

void StereoSwitch::apply(bool stereoNow) {
    // The switch's own object is skipped in both lists, so it can't turn itself off.
    for (const auto& o : flat)
        if (o && o.get() != &object()) o->setActive(!stereoNow);
    for (const auto& o : stereo)
        if (o && o.get() != &object()) o->setActive(stereoNow);
    applied_ = stereoNow;
}

void StereoSwitch::onActivate() {
    applied_.reset();
    apply(world().service<XrDevice>().stereoActive());
}

void StereoSwitch::onUpdate() {
    const bool now = world().service<XrDevice>().stereoActive();
    // An empty applied_ differs from both modes.
    if (applied_ != now) apply(now);
}

} // namespace hm::xr
