#include "encounter/FootStepControls.hpp"

#include "core/World.hpp"
#include "encounter/PlayerControl.hpp"
#include "physics/Collider.hpp"
#include "reflect/TypeInfo.hpp"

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

void FootStepControls::onTriggerEnter(Collider& other) {
    report(other);
}
void FootStepControls::onTriggerStay(Collider& other) {
    report(other);
}

void FootStepControls::report(Collider& other) {
    if (!other.object().compareTag("Player") || !MainCam) return;
    if (auto* pc = MainCam->getComponent<PlayerControl>()) pc->FloorZoneType = FloorZoneType;
}

} // namespace hm::game::encounter
