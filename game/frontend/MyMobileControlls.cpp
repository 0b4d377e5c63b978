/*
 * Turns touch input into velocity on the object's rigid body. The widgets are looked up once at
 * start, and each update sets the horizontal motion first and then handles the jump on top of it.
 */
#include "game/frontend/MyMobileControlls.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/Rigidbody.hpp"

namespace hm::game::frontend {

const reflect::TypeInfo& MyMobileControlls::staticType() {
    using T = MyMobileControlls;
    static const auto info = reflect::TypeBuilder<T>("MyMobileControlls")
                                 .field("joystick", &T::joystick)
                                 .field("joybutton", &T::joybutton)
                                 .field("jump", &T::jump)
                                 .build();
    return info;
}

void MyMobileControlls::onStart() {
    joystick = world().findObjectOfType<ui::Joystick>();
    joybutton = world().findObjectOfType<JoyButton>();
}

void MyMobileControlls::onUpdate() {
    auto* body = object().getComponent<physics::Rigidbody>();
    if (!body) return;
    const ui::Joystick* stick = joystick.get();
    const float h = stick ? stick->Horizontal() : 0.0f;
    const float v = stick ? stick->Vertical() : 0.0f;
    // A stick at (0.5, -1) with a vertical speed of -3 gives (50, -3, -100); a missing stick reads
    // as zero and halts horizontal motion.
    body->setVelocity({h * 100.0f, body->velocity().y, v * 100.0f});

    const bool pressed = joybutton && joybutton->Pressed;
    // Acts on the change, not the held state, so `jump` must be cleared on release before another
    // press counts.
    if (!jump && pressed) {
        jump = true;
        body->setVelocity(body->velocity() + glm::vec3(0.0f, 10.0f, 0.0f));
    } else if (jump && !pressed) {
        jump = false;
    }
}

} // namespace hm::game::frontend
