#pragma once
// On-screen joystick: a finger pressed on the widget and dragged from its centre gives two axes
// in -1..1 (the offset over `handleRange` × half the widget's size, kept inside the unit circle).
// The stick lets go (both axes 0) when the pointer goes up or the widget is deactivated.
//
// It can stand in for a pad's stick: with `horizontalAxis` / `verticalAxis` set it also holds
// those axes of the input layer at its values (written when they change, so a keyboard or pad
// driving the same axes is not overwritten while the stick rests). A `handle` element is moved
// to show the offset.

#include "engine/core/Behaviour.hpp"
#include "engine/core/NotCopied.hpp"
#include "engine/core/Ref.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/EventSystem.hpp"

#include <glm/glm.hpp>
#include <string>

namespace hm::ui {

/// How the stick reads a drag and what it drives (scene-set; a spawn copies it).
struct JoystickSettings {
    /// Fraction of the half-size at which an axis reaches 1; above 0.
    float handleRange = 1.0f;
    /// Offsets below this magnitude read 0; 0..1.
    float deadZone = 0.0f;
    /// Input axes held at the stick's values ("" = none), e.g. "Horizontal" and "Vertical".
    std::string horizontalAxis;
    std::string verticalAxis;
    /// The knob: placed at the stick's offset from the widget's centre (canvas units).
    core::Ref<RectTransform> handle;
};

namespace detail {
/// The axes the finger gives now and what the input axes were last set to; a copy starts
/// centred.
struct JoystickAxes {
    glm::vec2 axes_{0.0f};
    glm::vec2 published_{0.0f};
};
} // namespace detail

class Joystick : public core::Behaviour,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public DragHandler,
                 public JoystickSettings,
                 private core::NotCopied<detail::JoystickAxes> {
    HM_COMPONENT(Joystick)
public:
    Joystick();

    /// Sideways axis. [Range: -1..1]
    float Horizontal() const { return axes_.x; }
    /// Forward axis. [Range: -1..1]
    float Vertical() const { return axes_.y; }
    /// Sets both axes directly (tests, gamepad mirroring); kept inside the unit circle.
    void setAxes(float horizontal, float vertical);

    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onDeactivate() override;

private:
    void follow(glm::vec2 screenPosition);
    void publish();
};

} // namespace hm::ui
