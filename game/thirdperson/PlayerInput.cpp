/*
 * Samples the input service at most once per frame and answers every getter from that sample. Each
 * getter and onUpdate() call read(), which compares the world's frame count with readFrame_: the
 * first call in a frame stores new values, later ones return them.
 */
#include "game/thirdperson/PlayerInput.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"

#include <cmath>

namespace hm::game::thirdperson {

const reflect::TypeInfo& PlayerInput::staticType() {
    static const auto info = reflect::TypeBuilder<PlayerInput>("PlayerInput").build();
    return info;
}

namespace {

// A stick or an axis set by a script may read NaN or overshoot; the movement takes -1..1.
float axisValue(float v) {
    // The finite test has to come first: fmin(1, NaN) is 1, so clamping alone would turn NaN into
    // full deflection. An infinite value gives 0 too, not ±1.
    return std::isfinite(v) ? std::fmax(-1.0f, std::fmin(1.0f, v)) : 0.0f;
}

} // namespace

void PlayerInput::read() const {
    // While not live, the last sample stays in place.
    if (!isLive()) return;
    const std::uint64_t frame = world().time().frameCount;
    if (frame == readFrame_) return;
    readFrame_ = frame;
    const auto& in = world().service<input::Input>();
    _attackInput = in.getMouseButtonDown(0);
    _specialAttackInput = in.getMouseButtonDown(1);
    _movementInput = {axisValue(in.getAxis("Horizontal")), axisValue(in.getAxis("Vertical"))};
    _jumpInput = in.getButton("Jump");
    _changeCameraModeInput = in.getKeyDown("F");
}

void PlayerInput::onUpdate() {
    read();
}

bool PlayerInput::AttackInput() const {
    read();
    return _attackInput;
}
bool PlayerInput::SpecialAttackInput() const {
    read();
    return _specialAttackInput;
}
glm::vec2 PlayerInput::MovementInput() const {
    read();
    return _movementInput;
}
bool PlayerInput::JumpInput() const {
    read();
    return _jumpInput;
}
bool PlayerInput::ChangeCameraModeInput() const {
    read();
    return _changeCameraModeInput;
}

} // namespace hm::game::thirdperson
