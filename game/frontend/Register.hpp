#pragma once
// Type registration of the front end: the VR front door (consent, gaze pointer and buttons, the
// gaze main menu), the flat front door's screens, and what every level carries (the stage
// manager, the first-person rig's movement, the touch controls).

namespace hm::reflect {
class Registry;
}

namespace hm::game::frontend {

/// Adds the front end's component types to `r`.
void registerTypes(reflect::Registry& r);

} // namespace hm::game::frontend
