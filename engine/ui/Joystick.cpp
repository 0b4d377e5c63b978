#include "engine/ui/Joystick.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Canvas.hpp"

#include <cmath>

namespace hm::ui {

const reflect::TypeInfo& Joystick::staticType() {
    static const auto info = reflect::TypeBuilder<Joystick>("Joystick")
                                 .field("handleRange", &Joystick::handleRange)
                                 .above(0.0)
                                 .field("deadZone", &Joystick::deadZone)
                                 .range(0.0, 1.0)
                                 .build();
    return info;
}

Joystick::Joystick() {
    setHooks(None);
}

void Joystick::setAxes(float horizontal, float vertical) {
    glm::vec2 a{std::isnan(horizontal) ? 0.0f : horizontal, std::isnan(vertical) ? 0.0f : vertical};
    const float len = glm::length(a);
    if (len > 1.0f) a /= len;
    if (len < deadZone) a = glm::vec2(0.0f);
    axes_ = a;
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
    setAxes((p.x - r.center().x * s) / half.x, (p.y - r.center().y * s) / half.y);
}

void Joystick::onPointerDown(const PointerEvent& e) {
    follow(e.position);
}
void Joystick::onDrag(const PointerEvent& e) {
    follow(e.position);
}
void Joystick::onPointerUp(const PointerEvent&) {
    axes_ = glm::vec2(0.0f);
}
void Joystick::onDeactivate() {
    axes_ = glm::vec2(0.0f);
}

} // namespace hm::ui
