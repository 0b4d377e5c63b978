#pragma once
// TriggererExplosion: an object that explodes when the axe touches it. A plain one disappears
// in its explosion; a `Field` survives and re-arms its collider 3 s after a contact.

#include "core/Behaviour.hpp"
#include "core/Scene.hpp"
#include "core/SceneObject.hpp"

#include <memory>

namespace hm::game::encounter {

class TriggererExplosion : public Behaviour {
    HM_COMPONENT(TriggererExplosion)
public:
    TriggererExplosion() { setHooks(None); }
    TriggererExplosion(const TriggererExplosion&) = default;

    /// The explosion spawned.
    std::shared_ptr<Template> Explosion;
    /// Survive and re-arm after an explosion instead of disappearing.
    bool Field = false;

    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(const Collision& collision) override;

private:
    Routine ResetCollider();
};

} // namespace hm::game::encounter
