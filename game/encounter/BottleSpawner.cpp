/*
 * Counts frame time up to MaxTimeSpawn and then spawns a bottle and pushes it forward. In single
 * mode the spawner then removes its own object; in repeating mode it picks a new random force
 * before each throw and keeps counting.
 */
#include "game/encounter/BottleSpawner.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/Rigidbody.hpp"

namespace hm::game::encounter {

const reflect::TypeInfo& BottleSpawner::staticType() {
    static const auto info = reflect::TypeBuilder<BottleSpawner>("BottleSpawner")
                                 .field("BottlePref", &BottleSpawner::BottlePref)
                                 .field("OnZombie", &BottleSpawner::OnZombie)
                                 .field("Spawn", &BottleSpawner::Spawn)
                                 .field("timeSpawn", &BottleSpawner::timeSpawn)
                                 .field("MaxTimeSpawn", &BottleSpawner::MaxTimeSpawn)
                                 .field("speed", &BottleSpawner::speed)
                                 .build();
    return info;
}

void BottleSpawner::onUpdate() {
    const float dt = world().time().deltaTime;
    if (!OnZombie) {
        // Keeps an update that runs before the removal takes effect from throwing again.
        if (spawned) return;
        timeSpawn += dt;
        if (timeSpawn >= MaxTimeSpawn) {
            throwBottle();
            spawned = true;
            world().destroy(object());
        }
    } else {
        timeSpawn += dt;
        if (timeSpawn >= MaxTimeSpawn) {
            // Overwrites the configured speed, which therefore matters only for the single throw.
            speed = static_cast<float>(world().random().range(2700, 3500));
            throwBottle();
        }
    }
}

void BottleSpawner::throwBottle() {
    // Reset before the checks, so a spawner without a template waits a full interval before it
    // tries again.
    timeSpawn = 0.0f;
    if (!BottlePref || !BottlePref->root) return;
    core::SceneObject* bottle = world().spawn(*BottlePref, transform().position(), transform().rotation());
    if (!bottle) return;
    // A bottle without a Rigidbody still appears and counts as thrown, but gets no push.
    if (auto* body = bottle->getComponent<physics::Rigidbody>())
        body->addForce(transform().forward() * speed, physics::ForceMode::Force);
    ++thrown_;
}

} // namespace hm::game::encounter
