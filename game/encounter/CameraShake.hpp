#pragma once
// CameraShake: shakes the main camera's rotation with a decaying random jitter. Every zombie
// carries one; the zombie raises `Shaking` (after optionally setting SetDensity and SetDecay)
// and the shake starts in the late pass once no shake of this component is running. While it
// shakes it suspends the mouse look (CameraRotation) on the camera's object.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Transform.hpp"

#include <glm/glm.hpp>

namespace hm::game::encounter {

class CameraRotation;

class CameraShake : public core::Behaviour {
    HM_COMPONENT(CameraShake)
public:
    CameraShake() { setHooks(LateUpdate); }
    CameraShake(const CameraShake&) = default;

    /// Shake request.
    bool Shaking = false;
    /// Intensity lost per frame during the current shake.
    float ShakeDecay = 0.0f;
    /// Copied to ShakeDecay when a shake starts.
    float SetDecay = 0.0f;
    /// Current intensity; the shake runs while it is above 0.
    float ShakeIntensity = 0.0f;
    /// Copied to ShakeIntensity when a shake starts.
    float SetDensity = 0.0f;
    /// The camera's position when the shake started.
    glm::vec3 OriginalPos{0.0f};
    /// The camera's rotation when the shake started, quaternion (x, y, z, w).
    glm::vec4 OriginalRot{0.0f, 0.0f, 0.0f, 1.0f};
    /// The main camera; looked up by name "Main Camera" at start.
    core::Ref<core::Transform> Cam;

    /// Starts a shake now from the camera's current pose.
    void DoShake();

    void onStart() override;
    void onLateUpdate() override;

private:
    core::Ref<CameraRotation> look_;
    bool suspendedLook_ = false;
};

} // namespace hm::game::encounter
