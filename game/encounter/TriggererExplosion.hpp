#pragma once
// TriggererExplosion: an object that explodes when the axe touches it. A plain one disappears
// in its explosion; a `Field` survives and re-arms its collider 3 s after a contact.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"

#include <memory>

namespace hm::game::encounter {

class TriggererExplosion : public core::Behaviour {
    HM_COMPONENT(TriggererExplosion)
public:
    TriggererExplosion() { setHooks(None); }
    TriggererExplosion(const TriggererExplosion&) = default;

    /// The explosion spawned.
    std::shared_ptr<core::Template> Explosion;
    /// Survive and re-arm after an explosion instead of disappearing.
    bool Field = false;

    void onTriggerEnter(physics::Collider& other) override;
    void onCollisionEnter(const physics::Collision& collision) override;

private:
    core::Routine ResetCollider();
};

} // namespace hm::game::encounter
