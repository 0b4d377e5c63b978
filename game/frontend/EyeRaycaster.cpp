/*
 * Turns looking at a control into pressing it. Each update casts a ray from the image centre and
 * takes one of three paths: no hit clears the state, the same object not yet activated advances
 * the dwell, and a new or already activated object fades the indicator. The paths share target,
 * lastActivatedTarget and the deadline endFocusTime, which moves a full loadingTime ahead when the
 * gaze reaches another object. Once the deadline is reached, activate offers the hit a submit and,
 * if no handler takes it, looks for a slider to step.
 */
#include "game/frontend/EyeRaycaster.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/xr/XrDevice.hpp"

#include <algorithm>

namespace hm::game::frontend {

const reflect::TypeInfo& EyeRaycaster::staticType() {
    using T = EyeRaycaster;
    static const auto info = reflect::TypeBuilder<T>("EyeRaycaster")
                                 .field("loadingTime", &T::loadingTime)
                                 // A dwell of no time would activate whatever the gaze crosses.
                                 .range(0.001, 3600.0, "s")
                                 .field("sliderIncrement", &T::sliderIncrement)
                                 .range(0.0, 1.0)
                                 .field("activeColor", &T::activeColor)
                                 .range(0.0, 1.0)
                                 .field("curve", &T::curve)
                                 .field("endFocusTime", &T::endFocusTime)
                                 .unit("s")
                                 .field("progress", &T::progress)
                                 .field("indicatorFillRT", &T::indicatorFillRT)
                                 .field("indicatorFillRawImage", &T::indicatorFillRawImage)
                                 .field("centerRawImage", &T::centerRawImage)
                                 .field("target", &T::target)
                                 .field("lastActivatedTarget", &T::lastActivatedTarget)
                                 .build();
    return info;
}

namespace {

const glm::vec4 kGray{0.5f, 0.5f, 0.5f, 1.0f};
const glm::vec4 kClear{0.0f, 0.0f, 0.0f, 0.0f};
const glm::vec4 kBlack{0.0f, 0.0f, 0.0f, 1.0f};
const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

glm::vec4 blend(const glm::vec4& from, const glm::vec4& to, float t) {
    // The clamp keeps a curve value outside 0..1 from pushing a colour past its end; setFillScale
    // receives the same value unclamped.
    return from + (to - from) * std::clamp(t, 0.0f, 1.0f);
}

// Tests the given object and not its parents. It gates pointer-enter and pointer-exit only;
// activation does not depend on it.
bool hasSelectable(const core::SceneObject& o) {
    return o.getComponent<ui::Selectable>() != nullptr;
}

} // namespace

void EyeRaycaster::onStart() {
    if (core::SceneObject* fill = object().findChild("IndicatorFill")) {
        indicatorFillRT = fill->getComponent<ui::RectTransform>();
        indicatorFillRawImage = fill->getComponent<ui::RawImage>();
    }
    if (core::SceneObject* center = object().findChild("Center"))
        centerRawImage = center->getComponent<ui::RawImage>();
    if (!indicatorFillRT || !indicatorFillRawImage || !centerRawImage)
        world().log().warning("EyeRaycaster on '" + object().name() +
                              "': the indicator needs children \"IndicatorFill\" (RectTransform, RawImage) "
                              "and \"Center\" (RawImage); it is not drawn");
    endFocusTime = static_cast<float>(world().time().time) + loadingTime;
}

// This and the two colour setters skip an empty reference, so dwelling and activation still work
// when the indicator's children are missing.
void EyeRaycaster::setFillScale(float s) {
    if (ui::RectTransform* rt = indicatorFillRT.get()) rt->transform().localScale = glm::vec3(s);
}
void EyeRaycaster::setFillColor(const glm::vec4& c) {
    if (ui::RawImage* img = indicatorFillRawImage.get()) img->color = c;
}
void EyeRaycaster::setCenterColor(const glm::vec4& c) {
    if (ui::RawImage* img = centerRawImage.get()) img->color = c;
}

void EyeRaycaster::onUpdate() {
    auto& events = world().service<ui::EventSystem>();
    const auto& xr = world().service<xr::XrDevice>();
    glm::ivec2 eye(xr.eyeTextureWidth(), xr.eyeTextureHeight());
    // No device, no eye texture: the screen is the only image (its corner would be (0, 0)).
    if (eye.x <= 0 || eye.y <= 0) eye = glm::ivec2(events.screenSize());
    ui::PointerEvent e;
    // The halves are integer divisions: an image 1081 wide gives x = 540.
    e.position = glm::vec2(static_cast<float>(eye.x / 2), static_cast<float>(eye.y / 2));
    e.button = 0;
    const auto hits = events.raycastAll(e.position, glm::vec2(eye));
    const float now = static_cast<float>(world().time().time);

    // Notifies whatever `target` holds at the time of the call, so it has to run before target is
    // cleared or replaced.
    auto exitTarget = [&] {
        if (core::SceneObject* t = target.get(); t && hasSelectable(*t))
            events.execute<ui::PointerExitHandler>(*t,
                                                   [&](ui::PointerExitHandler& h) { h.onPointerExit(e); });
    };

    if (hits.empty()) {
        // Looking at nothing forgets the last activation, so the same control can be dwelt on
        // again.
        lastActivatedTarget = nullptr;
        exitTarget();
        target = nullptr;
        setFillScale(0.0f);
        setCenterColor(kGray);
        endFocusTime = now + loadingTime;
        return;
    }
    core::SceneObject* h0 = hits.front().object;
    e.hit = h0;

    // The first frame on a new object fails this test and falls through to the code below, which
    // records the target and its deadline; the dwell shows from the next frame.
    if (h0 == target.get() && h0 != lastActivatedTarget.get()) {
        // Dwelling.
        const float t = std::clamp((endFocusTime - now) / loadingTime, 0.0f, 1.0f);
        progress = 1.0f - t;
        const float eased = curve.evaluate(progress);
        setFillScale(eased);
        setFillColor(blend(kClear, activeColor, eased));
        setCenterColor(blend(kBlack, kWhite, eased));
        if (hasSelectable(*h0))
            events.execute<ui::PointerEnterHandler>(*h0,
                                                    [&](ui::PointerEnterHandler& h) { h.onPointerEnter(e); });
        if (now >= endFocusTime) {
            // Must come before activate, which clears it again for a slider; in the other order a
            // slider would take one step and then count as already activated.
            lastActivatedTarget = target;
            activate(*h0, now);
        }
        return;
    }

    // A new target, or one already activated: the indicator fades out.
    exitTarget();
    // Only a new target moves the deadline. For an activated one the old deadline stays and serves
    // as the starting time of the fade.
    if (h0 != target.get()) {
        target = h0;
        endFocusTime = now + loadingTime;
    }
    // Doubling makes the fade last half a dwell: with loadingTime 1, a quarter second past the
    // deadline gives 0.5 and half a second gives 1. On a new target the deadline lies ahead, so
    // the negative result is clamped to 0.
    progress = std::clamp(2.0f * (now - endFocusTime) / loadingTime, 0.0f, 1.0f);
    const float eased = curve.evaluate(progress);
    setFillColor(blend(kWhite, kClear, eased));
    setCenterColor(blend(activeColor, kGray, eased));
}

void EyeRaycaster::activate(core::SceneObject& hit, float now) {
    auto& events = world().service<ui::EventSystem>();
    // Handlers may deactivate or destroy what was hit: hold it by reference.
    core::Ref<core::SceneObject> held(&hit);
    if (events.executeHierarchy<ui::SubmitHandler>(hit, [](ui::SubmitHandler& h) { h.onSubmit(); })) return;
    // The code below uses `hit` directly, so it must not go on once a handler has destroyed the
    // object.
    if (!held) return;
    ui::Slider* slider = hit.getComponentInParent<ui::Slider>();
    if (!slider) return;
    lastActivatedTarget = nullptr; // a slider keeps stepping while it is looked at
    // Restarts the dwell from now, so the next step comes a full loadingTime later.
    endFocusTime = now + loadingTime;
    const float v = slider->normalizedValue();
    // With a step of 0.1, a value of 0.85 goes to 0.95, then to exactly 1 because a full step no
    // longer fits, and from 1 back to 0.
    if (v < 1.0f - sliderIncrement)
        slider->setNormalizedValue(v + sliderIncrement);
    else
        slider->setNormalizedValue(v != 1.0f ? 1.0f : 0.0f);
}

} // namespace hm::game::frontend
