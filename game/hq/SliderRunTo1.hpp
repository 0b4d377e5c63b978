#pragma once
// SliderRunTo1: runs a bar from 0 up to its target at `speed` value units per second each time
// its object is shown. With isHealth the target is the stored health level / 10, so level 10
// fills the bar. The bar keeps the value it reached, which may pass the target by one frame's
// step.

#include "engine/core/Behaviour.hpp"
#include "engine/ui/Selectable.hpp"

namespace hm::game::hq {

class SliderRunTo1 : public core::Behaviour {
    HM_COMPONENT(SliderRunTo1)
public:
    SliderRunTo1() { setHooks(Update); }
    SliderRunTo1(const SliderRunTo1&) = default;

    /// The slider on this object (taken when the component starts).
    core::Ref<ui::Slider> slider;
    /// Value units per second.
    float speed = 1.0f;
    /// The value to run to (from the health level when isHealth).
    float maxValue = 1.0f;
    bool isHealth = false;
    /// True while running.
    bool b = false;

    void onActivate() override;
    void onStart() override;
    void onUpdate() override;

    /// The current value of the run (0 when not running).
    float value() const { return time; }

private:
    void takeTarget();
    float time = 0.0f;
};

} // namespace hm::game::hq
