/*
 * Decides when a helicopter shoots and spawns its projectiles. One timer draws a template index at
 * random intervals, and index 0 switches a burst on; while it is on, a second timer spaces the
 * shots, and fire() spawns each from the current muzzle. The burst ends itself when its shot count
 * is reached and draws the length of the next one.
 */
#include "game/setpieces/CopterLogic.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

namespace hm::game::setpieces {

const reflect::TypeInfo& CopterLogic::staticType() {
    static const auto info = reflect::TypeBuilder<CopterLogic>("CopterLogic")
                                 .field("Spawners", &CopterLogic::Spawners)
                                 .field("Bullets", &CopterLogic::Bullets)
                                 .field("RandomSpawnerTime", &CopterLogic::RandomSpawnerTime)
                                 .unit("s")
                                 .field("MaxTime", &CopterLogic::MaxTime)
                                 .unit("s")
                                 .field("delayingTime", &CopterLogic::delayingTime)
                                 .unit("s")
                                 .field("BulletType", &CopterLogic::BulletType)
                                 .field("countBullets", &CopterLogic::countBullets)
                                 .field("MaxBullets", &CopterLogic::MaxBullets)
                                 .field("OrderSpawn", &CopterLogic::OrderSpawn)
                                 .field("SpawnRockets", &CopterLogic::SpawnRockets)
                                 .build();
    return info;
}

void CopterLogic::onStart() {
    auto& rnd = world().random();
    // Integer range() leaves out its upper bound, so this gives 5 to 9, and the burst length below
    // 1 to 3.
    MaxTime = static_cast<float>(rnd.range(5, 10));
    MaxBullets = rnd.range(1, 4);
}

void CopterLogic::onUpdate() {
    auto& rnd = world().random();
    const float dt = world().time().deltaTime;
    RandomSpawnerTime += dt;
    if (RandomSpawnerTime >= MaxTime) {
        BulletType = rnd.range(0, static_cast<int>(Bullets.size()));
        // Other indices start nothing, but they do not stop a running burst either. A burst of
        // three shots takes about 0.6 s, well under the shortest gap of 2 s, so BulletType
        // normally stays 0 until it ends; longer bursts could have it changed midway.
        if (BulletType == 0) SpawnRockets = true;
        MaxTime = static_cast<float>(rnd.range(2, 5));
        RandomSpawnerTime = 0.0f;
    }
    if (!SpawnRockets) return;
    // This timer runs only during a burst, so the first shot comes about 0.2 s after the tick, not
    // at once.
    delayingTime += dt;
    if (delayingTime < kShotInterval) return;
    ++countBullets;
    // Flips between 0 and 1 and is not reset between bursts: after an odd number of shots the next
    // burst opens with the other muzzle.
    OrderSpawn = OrderSpawn + 1 > 1 ? 0 : OrderSpawn + 1;
    fire();
    // Shots are counted before fire() runs, so a burst ends on time even when a muzzle or template
    // is absent and nothing spawns.
    if (countBullets >= MaxBullets) {
        SpawnRockets = false;
        countBullets = 0;
        MaxBullets = rnd.range(1, 4);
    }
    delayingTime = 0.0f;
}

void CopterLogic::fire() {
    const auto type = static_cast<std::size_t>(BulletType);
    const auto muzzleIndex = static_cast<std::size_t>(OrderSpawn);
    // Both indices are checked against their lists, since the scene may supply fewer than two
    // muzzles or leave entries empty.
    core::SceneObject* muzzle = muzzleIndex < Spawners.size() ? Spawners[muzzleIndex].get() : nullptr;
    const core::Template* bullet = type < Bullets.size() ? Bullets[type].get() : nullptr;
    if (!muzzle || !bullet || !bullet->root) {
        world().log().warning("CopterLogic '" + object().name() + "': no muzzle " +
                              std::to_string(OrderSpawn) + " or no projectile " + std::to_string(BulletType) +
                              " to fire");
        return;
    }
    world().spawn(*bullet, muzzle->transform().position(), muzzle->transform().rotation());
}

} // namespace hm::game::setpieces
