#pragma once
// PlayerHitEffect: the full-screen hit flash. The hit-flash clip animates `intensity`; every
// frame it becomes the opacity of the UI image on the parent object.

#include "engine/core/Behaviour.hpp"
#include "engine/core/SceneObject.hpp"

namespace hm::game::encounter {

class PlayerHitEffect : public core::Behaviour {
    HM_COMPONENT(PlayerHitEffect)
public:
    PlayerHitEffect() { setHooks(Update); }
    PlayerHitEffect(const PlayerHitEffect&) = default;

    /// Opacity of the flash, 0 invisible to 1 opaque.
    float intensity = 0.0f;

    void onUpdate() override;
};

} // namespace hm::game::encounter
