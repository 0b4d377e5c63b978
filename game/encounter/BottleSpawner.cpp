#include "encounter/BottleSpawner.hpp"

#include "core/World.hpp"
#include "physics/Rigidbody.hpp"
#include "reflect/TypeInfo.hpp"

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
            speed = static_cast<float>(world().random().range(2700, 3500));
            throwBottle();
        }
    }
}

void BottleSpawner::throwBottle() {
    timeSpawn = 0.0f;
    if (!BottlePref || !BottlePref->root) return;
    SceneObject& bottle = world().spawn(*BottlePref, transform().position(), transform().rotation());
    if (auto* body = bottle.getComponent<Rigidbody>())
        body->addForce(transform().forward() * speed, ForceMode::Force);
    ++thrown_;
}

} // namespace hm::game::encounter
