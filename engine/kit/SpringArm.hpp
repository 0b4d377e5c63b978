#pragma once
// SpringArm: keeps a camera `targetLength` metres behind its own object (the pivot), along the
// pivot's backward axis, easing the length at `lengthSpeed`. A probe, when set, shortens the arm
// to the free distance it reports (a sphere cast against the world, plugged in by game code so
// the kit needs no physics).

#include "engine/core/Behaviour.hpp"
#include "engine/core/NotCopied.hpp"

#include <functional>
#include <glm/glm.hpp>

namespace hm::kit {

struct SpringArmSettings {
    /// Wanted distance of the camera behind the pivot, metres, 0 and up.
    float targetLength = 1.0f;
    /// How fast the length follows the target, metres per second, 0 and up; 0 snaps at once.
    float lengthSpeed = 0.0f;
    /// The camera object; its first child when not set.
    core::Ref<core::SceneObject> camera;
};

namespace detail {
/// The length the arm has eased to; a copy starts at its target.
struct SpringArmLength {
    float current_ = -1.0f;
    float eased_ = -1.0f;
};
} // namespace detail

class SpringArm : public core::Behaviour,
                  public SpringArmSettings,
                  private core::NotCopied<detail::SpringArmLength> {
    HM_COMPONENT(SpringArm)
public:
    /// Reports the free distance from `origin` along `direction` up to `length` (world space).
    using Probe = std::function<float(const glm::vec3& origin, const glm::vec3& direction, float length)>;

    SpringArm();

    /// The arm's length now (after easing and the probe), metres.
    float currentLength() const { return current_; }
    void setProbe(Probe probe) { probe_ = std::move(probe); }

    void onStart() override;
    void onLateUpdate() override;

private:
    core::SceneObject* cameraObject() const;
    // Plugged in by game code; a copy keeps it, like the settings.
    Probe probe_;
};

} // namespace hm::kit
