#pragma once
// kit: small utilities that scene content and game behaviours build on — the first-person
// camera effects (head bob, jump bob, field-of-view kick), the camera spring arm and the
// loading-screen kit's button actions (LoadingScreenKit.hpp).
//
// The three camera effects are plain settings structs that a behaviour holds as scene-set
// fields and drives itself: the head bob is a function of the walking speed, the jump bob and
// the field-of-view kick are routines the owning behaviour starts (so they end with it).

#include "engine/core/Ref.hpp"
#include "engine/core/Routine.hpp"
#include "engine/render/Camera.hpp"

#include <glm/glm.hpp>

namespace hm::core {
class Transform;
class World;
} // namespace hm::core

namespace hm::kit {

/// Sways the camera while walking: sideways once per two steps, up and down once per step.
struct HeadBob {
    static const reflect::TypeInfo& staticType();

    /// Sideways sway amplitude, metres, 0 and up.
    float horizontalBobRange = 0.1f;
    /// Vertical bob amplitude, metres, 0 and up.
    float verticalBobRange = 0.1f;
    /// Vertical bobs per sideways sway (2 = one dip per step); above 0.
    float verticalToHorizontalRatio = 2.0f;

    /// Remembers the camera's resting local position and the distance of one step (metres).
    void setup(const core::Transform& camera, float stepInterval);
    /// Advances the bob by `speed` (metres per second) over `dt` seconds and returns the camera's
    /// local position: the resting position plus the sway.
    glm::vec3 doHeadBob(float speed, float dt);
    /// Position in the bob cycle. [Range: 0..1)
    float cycle() const { return cycle_; }
    const glm::vec3& restPosition() const { return rest_; }

private:
    glm::vec3 rest_{0.0f};
    float stepInterval_ = 1.0f;
    float cycle_ = 0.0f;
};

/// Dips the camera after landing: the offset rises to bobAmount over bobDuration and falls back
/// to 0 over bobDuration again.
struct JumpBob {
    static const reflect::TypeInfo& staticType();

    /// Time of each half of the dip, seconds; above 0 (the dip divides by it).
    float bobDuration = 0.2f;
    /// Depth of the dip, metres, 0 and up.
    float bobAmount = 0.1f;

    /// The current dip, metres (subtract it from the camera height). [Range: 0..bobAmount]
    float offset() const { return offset_; }
    /// The dip routine; start it on the owning behaviour. Restarting begins a new dip.
    core::Routine doBobCycle(const core::World& world);

private:
    float offset_ = 0.0f;
};

/// Widens the camera's field of view when running starts and narrows it back when it stops.
struct FovKick {
    static const reflect::TypeInfo& staticType();

    /// Extra field of view at full kick, degrees.
    float fovIncrease = 3.0f;
    /// Seconds to reach the full kick; above 0.
    float timeToIncrease = 1.0f;
    /// Seconds to return to the original field of view; above 0.
    float timeToDecrease = 1.0f;

    /// Takes the camera and its current field of view as the original.
    void setup(render::Camera& camera);
    /// Widening routine; continues from the current kick. Start it on the owning behaviour.
    core::Routine fovKickUp(const core::World& world);
    /// Narrowing routine; continues from the current kick. Start it on the owning behaviour.
    core::Routine fovKickDown(const core::World& world);
    /// How far the kick is applied. [Range: 0..1]
    float progress() const { return progress_; }
    float originalFov() const { return originalFov_; }

private:
    void apply();
    core::Ref<render::Camera> camera_;
    float originalFov_ = 60.0f;
    float progress_ = 0.0f;
};

} // namespace hm::kit
