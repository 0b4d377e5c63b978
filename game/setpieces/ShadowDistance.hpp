#pragma once
// ShadowDistance: sets how far away shadows are drawn, for the level that carries it, when it
// is created. A later change of the quality level sets that level's own distance again.

#include "engine/core/Behaviour.hpp"

namespace hm::game::setpieces {

class ShadowDistance : public core::Behaviour {
    HM_COMPONENT(ShadowDistance)
public:
    ShadowDistance() { setHooks(None); }
    ShadowDistance(const ShadowDistance&) = default;

    /// Metres up to which shadows are drawn.
    float shadowDistance = 2000.0f;

    void onCreate() override;
};

} // namespace hm::game::setpieces
