/*
 * Turns pointer positions on the widget into two axes, moves the knob to match and passes changes
 * to the input layer. Presses and drags go through follow(), which converts pixels to a fraction
 * of the widget's half-size; release and deactivation pass zeros. Both routes meet in setAxes(),
 * which limits the values and calls publish(). There, published_ remembers what was last sent, so
 * an unchanged stick writes no axis.
 */
#include "engine/ui/Joystick.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"

#include <cmath>

namespace hm::ui {

const reflect::TypeInfo& Joystick::staticType() {
    static const auto info = reflect::TypeBuilder<Joystick>("Joystick")
                                 .field("handleRange", &Joystick::handleRange)
                                 .above(0.0)
                                 .field("deadZone", &Joystick::deadZone)
                                 .range(0.0, 1.0)
                                 .field("horizontalAxis", &Joystick::horizontalAxis)
                                 .field("verticalAxis", &Joystick::verticalAxis)
                                 .field("handle", &Joystick::handle)
                                 .build();
    return info;
}

Joystick::Joystick() {
    setHooks(None);
}

void Joystick::setAxes(float horizontal, float vertical) {
    glm::vec2 a{std::isnan(horizontal) ? 0.0f : horizontal, std::isnan(vertical) ? 0.0f : vertical};
    const float len = glm::length(a);
    // An offset of (3, 4) has length 5 and becomes (0.6, 0.8), so the direction survives. The dead
    // zone below is not rescaled: at 0.2, a length of 0.19 reads 0 while 0.21 stays 0.21.
    if (len > 1.0f) a /= len;
    if (len < deadZone) a = glm::vec2(0.0f);
    axes_ = a;
    publish();
}

void Joystick::publish() {
    if (RectTransform* knob = handle.get(); knob && isLive()) {
        const glm::vec2 screen = world().service<EventSystem>().screenSize();
        const auto* rt = object().getComponent<RectTransform>();
        const glm::vec2 half =
            rt ? rt->canvasRect(screen).size() * 0.5f * (handleRange > 0.0f ? handleRange : 1.0f)
               : glm::vec2(0.0f);
        // Canvas units, without the scale factor that follow() applies: an axis of 0.5 on a widget
        // 100 wide moves the knob by 25 at handleRange 1.
        knob->anchoredPosition = axes_ * half;
    }
    if (axes_ == published_) return;
    // Once it has held an axis it lets go of it even while its scene closes: the stick must not
    // stay pushed in the next scene. (Having published, it has reached its world before.)
    if (published_ == glm::vec2(0.0f) && !isLive()) return;
    auto& input = world().service<input::Input>();
    if (!horizontalAxis.empty() && axes_.x != published_.x) input.setAxis(horizontalAxis, axes_.x);
    if (!verticalAxis.empty() && axes_.y != published_.y) input.setAxis(verticalAxis, axes_.y);
    // Stored last, because both comparisons above need the previous values.
    published_ = axes_;
}

void Joystick::follow(glm::vec2 p) {
    Canvas* canvas = rootCanvasOf(object());
    auto* rt = object().getComponent<RectTransform>();
    if (!canvas || !rt || canvas->renderMode != RenderMode::ScreenSpace || !isLive()) return;
    const glm::vec2 screen = world().service<EventSystem>().screenSize();
    const float s = canvas->scaleFactor > 0.0f ? canvas->scaleFactor : 1.0f;
    const Rect r = rt->canvasRect(screen);
    const glm::vec2 half = r.size() * 0.5f * s * (handleRange > 0.0f ? handleRange : 1.0f);
    if (half.x <= 0.0f || half.y <= 0.0f) return;
    // The rectangle is scaled to the pointer's pixels. With centre 100, width 100, scale 2 and
    // handleRange 1, a pointer at 250 gives (250 - 200) / 100 = 0.5.
    setAxes((p.x - r.center().x * s) / half.x, (p.y - r.center().y * s) / half.y);
}

void Joystick::onPointerDown(const PointerEvent& e) {
    follow(e.position);
}
void Joystick::onDrag(const PointerEvent& e) {
    follow(e.position);
}
void Joystick::onPointerUp(const PointerEvent&) {
    setAxes(0.0f, 0.0f);
}
void Joystick::onDeactivate() {
    setAxes(0.0f, 0.0f);
}

} // namespace hm::ui
