/*
 * Fires a ship's cannons one after another within a single call. The field struct holds
 * references, so the last muzzle, aim point and ball are written straight into the ship component
 * that passed them.
 */
#include "game/setpieces/Broadside.hpp"

#include "engine/core/World.hpp"
#include "engine/physics/Rigidbody.hpp"

namespace hm::game::setpieces {

void fireBroadside(core::World& world, const BroadsideFields& ship) {
    for (std::size_t i = 0; i < ship.Cannons.size(); ++i) {
        core::SceneObject* cannon = ship.Cannons[i].get();
        if (!cannon) continue;
        core::SceneObject* muzzle = cannon->findChild("CannonEnd");
        core::SceneObject* aim = cannon->findChild("FireDirection");
        ship.CannonEnd.reset(muzzle);
        ship.FireDirection.reset(aim);
        if (!muzzle || !aim) {
            world.log().warning("broadside: cannon '" + cannon->name() +
                                "' has no \"CannonEnd\" or \"FireDirection\" child; it does not fire");
            continue;
        }
        const glm::vec3 at = muzzle->transform().position();
        if (ship.muzzleEffect && ship.muzzleEffect->root) {
            // The side depends on the list position, and empty entries still count: with entry 3
            // empty, entry 9 is still the first to get +90.
            const float roll = i < kFirstOtherSideCannon ? -90.0f : 90.0f;
            world.spawn(*ship.muzzleEffect, at, core::Transform::fromEuler({0.0f, 0.0f, roll}));
        }
        if (!ship.ball || !ship.ball->root) continue;
        core::SceneObject* ball = world.spawn(*ship.ball, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (!ball) continue; // refused by the World's object budget (logged there)
        ship.CannonBall.reset(ball);
        // The ball spawns unrotated, so it must be turned to the aim point before its forward axis
        // is read for the push.
        ball->transform().lookAt(aim->transform().position());
        if (auto* body = ball->getComponent<physics::Rigidbody>())
            body->addForce(ball->transform().forward() * kCannonBallForce, physics::ForceMode::Force);
    }
}

} // namespace hm::game::setpieces
