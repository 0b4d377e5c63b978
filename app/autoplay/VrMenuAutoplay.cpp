/*
 * Aims the gaze at the first plan entry on screen, searching from the top each frame, so no
 * progress through the plan is stored.
 */
#include "app/autoplay/VrMenuAutoplay.hpp"

#include "engine/ui/Canvas.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/xr/XrDevice.hpp"

namespace hm::bootstrap {

bool VrMenuAutoplay::play(core::World& world) {
    if (!world.findScene("VRMenu")) {
        lookingAt_.clear();
        return false;
    }
    // While the menu counts down ("Loading" on screen) there is nothing to choose yet.
    if (world.find("Loading")) return true;
    for (const std::string& name : plan) {
        core::SceneObject* control = world.find(name);
        if (!control) continue;
        auto& xr = world.service<xr::XrDevice>();
        xr.releaseGaze();
        // When lookAt returns false, the frame ends without logging or trying later entries, and
        // the next frame searches again.
        if (!xr.lookAt(ui::worldCenterOf(*control, world.service<ui::EventSystem>().screenSize())))
            return true;
        if (name != lookingAt_) {
            lookingAt_ = name;
            world.log().info("autoplay: look at '" + name + "'");
        }
        return true;
    }
    return true;
}

} // namespace hm::bootstrap
