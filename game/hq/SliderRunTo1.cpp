/*
 * Animates a slider upwards from frame to frame until it reaches a target. Showing the object sets
 * the running flag and refreshes the target; the update then advances the value, pushes it to the
 * slider and clears the flag at the end.
 */
#include "game/hq/SliderRunTo1.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/prefs/Prefs.hpp"
#include "game/foundation/PrefKeys.hpp"
#include "game/hq/Prices.hpp"

namespace hm::game::hq {

namespace keys = foundation::prefkeys;

const reflect::TypeInfo& SliderRunTo1::staticType() {
    using T = SliderRunTo1;
    static const auto info = reflect::TypeBuilder<T>("SliderRunTo1")
                                 .field("slider", &T::slider)
                                 .field("speed", &T::speed)
                                 .unit("1/s")
                                 .field("maxValue", &T::maxValue)
                                 .field("isHealth", &T::isHealth)
                                 .field("b", &T::b)
                                 .build();
    return info;
}

void SliderRunTo1::takeTarget() {
    if (!isHealth) return;
    const int level =
        world().service<prefs::Prefs>().getInt(std::string(keys::kHealthLevel), keys::kHealthLevelDefault);
    // Both operands are cast because integer division would give 0 below the top level; level 4 of
    // 10 gives 0.4.
    maxValue = static_cast<float>(level) / static_cast<float>(kMaxHealthLevel);
}

void SliderRunTo1::onActivate() {
    b = true;
    takeTarget();
}

void SliderRunTo1::onStart() {
    takeTarget();
    slider.reset(object().getComponent<ui::Slider>());
}

void SliderRunTo1::onUpdate() {
    if (!b) return;
    time += world().time().deltaTime * speed;
    if (auto* s = slider.get()) s->setValue(time);
    // Checked after the slider is set, so the bar keeps its last value while the counter returns
    // to 0 for the next run.
    if (time >= maxValue) {
        b = false;
        time = 0.0f;
    }
}

} // namespace hm::game::hq
