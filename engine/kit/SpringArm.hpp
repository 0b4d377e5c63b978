#pragma once
// SpringArm: a camera boom. It keeps a camera `targetLength` metres behind its own object (the
// pivot), along the pivot's backward axis, and pulls the camera in when something is in the way.
//
// Each late update (frame step 7; list it after whatever moves the pivot in that step):
//   1. the wanted length eases towards `targetLength` at `lengthSpeed` (0 snaps at once);
//   2. a sphere of `probeRadius` is swept from the pivot along the boom, against the solid
//      colliders on `probeLayers` (trigger volumes never stop it). When it touches one, the
//      camera goes where the sphere touched: at once, so the view never sees through a wall;
//   3. a boom pulled in grows back from there at `lengthSpeed` once the way is clear again.
// The sweep starts at the pivot: what the pivot is already inside of is not seen (put the
// character the boom hangs from on a layer left out of `probeLayers`, and keep the pivot in the
// open). Without a physics world in the World, or with `probeRadius` 0, nothing pulls it in.

#include "engine/core/Behaviour.hpp"
#include "engine/core/NotCopied.hpp"
#include "engine/physics/Collision.hpp"

#include <functional>
#include <glm/glm.hpp>

namespace hm::kit {

struct SpringArmSettings {
    /// Wanted distance of the camera behind the pivot, metres, 0 and up.
    float targetLength = 1.0f;
    /// How fast the length follows the target and grows back after a collision, metres per
    /// second, 0 and up; 0 snaps at once.
    float lengthSpeed = 0.0f;
    /// The camera object; its first child when not set.
    core::Ref<core::SceneObject> camera;
    /// Radius of the sphere swept along the boom, metres, 0 and up: the room kept between the
    /// camera and a wall (about the camera's near-plane half-width); 0 switches collisions off.
    float probeRadius = 0.2f;
    /// Layers whose colliders stop the boom (a bit per layer). By default every layer but
    /// "Ignore Raycast".
    int probeLayers = static_cast<int>(physics::kDefaultRaycastLayers);
};

namespace detail {
/// The length the arm has eased to; a copy starts at its target.
struct SpringArmLength {
    float current_ = -1.0f;
    float eased_ = -1.0f;
    bool pulledIn_ = false;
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

    /// The arm's length now (after easing and collisions), metres.
    float currentLength() const { return current_; }
    /// True when something on the boom held the camera short of the wanted length last frame.
    bool isPulledIn() const { return pulledIn_; }
    /// Replaces the sphere cast with another test of the free distance (tests, special rigs).
    void setProbe(Probe probe) { probe_ = std::move(probe); }

    void onStart() override;
    void onLateUpdate() override;

private:
    core::SceneObject* cameraObject() const;
    // The free distance along the boom, or `length` when nothing is in the way.
    float freeLength(const glm::vec3& origin, const glm::vec3& direction, float length) const;
    // Plugged in by game code; a copy keeps it, like the settings.
    Probe probe_;
};

} // namespace hm::kit
