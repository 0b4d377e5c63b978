#pragma once
// BottleExplosion: a thrown bottle. It shatters into glass on meeting anything tagged
// "Explosions" and disappears 5 s after it was thrown otherwise.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"

#include <memory>

namespace hm::game::encounter {

class BottleExplosion : public core::Behaviour {
    HM_COMPONENT(BottleExplosion)
public:
    BottleExplosion() { setHooks(None); }
    BottleExplosion(const BottleExplosion&) = default;

    /// The shattered-glass effect.
    std::shared_ptr<core::Template> GlassPref;

    void onStart() override;
    void onTriggerEnter(physics::Collider& other) override;
};

} // namespace hm::game::encounter
