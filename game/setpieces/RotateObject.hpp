#pragma once
// RotateObject: spins its object about its own axes, y then x then z, each enabled axis at
// `speed` degrees per second — or, with `rand`, at its own speed, drawn anew every 4 s: x in
// [1, 50), y in [1, 100), z in [1, 1000) whole degrees per second. Until the first draw the
// scene's per-axis speeds apply.

#include "engine/core/Behaviour.hpp"

namespace hm::game::setpieces {

class RotateObject : public core::Behaviour {
    HM_COMPONENT(RotateObject)
public:
    RotateObject() { setHooks(Update); }
    RotateObject(const RotateObject&) = default;

    /// Seconds between two random draws.
    static constexpr float kDrawInterval = 4.0f;

    bool rot_x = false;
    bool rot_y = false;
    bool rot_z = false;
    /// Random per-axis speeds.
    bool rand = false;
    /// Degrees per second on every axis without `rand`.
    float speed = 0.0f;
    /// Degrees per second per axis with `rand`.
    float speed_X = 0.0f;
    float speed_Y = 0.0f;
    float speed_Z = 0.0f;
    /// Seconds since the last random draw.
    float timeRand = 0.0f;

    void onUpdate() override;
};

} // namespace hm::game::setpieces
