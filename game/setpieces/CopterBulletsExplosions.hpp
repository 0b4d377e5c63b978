#pragma once
// CopterBulletsExplosions: a helicopter projectile. It flies straight along its own forward axis
// at 300 m/s and is removed 4 s after it starts. Where it strikes an object tagged "Enemy" or
// "Explos" it leaves a copy of `ExploPref` (at the point struck, with the projectile's own
// rotation) and flies on; anything else it passes through.
//
// At 300 m/s it covers 5 m in a 60 Hz frame, more than a zombie or a wall is thick, so contacts
// at the end of a physics step would miss most strikes. Each frame the segment it flew is swept
// instead (solid colliders of every layer; triggers ignored), and a contact the physics engine
// reports (for a projectile given a body of its own) counts the same way. A collider is struck
// once per projectile: a straight flight enters a convex body once.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/Scene.hpp"

#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace hm::game::setpieces {

class CopterBulletsExplosions : public core::Behaviour {
    HM_COMPONENT(CopterBulletsExplosions)
public:
    CopterBulletsExplosions() { setHooks(Update); }
    CopterBulletsExplosions(const CopterBulletsExplosions&) = default;

    /// Flight speed, metres per second.
    static constexpr float kSpeed = 300.0f;
    /// Seconds a projectile lives.
    static constexpr float kLifetime = 4.0f;

    /// The explosion copied where the projectile strikes.
    std::shared_ptr<core::Template> ExploPref;

    /// Strikes so far (explosions left).
    int strikes() const { return static_cast<int>(struck_.size()); }

    void onStart() override;
    void onUpdate() override;
    void onCollisionEnter(const physics::Collision& collision) override;

private:
    void strike(physics::Collider* collider, const core::SceneObject& object, const glm::vec3& point);
    std::vector<core::Ref<physics::Collider>> struck_;
};

/// True for the tags a helicopter projectile explodes on: "Enemy" and "Explos".
bool explodesOn(const core::SceneObject& object);

} // namespace hm::game::setpieces
