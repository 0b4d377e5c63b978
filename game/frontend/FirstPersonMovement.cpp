#include "game/frontend/FirstPersonMovement.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/xr/XrDevice.hpp"
#include "game/foundation/PrefKeys.hpp"

#include <glm/gtx/norm.hpp>

namespace hm::game::frontend {

namespace keys = foundation::prefkeys;

namespace {
// Below this the mover counts as standing: a grounded capsule pressed down every step settles
// with float noise of well under a millimetre per second.
constexpr float kStillSpeed = 1e-3f; // m/s

bool moving(const physics::CharacterController& cc) {
    return glm::length2(cc.velocity()) > kStillSpeed * kStillSpeed;
}
} // namespace

const reflect::TypeInfo& FirstPersonMovement::staticType() {
    using T = FirstPersonMovement;
    static const auto info = reflect::TypeBuilder<T>("FirstPersonMovement")
                                 .field("moveSpeed", &T::moveSpeed)
                                 .unit("m/s")
                                 .field("joystickMode", &T::joystickMode)
                                 .field("autoMove", &T::autoMove)
                                 .field("gazeMove", &T::gazeMove)
                                 .field("direction", &T::direction)
                                 .field("isMoving", &T::isMoving)
                                 .field("MoveIconUp", &T::MoveIconUp)
                                 .field("MoveIconDown", &T::MoveIconDown)
                                 .field("m_JumpSpeed", &T::m_JumpSpeed)
                                 .unit("m/s")
                                 .field("m_StickToGroundForce", &T::m_StickToGroundForce)
                                 .unit("m/s")
                                 .field("m_GravityMultiplier", &T::m_GravityMultiplier)
                                 .field("m_StepInterval", &T::m_StepInterval)
                                 .unit("m")
                                 .field("m_RunstepLenghten", &T::m_RunstepLenghten)
                                 .field("m_FootstepSounds", &T::m_FootstepSounds)
                                 .field("m_JumpSound", &T::m_JumpSound)
                                 .field("m_LandSound", &T::m_LandSound)
                                 .field("m_UseHeadBob", &T::m_UseHeadBob)
                                 .field("m_HeadBob", &T::m_HeadBob)
                                 .field("m_JumpBob", &T::m_JumpBob)
                                 .field("m_UseFovKick", &T::m_UseFovKick)
                                 .field("m_FovKick", &T::m_FovKick)
                                 .operation("move", &T::move)
                                 .operation("stop", &T::stop)
                                 .build();
    return info;
}

void FirstPersonMovement::move(int dir) {
    isMoving = true;
    direction = dir;
}

void FirstPersonMovement::stop() {
    isMoving = false;
}

void FirstPersonMovement::onStart() {
    const auto& prefs = world().service<prefs::Prefs>();
    moveSpeed = prefs.getFloat(std::string(keys::kSpeed), keys::kSpeedDefault);
    const int vr = prefs.getInt(std::string(keys::kVrPref), keys::kVrPrefMovementDefault);
    const int gamepad = prefs.getInt(std::string(keys::kGamepadPref), keys::kGamepadPrefDefault);
    if (vr == 1 && gamepad == 0) {
        gazeMove = true;
    } else {
        if (MoveIconUp) MoveIconUp->setActive(false);
        if (MoveIconDown) MoveIconDown->setActive(false);
    }
    if (gamepad == 0) joystickMode = false;

    m_CharacterController = object().getComponent<physics::CharacterController>();
    m_AudioSource = object().getComponent<audio::AudioSource>();
    m_Camera = render::Camera::main(world());
    if (!m_CharacterController)
        world().log().warning("FirstPersonMovement on '" + object().name() +
                              "' has no CharacterController beside it; it will not move");
    if (!m_Camera)
        world().log().warning("FirstPersonMovement on '" + object().name() +
                              "' finds no main camera to walk by; it will not move");
    if (render::Camera* cam = m_Camera.get()) {
        core::Transform& ct = cam->object().transform();
        m_OriginalCameraPosition = ct.localPosition;
        m_FovKick.setup(*cam);
        m_HeadBob.setup(ct, m_StepInterval);
    }
    m_StepCycle = 0.0f;
    m_NextStep = 0.0f;
    m_Jumping = false;
}

float FirstPersonMovement::GetInput() {
    const auto& in = world().service<input::Input>();
    const float horizontal = in.getAxis("Horizontal");
    float vertical = in.getAxis("Vertical");
    if (!joystickMode) vertical = isMoving ? static_cast<float>(direction) : 0.0f;
    if (autoMove) {
        isMoving = true;
        vertical = static_cast<float>(direction);
    } else {
        isMoving = false; // a move command is used up by the step that reads it
    }

    const bool wasWalking = m_IsWalking;
    m_IsWalking = !in.getKey("LeftShift");

    float speed = moveSpeed + 0.5f;
    if (gazeMove && !autoMove) speed += 4.0f;

    m_Input = glm::vec2(horizontal, vertical);
    if (glm::length2(m_Input) > 1.0f) m_Input = glm::normalize(m_Input);

    const physics::CharacterController* cc = m_CharacterController.get();
    if (m_IsWalking != wasWalking && m_UseFovKick && cc && moving(*cc)) {
        stopAllRoutines();
        startRoutine(m_IsWalking ? m_FovKick.fovKickDown(world()) : m_FovKick.fovKickUp(world()));
    }
    return speed;
}

void FirstPersonMovement::onPhysicsStep() {
    physics::CharacterController* cc = m_CharacterController.get();
    render::Camera* cam = m_Camera.get();
    if (!cc || !cam) return;
    const float dt = world().time().fixedDeltaTime;
    const float speed = GetInput();
    speed_ = speed;

    // The camera's axes as the player sees them: in a viewer the head turns the view on top of
    // the camera, so the player walks where they look.
    glm::quat view = cam->object().transform().rotation();
    if (const auto* xr = world().findService<xr::XrDevice>()) view = view * xr->viewHeadRotation();
    glm::vec3 desiredMove =
        view * glm::vec3(0.0f, 0.0f, 1.0f) * m_Input.y + view * glm::vec3(1.0f, 0.0f, 0.0f) * m_Input.x;

    // The ground under the capsule: a sphere of its radius cast down from its centre, as far as
    // half its height. Off the ground the motion stays horizontal.
    auto& physics = world().service<physics::PhysicsWorld>();
    const core::Transform& t = transform();
    const glm::vec3 centre = t.transformPoint(cc->center);
    glm::vec3 groundNormal(0.0f, 1.0f, 0.0f);
    if (auto hit = physics.sphereCast(centre, cc->radius, glm::vec3(0.0f, -1.0f, 0.0f), cc->height / 2.0f,
                                      physics::kAllLayers, physics::QueryTriggers::Ignore))
        groundNormal = hit->normal;
    const float wanted = glm::length(desiredMove);
    desiredMove -= groundNormal * glm::dot(desiredMove, groundNormal);
    // Looking along the ground normal leaves nothing to walk along: stand still. "Along" allows
    // for the cast's normal being good to about 1e-4, so the player does not dart off in
    // whatever direction that noise points.
    const float along = glm::length(desiredMove);
    desiredMove = along > 1e-3f * wanted && along > 0.0f ? desiredMove / along : glm::vec3(0.0f);

    m_MoveDir.x = desiredMove.x * speed;
    m_MoveDir.z = desiredMove.z * speed;

    if (cc->isGrounded()) {
        m_MoveDir.y = -m_StickToGroundForce;
        if (m_Jump) {
            m_MoveDir.y = m_JumpSpeed;
            PlayJumpSound();
            m_Jump = false;
            m_Jumping = true;
        }
    } else {
        m_MoveDir += physics.gravity() * m_GravityMultiplier * dt;
    }
    // What the mover pushes is pushed with the speed it came in at, not with what is left of
    // it after running into the thing.
    pushVelocity_ = cc->velocity();
    m_CollisionFlags = cc->move(m_MoveDir * dt);
    moved_ = true;

    ProgressStepCycle(speed);
    UpdateCameraPosition(speed);
}

void FirstPersonMovement::ProgressStepCycle(float speed) {
    const physics::CharacterController& cc = *m_CharacterController;
    const float dt = world().time().fixedDeltaTime;
    if (moving(cc) && (m_Input.x != 0.0f || m_Input.y != 0.0f))
        m_StepCycle += (glm::length(cc.velocity()) + speed * (m_IsWalking ? 1.0f : m_RunstepLenghten)) * dt;
    if (!(m_StepCycle > m_NextStep)) return;
    m_NextStep = m_StepCycle + m_StepInterval;
    PlayFootStepAudio();
}

void FirstPersonMovement::PlayFootStepAudio() {
    if (!m_CharacterController->isGrounded()) return;
    // Entry 0 holds the clip played last, so drawing from 1 upwards never repeats it. With a
    // single clip there is nothing to alternate with: it plays every step.
    if (m_FootstepSounds.size() < 2) {
        if (!m_FootstepSounds.empty()) playOnSource(m_FootstepSounds[0]);
        return;
    }
    const int n = world().random().range(1, static_cast<int>(m_FootstepSounds.size()));
    const auto idx = static_cast<std::size_t>(n);
    auto clip = m_FootstepSounds[idx];
    playOnSource(clip);
    m_FootstepSounds[idx] = m_FootstepSounds[0];
    m_FootstepSounds[0] = std::move(clip);
}

void FirstPersonMovement::UpdateCameraPosition(float speed) {
    if (!m_UseHeadBob) return;
    const physics::CharacterController& cc = *m_CharacterController;
    core::Transform& ct = m_Camera->object().transform();
    const float dt = world().time().fixedDeltaTime;
    if (moving(cc) && cc.isGrounded()) {
        glm::vec3 p = m_HeadBob.doHeadBob(
            glm::length(cc.velocity()) + speed * (m_IsWalking ? 1.0f : m_RunstepLenghten), dt);
        p.y -= m_JumpBob.offset();
        ct.localPosition = p;
    } else {
        ct.localPosition.y = m_OriginalCameraPosition.y - m_JumpBob.offset();
    }
}

void FirstPersonMovement::onUpdate() {
    physics::CharacterController* cc = m_CharacterController.get();
    if (!cc) return;
    if (!m_Jump) m_Jump = world().service<input::Input>().getButtonDown("Jump");
    if (!moved_) return; // before its first move the mover knows nothing of the ground

    const bool grounded = cc->isGrounded();
    if (!m_PreviouslyGrounded && grounded) {
        startRoutine(m_JumpBob.doBobCycle(world()));
        PlayLandingSound();
        m_MoveDir.y = 0.0f;
        m_Jumping = false;
    }
    if (!grounded && !m_Jumping && m_PreviouslyGrounded) m_MoveDir.y = 0.0f;
    m_PreviouslyGrounded = grounded;
}

void FirstPersonMovement::playOnSource(const std::shared_ptr<audio::AudioClip>& clip) {
    // One-shots: the rig's audio source keeps its own clip (the gun's shot plays through it).
    if (audio::AudioSource* source = m_AudioSource.get(); source && clip) source->playOneShot(clip);
}

void FirstPersonMovement::PlayJumpSound() {
    playOnSource(m_JumpSound);
}

void FirstPersonMovement::PlayLandingSound() {
    playOnSource(m_LandSound);
    m_NextStep = m_StepCycle + 0.5f;
}

void FirstPersonMovement::onControllerColliderHit(const physics::ControllerColliderHit& hit) {
    // Standing on a body does not push it.
    if (hit.controller && hit.controller->collisionFlags() == physics::CollisionFlags::Below) return;
    physics::Rigidbody* body = hit.rigidbody();
    if (!body || body->isKinematic) return;
    body->addForceAtPosition(pushVelocity_ * 0.1f, hit.point, physics::ForceMode::Impulse);
}

} // namespace hm::game::frontend
