#pragma once
// BottleExplosion: a thrown bottle. It shatters into glass on meeting anything tagged
// "Explosions" and disappears 5 s after it was thrown otherwise.

#include "core/Behaviour.hpp"
#include "core/Scene.hpp"
#include "core/SceneObject.hpp"

#include <memory>

namespace hm::game::encounter {

class BottleExplosion : public Behaviour {
    HM_COMPONENT(BottleExplosion)
public:
    BottleExplosion() { setHooks(None); }
    BottleExplosion(const BottleExplosion&) = default;

    /// The shattered-glass effect.
    std::shared_ptr<Template> GlassPref;

    void onStart() override;
    void onTriggerEnter(Collider& other) override;
};

} // namespace hm::game::encounter
