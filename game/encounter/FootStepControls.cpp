/*
 * Copies the zone's footstep type into the main camera's PlayerControl on each enter and stay
 * contact with the player. Nothing is reset on leaving, so the last type holds until another zone
 * reports.
 */
#include "game/encounter/FootStepControls.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/Collider.hpp"
#include "game/encounter/PlayerControl.hpp"

namespace hm::game::encounter {

const reflect::TypeInfo& FootStepControls::staticType() {
    static const auto info = reflect::TypeBuilder<FootStepControls>("FootStepControls")
                                 .field("FloorZoneType", &FootStepControls::FloorZoneType)
                                 .build();
    return info;
}

void FootStepControls::onStart() {
    MainCam = world().find("Main Camera");
}

void FootStepControls::onTriggerEnter(physics::Collider& other) {
    report(other);
}
// Repeating the report lets a zone the player still stands in take over again after an overlapping
// one is left.
void FootStepControls::onTriggerStay(physics::Collider& other) {
    report(other);
}

void FootStepControls::report(physics::Collider& other) {
    if (!other.object().compareTag("Player") || !MainCam) return;
    if (auto* pc = MainCam->getComponent<PlayerControl>()) pc->FloorZoneType = FloorZoneType;
}

} // namespace hm::game::encounter
