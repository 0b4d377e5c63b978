#include "encounter/BulletScript.hpp"

#include "core/World.hpp"
#include "encounter/EncounterUtil.hpp"
#include "physics/PhysicsWorld.hpp"
#include "reflect/TypeInfo.hpp"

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
    const LayerMask mask = ~static_cast<LayerMask>(ignoreLayer);
    auto found = world().service<PhysicsWorld>().raycast(transform().position(), transform().forward(),
                                                         maxDistance, mask);
    if (found && found->object) {
        hit = *found;
        if (SceneObject* decal = decalHitWall.get()) {
            const glm::quat facing = detail::lookRotation(hit.normal);
            if (hit.object->compareTag("LevelPart")) {
                world().spawn(*decal, hit.point + hit.normal * floatInfrontOfWall, facing);
            } else if (hit.object->compareTag("Dummie")) {
                if (SceneObject* blood = bloodEffect.get()) world().spawn(*blood, hit.point, facing);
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
