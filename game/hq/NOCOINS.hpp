#pragma once
// NOCOINS: the not-enough-gems screen, with the balance read when it is shown and the offer of
// a rewarded video (fired through HQMenu.fireRewardedVideo by the screen's button).

#include "engine/core/Behaviour.hpp"

namespace hm::game::hq {

class NOCOINS : public core::Behaviour {
    HM_COMPONENT(NOCOINS)
public:
    NOCOINS() { setHooks(None); }
    NOCOINS(const NOCOINS&) = default;

    core::Ref<core::SceneObject> Text;
    /// The balance read when the screen was shown.
    float money = 0.0f;

    void onActivate() override;
};

} // namespace hm::game::hq
