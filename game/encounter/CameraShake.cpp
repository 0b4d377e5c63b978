/*
 * Runs a small state machine in the late pass: a raised request captures the camera's pose and
 * loads the intensity, and the following late updates jitter the rotation around that pose until
 * the intensity runs out. The mouse look is switched off meanwhile, because it would write its own
 * angles over the jitter.
 */
#include "game/encounter/CameraShake.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "game/encounter/CameraRotation.hpp"

#include <glm/gtc/quaternion.hpp>

namespace hm::game::encounter {

const reflect::TypeInfo& CameraShake::staticType() {
    static const auto info = reflect::TypeBuilder<CameraShake>("CameraShake")
                                 .field("Shaking", &CameraShake::Shaking)
                                 .field("ShakeDecay", &CameraShake::ShakeDecay)
                                 .field("SetDecay", &CameraShake::SetDecay)
                                 .field("ShakeIntensity", &CameraShake::ShakeIntensity)
                                 .field("SetDensity", &CameraShake::SetDensity)
                                 .field("OriginalPos", &CameraShake::OriginalPos)
                                 .field("OriginalRot", &CameraShake::OriginalRot)
                                 .field("Cam", &CameraShake::Cam)
                                 .operation("DoShake", &CameraShake::DoShake)
                                 .build();
    return info;
}

void CameraShake::onStart() {
    if (core::SceneObject* cam = world().find("Main Camera")) {
        Cam = cam->transform();
        look_ = cam->getComponent<CameraRotation>();
    }
}

// Restarts from the present pose even during a shake, which makes a jittered rotation the new
// base. A request through the flag avoids this by waiting for the running shake to end.
void CameraShake::DoShake() {
    if (Cam) {
        OriginalPos = Cam->position();
        const glm::quat r = Cam->rotation();
        OriginalRot = {r.x, r.y, r.z, r.w};
    }
    ShakeIntensity = SetDensity;
    ShakeDecay = SetDecay;
    Shaking = true;
}

void CameraShake::onLateUpdate() {
    if (ShakeIntensity > 0.0f) {
        // Only a look that is on now is claimed; one already off belongs to whoever switched it
        // off.
        if (look_ && look_->enabled()) {
            look_->setEnabled(false);
            suspendedLook_ = true;
        }
        core::Random& rnd = world().random();
        const float d1 = rnd.range(-ShakeIntensity, ShakeIntensity);
        const float d2 = rnd.range(-ShakeIntensity, ShakeIntensity);
        const float d3 = rnd.range(-ShakeIntensity, ShakeIntensity);
        const float d4 = rnd.range(-ShakeIntensity, ShakeIntensity);
        // The constructor takes w first, while OriginalRot stores it last. Each frame starts from
        // the stored rotation, so the jitter does not pile up. At intensity 0.5 a component shifts
        // by at most 0.1.
        glm::quat q(OriginalRot.w + 0.2f * d4, OriginalRot.x + 0.2f * d1, OriginalRot.y + 0.2f * d2,
                    OriginalRot.z + 0.2f * d3);
        // The added noise breaks unit length, which a rotation needs, and a near-zero quaternion
        // cannot be normalized.
        if (Cam && glm::length(q) > 1e-6f) Cam->setRotation(glm::normalize(q));
        // Taken off per frame, not per second: 0.5 with a decay of 0.125 shakes for four frames.
        // The decay must be above 0 for the shake to end.
        ShakeIntensity -= ShakeDecay;
    } else if (Shaking) {
        DoShake();
        // Must follow DoShake, which raises the flag itself; otherwise the shake would repeat on
        // its own.
        Shaking = false;
    }
    // Only the shake that suspended the mouse look gives it back: with a shake component on
    // every zombie, idle ones would otherwise switch it on under a running shake every frame.
    if (ShakeIntensity <= 0.0f && suspendedLook_) {
        if (look_) look_->setEnabled(true);
        suspendedLook_ = false;
    }
}

} // namespace hm::game::encounter
