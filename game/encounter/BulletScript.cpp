/*
 * Casts a ray from the bullet's own position each frame and lets the tag of the struck object
 * choose the effect. Nothing here moves the bullet, so the ray does all the reaching. A hit
 * requests removal at once, while the first update also schedules a removal that ends a bullet
 * which strikes nothing.
 */
#include "game/encounter/BulletScript.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "game/encounter/EncounterUtil.hpp"

namespace hm::game::encounter {

const reflect::TypeInfo& BulletScript::staticType() {
    static const auto info = reflect::TypeBuilder<BulletScript>("BulletScript")
                                 .field("maxDistance", &BulletScript::maxDistance)
                                 .field("decalHitWall", &BulletScript::decalHitWall)
                                 .field("floatInfrontOfWall", &BulletScript::floatInfrontOfWall)
                                 .field("bloodEffect", &BulletScript::bloodEffect)
                                 .field("ignoreLayer", &BulletScript::ignoreLayer)
                                 .build();
    return info;
}

void BulletScript::onUpdate() {
    // Inverted because the field lists layers to skip while the ray wants layers to test:
    // ignoreLayer 4 (bit 2) leaves every layer but 2, and 0 leaves them all.
    const physics::LayerMask mask = ~static_cast<physics::LayerMask>(ignoreLayer);
    auto found = world().service<physics::PhysicsWorld>().raycast(transform().position(),
                                                                  transform().forward(), maxDistance, mask);
    if (found && found->object) {
        hit = *found;
        if (core::SceneObject* decal = decalHitWall.get()) {
            // Turns the effect's +Z axis along the surface normal, away from the surface.
            const glm::quat facing = detail::lookRotation(hit.normal);
            if (hit.object->compareTag("LevelPart")) {
                // The offset along the normal keeps the decal from lying in the same plane as the
                // wall, where the two would flicker.
                world().spawn(*decal, hit.point + hit.normal * floatInfrontOfWall, facing);
            } else if (hit.object->compareTag("Dummie")) {
                if (core::SceneObject* blood = bloodEffect.get()) world().spawn(*blood, hit.point, facing);
            }
        }
        world().destroy(object());
    }
    // The first frame's schedule is the one that counts; later ones would only queue more.
    if (!expiryScheduled_) {
        world().destroy(object(), 0.1f);
        expiryScheduled_ = true;
    }
}

} // namespace hm::game::encounter
