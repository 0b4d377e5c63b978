#pragma once
// On-screen joystick: a finger pressed on the widget and dragged from its centre gives two axes
// in -1..1 (the offset over `handleRange` × half the widget's size, kept inside the unit circle).

#include "engine/core/Behaviour.hpp"
#include "engine/core/NotCopied.hpp"
#include "engine/ui/EventSystem.hpp"

#include <glm/glm.hpp>

namespace hm::ui {

/// How the stick reads a drag (scene-set; a spawn copies it).
struct JoystickSettings {
    /// Fraction of the half-size at which an axis reaches 1; above 0.
    float handleRange = 1.0f;
    /// Offsets below this magnitude read 0; 0..1.
    float deadZone = 0.0f;
};

namespace detail {
/// The axes the finger gives now; a copy starts centred.
struct JoystickAxes {
    glm::vec2 axes_{0.0f};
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
};

} // namespace hm::ui
