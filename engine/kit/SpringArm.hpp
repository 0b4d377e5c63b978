#pragma once
// SpringArm: keeps a camera `targetLength` metres behind its own object (the pivot), along the
// pivot's backward axis, easing the length at `lengthSpeed`. A probe, when set, shortens the arm
// to the free distance it reports (a sphere cast against the world, plugged in by game code so
// the kit needs no physics).

#include "engine/core/Behaviour.hpp"

#include <functional>
#include <glm/glm.hpp>

namespace hm::kit {

class SpringArm : public core::Behaviour {
    HM_COMPONENT(SpringArm)
public:
    /// Reports the free distance from `origin` along `direction` up to `length` (world space).
    using Probe = std::function<float(const glm::vec3& origin, const glm::vec3& direction, float length)>;

    SpringArm();
    SpringArm(const SpringArm& other);

    /// Wanted distance of the camera behind the pivot, metres. [Limit: >= 0]
    float targetLength = 1.0f;
    /// How fast the length follows the target, metres per second; 0 snaps at once. [Limit: >= 0]
    float lengthSpeed = 0.0f;
    /// The camera object; its first child when not set.
    core::Ref<core::SceneObject> camera;

    /// The arm's length now (after easing and the probe), metres.
    float currentLength() const { return current_; }
    void setProbe(Probe probe) { probe_ = std::move(probe); }

    void onStart() override;
    void onLateUpdate() override;

private:
    core::SceneObject* cameraObject() const;
    float current_ = -1.0f;
    float eased_ = -1.0f;
    Probe probe_;
};

} // namespace hm::kit
