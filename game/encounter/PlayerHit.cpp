/*
 * Turns a trigger contact with an "Enemy" object into a PlayerKick request, which PlayerControl
 * serves and clears in its own update.
 */
#include "game/encounter/PlayerHit.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/Collider.hpp"
#include "game/encounter/PlayerControl.hpp"

namespace hm::game::encounter {

const reflect::TypeInfo& PlayerHit::staticType() {
    static const auto info =
        reflect::TypeBuilder<PlayerHit>("PlayerHit").field("MainCam", &PlayerHit::MainCam).build();
    return info;
}

void PlayerHit::onStart() {
    MainCam = world().find("Main Camera");
}

void PlayerHit::onTriggerEnter(physics::Collider& other) {
    // MainCam stays null if the lookup at start found nothing, and contacts are then ignored.
    if (!other.object().compareTag("Enemy") || !MainCam) return;
    if (auto* pc = MainCam->getComponent<PlayerControl>()) pc->PlayerKick = true;
}

} // namespace hm::game::encounter
