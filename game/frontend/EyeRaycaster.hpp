#pragma once
// EyeRaycaster: the gaze pointer for flat UI, on the gaze indicator. Every frame it casts the UI
// event system's ray from the centre of the eye image; a control that stays under it for
// `loadingTime` seconds is activated — a button (any submit handler at or above the hit) gets
// submit, a slider steps by `sliderIncrement` — while the indicator shows the dwell: the child
// "IndicatorFill" grows from nothing to full scale and takes on `activeColor`, the child
// "Center" brightens from black to white, both shaped by `curve`.
//
// One activation per dwell: the activated control is not activated again until the gaze leaves
// it (or finds nothing); meanwhile the indicator fades out over half the dwell time and the
// control gets pointer-exit every frame. A slider is the exception: it keeps stepping every
// `loadingTime` while looked at, and from within one step of the end snaps to full, then wraps
// to empty. Pointer-enter goes to a selectable control every frame of its dwell.
//
// With no XR device loaded there is no eye texture (0 x 0): the one image is then the screen,
// and the ray leaves from its centre.

#include "engine/core/Behaviour.hpp"
#include "engine/core/EasingCurve.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"

#include <glm/glm.hpp>

namespace hm::game::frontend {

class EyeRaycaster : public core::Behaviour {
    HM_COMPONENT(EyeRaycaster)
public:
    EyeRaycaster() { setHooks(Update); }

    /// Dwell time before activation, seconds.
    float loadingTime = 1.0f;
    /// Step added to a slider's normalised value (0..1) per activation.
    float sliderIncrement = 0.1f;
    /// Colour of the filled indicator, RGBA 0..1.
    glm::vec4 activeColor{1.0f, 1.0f, 1.0f, 1.0f};
    /// Maps the dwell progress (0..1) to the value used for scale and colour blending.
    core::EasingCurve curve;
    /// Game time (seconds) at which the current target activates.
    float endFocusTime = 0.0f;
    /// Dwell progress of the current frame, 0..1.
    float progress = 0.0f;
    core::Ref<ui::RectTransform> indicatorFillRT;
    core::Ref<ui::RawImage> indicatorFillRawImage;
    core::Ref<ui::RawImage> centerRawImage;
    /// The object under the pointer (none when nothing is).
    core::Ref<core::SceneObject> target;
    /// The object activated last; not activated again until the gaze leaves it.
    core::Ref<core::SceneObject> lastActivatedTarget;

    void onStart() override;
    void onUpdate() override;

private:
    void activate(core::SceneObject& hit, float now);
    void setFillScale(float s);
    void setFillColor(const glm::vec4& c);
    void setCenterColor(const glm::vec4& c);
};

} // namespace hm::game::frontend
