#pragma once
// PlayerInput: the character's controls for this frame, read once and shared by the other
// components of the character: both attacks (mouse buttons 0 and 1 going down), the stick or
// keys ("Horizontal", "Vertical", each -1..1), "Jump" held and key F going down.
//
// The controls are read the first time a property is asked for in a frame (or in this
// component's own update, whichever comes first), so every reader sees the same values and a
// press is seen in the frame it happens whatever order the components run in.

#include "engine/core/Behaviour.hpp"

#include <cstdint>
#include <glm/glm.hpp>

namespace hm::game::thirdperson {

class PlayerInput : public core::Behaviour {
    HM_COMPONENT(PlayerInput)
public:
    PlayerInput() { setHooks(Update); }

    /// Mouse button 0 went down this frame.
    bool AttackInput() const;
    /// Mouse button 1 went down this frame.
    bool SpecialAttackInput() const;
    /// ("Horizontal", "Vertical"): x right, y forward.
    glm::vec2 MovementInput() const;
    /// "Jump" is held.
    bool JumpInput() const;
    /// Key F went down this frame.
    bool ChangeCameraModeInput() const;

    void onUpdate() override;

private:
    void read() const;

    mutable bool _attackInput = false;
    mutable bool _specialAttackInput = false;
    mutable glm::vec2 _movementInput{0.0f};
    mutable bool _jumpInput = false;
    mutable bool _changeCameraModeInput = false;
    // The frame the values above belong to (0: never read).
    mutable std::uint64_t readFrame_ = 0;
};

} // namespace hm::game::thirdperson
