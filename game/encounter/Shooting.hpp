#pragma once
// Shooting: the player's gun. While the primary button is held it fires every MaxTiming
// seconds with a flickering muzzle light, particles and sounds; each shot is resolved in the
// next physics step as a ray from the muzzle that hurts the zombie whose hit volume it meets.
// An empty magazine clicks and asks PlayerControl for a reload while reserve bullets remain.

#include "engine/audio/AudioClip.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/ParticleSystem.hpp"

#include <memory>
#include <vector>

namespace hm::game::encounter {

class Shooting : public core::Behaviour {
    HM_COMPONENT(Shooting)
public:
    Shooting() { setHooks(Update | PhysicsStep); }
    Shooting(const Shooting&) = default;

    /// The muzzle-flash light object.
    core::Ref<core::SceneObject> Light;
    /// The object carrying PlayerControl.
    core::Ref<core::SceneObject> PlayerAnim;
    /// Muzzle particles, played once per shot.
    core::Ref<render::ParticleSystem> Flashes;
    /// Seconds since the last shot while the trigger is held.
    float TimingQueue = 0.0f;
    /// The fire interval, seconds.
    float MaxTiming = 0.1f;
    /// The muzzle light's intensity when lit.
    float LightIntensity = 1.0f;
    /// The muzzle light's flicker timer.
    float LitQueue = 0.0f;
    /// Throttle timer for zombie hurt sounds.
    float DelayHurt = 0.0f;
    bool charging = false;
    /// A shot waits for the next physics step.
    bool Shoot = false;
    bool reloading = false;
    /// The light component of Light; assigned at start.
    core::Ref<hm::render::Light> Lit;
    /// The muzzle: shots start at its position along its forward axis.
    core::Ref<core::Transform> Spawner;
    /// Blood effect spawned where a shot hits a zombie.
    std::shared_ptr<core::Template> ExploBlood;
    std::shared_ptr<audio::AudioClip> ShootSound;
    std::shared_ptr<audio::AudioClip> ReloadingSound;
    std::vector<std::shared_ptr<audio::AudioClip>> BulletsFlyBy;
    /// 0: the dry click; 1: the last bullet.
    std::vector<std::shared_ptr<audio::AudioClip>> EnoughSound;
    std::vector<std::shared_ptr<audio::AudioClip>> BloodHits;
    /// Bullets in the magazine; 100 at start.
    int BulletsCount = 100;
    /// Reserve bullets; may become negative.
    int capacity = 0;

    void onStart() override;
    void onUpdate() override;
    void onPhysicsStep() override;
    void onCollisionEnter(const physics::Collision& collision) override;

private:
    void setLight(float intensity);
};

} // namespace hm::game::encounter
