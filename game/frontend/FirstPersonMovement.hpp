#pragma once
// FirstPersonMovement: walks the player's rig through a level on its character mover, in the
// direction the main camera faces (turned by the head while the view follows it, in a viewer). Gravity,
// sticking to the ground, jumping, landing, a footstep cycle with random footsteps, head bob and a
// field-of-view kick around that.
//
// The movement mode is fixed when it starts, from the stored settings:
//
//   "VRPref" (default 1 here)  "GamepadPref" (default 0)  forward from          speed
//   1                          0                          move commands (gaze)  moveSpeed + 4.5
//                                                         (autoMove)            moveSpeed + 0.5
//   1                          not 0                      "Vertical" axis       moveSpeed + 0.5
//   not 1                      0                          move commands         moveSpeed + 0.5
//   not 1                      not 0                      "Vertical" axis       moveSpeed + 0.5
//
// The two move icons stay shown only in the first row. Sideways always comes from the
// "Horizontal" axis. A move command (move(dir)) lasts for one physics step unless autoMove is
// on: a gaze button bound to it calls it again every frame while it is looked at.
//
// Physics steps do the walking (input, direction, the mover's move, the step cycle, the camera);
// frames take the jump button and notice landing and walking off an edge.

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/core/NotCopied.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/kit/CameraKit.hpp"
#include "engine/physics/CharacterController.hpp"
#include "engine/render/Camera.hpp"

#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace hm::game::frontend {

namespace detail {
/// The walker's private state: a spawned copy starts standing, and finds its own mover,
/// camera and audio source when it starts.
struct FirstPersonState {
    glm::vec2 m_Input{0.0f};
    glm::vec3 m_MoveDir{0.0f};
    bool m_Jump = false;
    bool m_Jumping = false;
    // The rig starts standing: one placed on the ground does not land (thud, camera dip) when
    // its first move finds the ground; one placed in the air still lands when it comes down.
    bool m_PreviouslyGrounded = true;
    bool m_IsWalking = true;
    float m_StepCycle = 0.0f;
    float m_NextStep = 0.0f;
    glm::vec3 m_OriginalCameraPosition{0.0f};
    physics::CollisionFlags m_CollisionFlags = physics::CollisionFlags::None;
    core::Ref<physics::CharacterController> m_CharacterController;
    core::Ref<render::Camera> m_Camera;
    core::Ref<audio::AudioSource> m_AudioSource;
    float speed_ = 0.0f;
    glm::vec3 pushVelocity_{0.0f}; // the mover's velocity as the current move began, m/s
    bool moved_ = false;           // a physics step has moved the mover: its ground state means something
};
} // namespace detail

class FirstPersonMovement : public core::Behaviour,
                            public physics::ControllerHitReceiver,
                            private core::NotCopied<detail::FirstPersonState> {
    HM_COMPONENT(FirstPersonMovement)
public:
    FirstPersonMovement() { setHooks(Update | PhysicsStep); }
    FirstPersonMovement(const FirstPersonMovement&) = default;

    /// Base speed, metres per second; replaced at start by the stored "Speed".
    float moveSpeed = 1.0f;
    /// Forward motion from the "Vertical" axis; cleared at start when the gamepad setting is off.
    bool joystickMode = true;
    /// Walk forward continuously in `direction`.
    bool autoMove = false;
    /// Gaze movement: set at start when VR is on and the gamepad is off.
    bool gazeMove = false;
    /// Forward input of move commands and autoMove: 1 forward, negative backward.
    int direction = 1;
    /// A move command is active (for one physics step unless autoMove).
    bool isMoving = false;
    /// The gaze movement icons; deactivated at start unless gaze movement is on.
    core::Ref<core::SceneObject> MoveIconUp;
    core::Ref<core::SceneObject> MoveIconDown;
    /// Upward speed given by a jump, metres per second.
    float m_JumpSpeed = 10.0f;
    /// Downward speed while grounded, metres per second (keeps the mover on slopes and steps).
    float m_StickToGroundForce = 10.0f;
    /// Factor on the world gravity while airborne.
    float m_GravityMultiplier = 2.0f;
    /// Step-cycle distance between two footsteps (metres of cycle).
    float m_StepInterval = 5.0f;
    /// Step and bob lengthening while running (Left Shift held).
    float m_RunstepLenghten = 0.7f;
    /// Footstep sounds; entry 0 is the last one played. At least two for random footsteps.
    std::vector<std::shared_ptr<audio::AudioClip>> m_FootstepSounds;
    std::shared_ptr<audio::AudioClip> m_JumpSound;
    std::shared_ptr<audio::AudioClip> m_LandSound;
    bool m_UseHeadBob = true;
    kit::HeadBob m_HeadBob;
    kit::JumpBob m_JumpBob;
    bool m_UseFovKick = true;
    kit::FovKick m_FovKick;

    /// A move command: walk in `dir` for the next physics step (continuously with autoMove).
    void move(int dir);
    /// Ends a move command.
    void stop();

    void onStart() override;
    void onPhysicsStep() override;
    void onUpdate() override;
    void onControllerColliderHit(const physics::ControllerColliderHit& hit) override;

    // ---- state, for tests and tools ---------------------------------------------------------
    /// (sideways, forward) of the last physics step, length at most 1.
    glm::vec2 input() const { return m_Input; }
    /// The velocity applied in the last physics step, metres per second.
    const glm::vec3& moveDir() const { return m_MoveDir; }
    /// The speed of the last physics step, metres per second (before the ground projection).
    float lastSpeed() const { return speed_; }
    bool jumpPending() const { return m_Jump; }
    bool jumping() const { return m_Jumping; }
    bool walking() const { return m_IsWalking; }
    float stepCycle() const { return m_StepCycle; }
    float nextStep() const { return m_NextStep; }
    physics::CharacterController* mover() const { return m_CharacterController.get(); }

private:
    float GetInput();
    void ProgressStepCycle(float speed);
    void PlayFootStepAudio();
    void UpdateCameraPosition(float speed);
    void PlayJumpSound();
    void PlayLandingSound();
    void playOnSource(const std::shared_ptr<audio::AudioClip>& clip);
};

} // namespace hm::game::frontend
