#pragma once
// AnimationSystem: the per-World service that advances every active clip player and animator in
// frame step 6 (after routines, before late updates), in the order they became active.

#include "engine/core/Ref.hpp"
#include "engine/core/Service.hpp"

#include <vector>

namespace hm::anim {

class ClipPlayer;
class Animator;

class AnimationSystem : public core::Service {
public:
    static constexpr int kPhaseOrder = core::service_order::kAnimation;
    explicit AnimationSystem(core::World& /*world*/) {}

    void animate(float dt) override;

    /// Called by the components themselves when they become active and enabled / stop being so.
    void add(ClipPlayer& player);
    void remove(ClipPlayer& player);
    void add(Animator& animator);
    void remove(Animator& animator);

    /// Registered (active and enabled) players and animators.
    std::size_t playerCount() const;
    std::size_t animatorCount() const;

private:
    std::vector<core::Ref<ClipPlayer>> players_;
    std::vector<core::Ref<Animator>> animators_;
};

} // namespace hm::anim
