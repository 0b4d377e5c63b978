#pragma once
// CHARACTER_DETAILS: the character screen — the two balances (gems and iron) and an info box.

#include "engine/core/Behaviour.hpp"

namespace hm::game::hq {

class CHARACTER_DETAILS : public core::Behaviour {
    HM_COMPONENT(CHARACTER_DETAILS)
public:
    CHARACTER_DETAILS() { setHooks(None); }
    CHARACTER_DETAILS(const CHARACTER_DETAILS&) = default;

    core::Ref<core::SceneObject> Money;
    core::Ref<core::SceneObject> Iron;
    core::Ref<core::SceneObject> InfoBoxText;

    void onActivate() override;
    /// Tells the player what hiring soldiers takes.
    void infoBox();
};

} // namespace hm::game::hq
