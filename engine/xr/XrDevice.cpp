#include "engine/xr/XrDevice.hpp"

#include "engine/core/SceneObject.hpp"
#include "engine/core/World.hpp"

namespace hm::xr {

XrDevice::XrDevice(core::World& world) : world_(world) {}

void XrDevice::loadDevice(const std::string& name) {
    if (!name.empty() && name != kCardboard) {
        world_.log().warning("XR: unknown device \"" + name + "\"; no device will be loaded");
        requested_.clear();
        return;
    }
    requested_ = name;
}

bool XrDevice::setGazeTargetByName(const std::string& nameOrPath) {
    gazeTarget_ = nullptr;
    if (nameOrPath.empty() || nameOrPath == "none") return true;
    core::SceneObject* target = world_.find(nameOrPath);
    if (!target) {
        world_.log().warning("XR: nothing named \"" + nameOrPath + "\" to gaze at");
        return false;
    }
    gazeTarget_ = target;
    return true;
}

void XrDevice::beginFrame() {
    loaded_ = requested_;
}

int XrDevice::eyeTextureWidth() const {
    return loaded_ == kCardboard ? kCardboardEyeWidth : 0;
}

int XrDevice::eyeTextureHeight() const {
    return loaded_ == kCardboard ? kCardboardEyeHeight : 0;
}

} // namespace hm::xr
