/*
 * Fires the player's broadside from a button or the space key and runs the cooldown between shots.
 * Both inputs end in fireRightCannons(), which tests the ready flag, starts the cooldown routine
 * and hands the component's fields to the shared broadside code.
 */
#include "game/setpieces/CannonsManager.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "game/setpieces/Broadside.hpp"

namespace hm::game::setpieces {

const reflect::TypeInfo& CannonsManager::staticType() {
    static const auto info = reflect::TypeBuilder<CannonsManager>("CannonsManager")
                                 .field("MuzzleFlash", &CannonsManager::MuzzleFlash)
                                 .field("CannonBallPref", &CannonsManager::CannonBallPref)
                                 .field("CannonBall", &CannonsManager::CannonBall)
                                 .field("Cannons", &CannonsManager::Cannons)
                                 .field("CannonEnd", &CannonsManager::CannonEnd)
                                 .field("FireDirection", &CannonsManager::FireDirection)
                                 .field("FireRightCannons", &CannonsManager::FireRightCannons)
                                 .field("canShootRightCannons", &CannonsManager::canShootRightCannons)
                                 .operation("fireRightCannons", &CannonsManager::fireRightCannons)
                                 .build();
    return info;
}

void CannonsManager::fireRightCannons() {
    if (!canShootRightCannons) return;
    // The lock goes on before the first cannon fires.
    startRoutine(coolDown());
    // The braces fill BroadsideFields in its declaration order. Several members share a type, so
    // swapping the effect with the ball would still compile.
    fireBroadside(world(), {MuzzleFlash, CannonBallPref, CannonBall, Cannons, CannonEnd, FireDirection});
}

core::Routine CannonsManager::coolDown() {
    canShootRightCannons = false;
    if (FireRightCannons) FireRightCannons->interactable = false;
    // Each broadside has its own routine, and they run independently: shots at 0 s and 4 s set the
    // flag again at 10 s and at 14 s.
    co_await core::waitSeconds(kCooldown);
    if (FireRightCannons) FireRightCannons->interactable = true;
    canShootRightCannons = true;
}

void CannonsManager::onUpdate() {
    if (!world().service<input::Input>().getKeyDown("space")) return;
    world().log().info("space key was pressed");
    // Raising the flag first lets the key get past the test in fireRightCannons(), which then
    // lowers it again through the cooldown.
    canShootRightCannons = true;
    fireRightCannons();
}

} // namespace hm::game::setpieces
