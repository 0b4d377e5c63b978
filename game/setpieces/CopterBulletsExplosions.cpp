/*
 * Flies a projectile forward and leaves explosions on the tagged objects it meets. The per-frame
 * sweep and the physics contact callback both feed strike(), which filters by tag and remembers
 * the colliders already hit. The projectile is not removed by a hit, only by the timed destroy set
 * at start.
 */
#include "game/setpieces/CopterBulletsExplosions.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/Collision.hpp"
#include "engine/physics/PhysicsWorld.hpp"

#include <algorithm>

namespace hm::game::setpieces {

const reflect::TypeInfo& CopterBulletsExplosions::staticType() {
    static const auto info = reflect::TypeBuilder<CopterBulletsExplosions>("CopterBulletsExplosions")
                                 .field("ExploPref", &CopterBulletsExplosions::ExploPref)
                                 .build();
    return info;
}

bool explodesOn(const core::SceneObject& object) {
    return object.compareTag("Enemy") || object.compareTag("Explos");
}

void CopterBulletsExplosions::onStart() {
    // At 300 m/s for 4 s the projectile reaches about 1200 m.
    world().destroy(object(), kLifetime);
}

void CopterBulletsExplosions::onUpdate() {
    core::Transform& t = transform();
    const glm::vec3 from = t.position();
    const float distance = kSpeed * world().time().deltaTime;
    t.translate(glm::vec3(0.0f, 0.0f, distance));
    // A frame with no elapsed time covers no distance and would give the ray a zero direction.
    if (distance <= 0.0f) return;
    // All hits are taken, not just the nearest, because the projectile flies on and may cross
    // several objects in one frame; at 0.02 s a frame covers 6 m.
    auto hits = world().service<physics::PhysicsWorld>().raycastAll(
        from, t.position() - from, distance, physics::kAllLayers, physics::QueryTriggers::Ignore);
    for (const auto& hit : hits)
        if (hit.object && hit.collider) strike(hit.collider, *hit.object, hit.point);
}

void CopterBulletsExplosions::onCollisionEnter(const physics::Collision& collision) {
    if (collision.object && collision.contactCount() > 0)
        strike(collision.collider, *collision.object, collision.contact(0).point);
}

void CopterBulletsExplosions::strike(physics::Collider* collider, const core::SceneObject& hitObject,
                                     const glm::vec3& point) {
    if (!explodesOn(hitObject)) return;
    if (std::any_of(struck_.begin(), struck_.end(), [&](const auto& r) { return r.get() == collider; }))
        return;
    // Recorded before the template test, so strikes() also counts a hit when no explosion is set.
    // The record also stops the sweep and a contact from both exploding on one collider.
    struck_.emplace_back(collider);
    if (ExploPref && ExploPref->root) world().spawn(*ExploPref, point, transform().rotation());
}

} // namespace hm::game::setpieces
