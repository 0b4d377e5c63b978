/*
 * Turns the object a little on each update, by degrees per second times the frame time, so the
 * spin does not depend on the frame rate. With rand, the timer is checked and new speeds are drawn
 * before the turn, so a fresh draw already applies in the same frame.
 */
#include "game/setpieces/RotateObject.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

namespace hm::game::setpieces {

const reflect::TypeInfo& RotateObject::staticType() {
    static const auto info = reflect::TypeBuilder<RotateObject>("RotateObject")
                                 .field("rot_x", &RotateObject::rot_x)
                                 .field("rot_y", &RotateObject::rot_y)
                                 .field("rot_z", &RotateObject::rot_z)
                                 .field("rand", &RotateObject::rand)
                                 .field("speed", &RotateObject::speed)
                                 .unit("deg/s")
                                 .field("speed_X", &RotateObject::speed_X)
                                 .unit("deg/s")
                                 .field("speed_Y", &RotateObject::speed_Y)
                                 .unit("deg/s")
                                 .field("speed_Z", &RotateObject::speed_Z)
                                 .unit("deg/s")
                                 .field("timeRand", &RotateObject::timeRand)
                                 .unit("s")
                                 .build();
    return info;
}

void RotateObject::onUpdate() {
    const float dt = world().time().deltaTime;
    if (rand) {
        timeRand += dt;
        // timeRand is a scene field too, so a start value of 3 brings the first draw after 1 s
        // instead of 4.
        if (timeRand >= kDrawInterval) {
            auto& rnd = world().random();
            speed_X = static_cast<float>(rnd.range(1, 50));
            speed_Y = static_cast<float>(rnd.range(1, 100));
            speed_Z = static_cast<float>(rnd.range(1, 1000));
            // Starting again from zero drops the excess, so an interval can run up to a frame
            // over.
            timeRand = 0.0f;
        }
    }
    core::Transform& t = transform();
    // Rotations about different axes do not commute, so changing this order changes the motion
    // when several are enabled. At speed 90 and a 0.02 s frame, each enabled axis turns 1.8
    // degrees.
    if (rot_y) t.rotate({0.0f, 1.0f, 0.0f}, (rand ? speed_Y : speed) * dt);
    if (rot_x) t.rotate({1.0f, 0.0f, 0.0f}, (rand ? speed_X : speed) * dt);
    if (rot_z) t.rotate({0.0f, 0.0f, 1.0f}, (rand ? speed_Z : speed) * dt);
}

} // namespace hm::game::setpieces
