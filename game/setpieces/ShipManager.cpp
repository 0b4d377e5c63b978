/*
 * Hits only lower a number; the frame update sees when it has reached 0 or less and starts one
 * routine for the timed part of the sinking. The two share `sunk`: the routine sets it after its
 * first wait, and from then on the update lowers the hull until the routine destroys the object.
 */
#include "game/setpieces/ShipManager.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "game/frontend/Game.hpp"

namespace hm::game::setpieces {

const reflect::TypeInfo& ShipManager::staticType() {
    static const auto info = reflect::TypeBuilder<ShipManager>("ShipManager")
                                 .field("Sunk", &ShipManager::Sunk)
                                 .field("sunk", &ShipManager::sunk)
                                 .field("isPlayerShip", &ShipManager::isPlayerShip)
                                 .field("energy", &ShipManager::energy)
                                 .operation("hit", &ShipManager::hit)
                                 .build();
    return info;
}

void ShipManager::hit() {
    world().log().info("ship hitted");
    // No check here: a ship with 25 goes to 15, 5, then -5, and its next update starts the
    // sinking.
    energy -= kHitDamage;
}

void ShipManager::onUpdate() {
    if (energy > 0) return;
    if (Sunk) Sunk->setActive(true);
    // The lines above run again on every frame at 0 or below, so without this flag each frame
    // would start another routine.
    if (!sinkingStarted_) {
        sinkingStarted_ = true;
        startRoutine(sinking());
    }
    if (sunk) {
        core::Transform& t = transform();
        t.setPosition(t.position() - glm::vec3(0.0f, kSinkPerFrame, 0.0f));
    }
}

core::Routine ShipManager::sinking() {
    co_await core::waitSeconds(kSinkDelay);
    sunk = true;
    if (isPlayerShip) {
        core::SceneObject* player = world().find("FPSControllerPlayer");
        auto* game = player ? player->getComponent<frontend::Game>() : nullptr;
        if (game)
            game->gameOverUIShow();
        else
            world().log().error("ShipManager: no \"FPSControllerPlayer\" with a Game to show the game over");
    }
    co_await core::waitSeconds(kWreckLife);
    world().destroy(object());
}

} // namespace hm::game::setpieces
