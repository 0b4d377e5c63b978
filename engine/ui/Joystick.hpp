#pragma once
// On-screen joystick: a finger pressed on the widget and dragged from its centre gives two axes
// in -1..1 (the offset over `handleRange` × half the widget's size, kept inside the unit circle).

#include "engine/core/Behaviour.hpp"
#include "engine/ui/EventSystem.hpp"

#include <glm/glm.hpp>

namespace hm::ui {

class Joystick : public core::Behaviour,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public DragHandler {
    HM_COMPONENT(Joystick)
public:
    Joystick();
    Joystick(const Joystick& other);
    /// Fraction of the half-size at which an axis reaches 1. [Limit: > 0]
    float handleRange = 1.0f;
    /// Offsets below this magnitude read 0. [Range: 0..1]
    float deadZone = 0.0f;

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
    glm::vec2 axes_{0.0f};
};

} // namespace hm::ui
