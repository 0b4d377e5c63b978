#pragma once
// BottleSpawner: throws bottle projectiles from its object, once after a delay or repeatedly
// (from a thrower's hand), each pushed along the spawner's forward axis.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"

#include <memory>

namespace hm::game::encounter {

class BottleSpawner : public core::Behaviour {
    HM_COMPONENT(BottleSpawner)
public:
    BottleSpawner() { setHooks(Update); }
    BottleSpawner(const BottleSpawner&) = default;

    /// The bottle projectile to copy (a template with a Rigidbody on its root).
    std::shared_ptr<core::Template> BottlePref;
    /// Repeated throwing (true) or one delayed throw (false).
    bool OnZombie = false;
    bool Spawn = false;
    /// Seconds since the last throw.
    float timeSpawn = 0.0f;
    /// Seconds between throws (or before the single throw).
    float MaxTimeSpawn = 1.0f;
    /// Force pushed into a thrown bottle, newtons for one physics step.
    float speed = 0.0f;

    /// Bottles thrown by this spawner (tests).
    int thrown() const { return thrown_; }

    void onUpdate() override;

private:
    void throwBottle();
    bool spawned = false;
    int thrown_ = 0;
};

} // namespace hm::game::encounter
