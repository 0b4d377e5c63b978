#pragma once
// ZombieLogic: the brain on every zombie's root object. Each frame it decides whether the zombie
// may act, chases the player in a walking or running pose, opens attack windows, plays the
// zombie's clips and voices, runs the thrower and big-zombie variants, and on death counts the
// kill on the player's PlayerControl, which is how the level's waves advance.
//
// Other encounter components drive it only through its public fields (life, free, firstAction
// and the agent's enabled state); it never calls theirs.

#include "engine/anim/ClipPlayer.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/nav/NavAgent.hpp"

#include <memory>
#include <vector>

namespace hm::physics {
class Collider;
} // namespace hm::physics

namespace hm::game::encounter {}

namespace hm::game::encounter {

class ZombieLife;
class CameraShake;
class PlayerControl;

class ZombieLogic : public core::Behaviour {
    HM_COMPONENT(ZombieLogic)
public:
    ZombieLogic() { setHooks(Update); }
    ZombieLogic(const ZombieLogic&) = default;

    /// The root's navigation agent; assigned at start.
    core::Ref<nav::NavAgent> agent;
    /// Entry 0 is chased; replaced at start by every object tagged "Player" (not for throwers
    /// and the big zombie).
    std::vector<core::Ref<core::SceneObject>> target;
    /// The root's clip player; assigned at start.
    core::Ref<anim::ClipPlayer> anim;
    bool HandItem = false;
    std::vector<core::Ref<core::SceneObject>> HandItems;
    int itemID = 0;
    /// 0 walk, 1 run; 2 (scene value only) suppresses the attack clips.
    int IDPose = 0;
    /// 0 the swing, 1 the kick.
    int IDAttack = 0;
    bool Cap = false;
    /// Hit points; may go below 0.
    float life = 100.0f;
    bool free = false;
    /// Wake-up request (from ZombieLife).
    bool firstAction = false;
    bool walkingVoice = false;
    bool Waiting = false;
    bool DeathCap = false;
    bool SledgeHammer = false;
    bool Epileptic = false;
    bool Bottle = false;
    bool ActivateActionAfterFirst = false;
    bool Impact = false;
    bool RandomMoves = false;
    bool BottleStanding = false;
    bool Stopped = false;
    bool changeStand = false;
    bool BigZombie = false;
    bool resetShake = false;
    bool Dead = false;
    core::Ref<core::SceneObject> BottleMesh;
    core::Ref<core::SceneObject> LookHolder;
    core::Ref<core::SceneObject> HeadHolder;
    core::Ref<core::SceneObject> SFX;
    core::Ref<core::SceneObject> ChannelSFX_1;
    core::Ref<core::SceneObject> ChannelSFX_2;
    core::Ref<core::SceneObject> MainCam;
    core::Ref<core::SceneObject> ThunderSource;
    core::Ref<core::SceneObject> EpicAxeSource;
    std::vector<std::shared_ptr<audio::AudioClip>> ZombieVoices;
    std::vector<std::shared_ptr<audio::AudioClip>> ZombieHurts;
    std::vector<core::Ref<core::SceneObject>> KickColliders;
    std::vector<std::shared_ptr<audio::AudioClip>> HitSwooshes;
    std::shared_ptr<audio::AudioClip> ZombieFoot;
    std::shared_ptr<audio::AudioClip> ZombieDead;
    std::shared_ptr<audio::AudioClip> SledgeImpact;
    /// Seconds into the current throw or slam cycle.
    float ThrowBottleTime = 0.0f;
    std::vector<core::Ref<core::SceneObject>> ZombieColliders;
    /// The bone the upper-body layers apply from.
    core::Ref<core::Transform> upperBody;

    // ---- read-only views of the private timers (tests, debugging) ---------------------------
    float animSDeathTime() const { return AnimSDeathTime; }
    float distanceToTarget() const { return distance; }
    float randomVoiceTime() const { return randomTimeVoice; }
    int deathRandom() const { return DeathRandom; }

    /// Shows the bottle again after a throw; scene content starts it by name.
    void HideBottleMesh();

    void onStart() override;
    void onUpdate() override;
    void onTriggerEnter(physics::Collider& other) override;

private:
    core::Routine PlayAction();
    core::Routine ResetHitColliders();
    core::Routine SwooshSounds();
    core::Routine hideBottleMeshRoutine();

    void awaken();
    void dieFrame(float dt);
    void countKill();
    void chaseAndAttack(float dt);
    void attackBranch();
    void locomotionBranch(float dt);
    void runningThrower(float dt);
    void standingThrower(float dt);
    void bigZombieStanding(float dt);
    void bigZombieApproach(float dt);
    void footstep(float dt, float period);
    void shake();
    audio::AudioSource* ownAudio() const;
    PlayerControl* playerControl() const;
    ZombieLife* ownLife() const;

    float AnimSDeathTime = 0.0f;
    float changeTimeVoices = 0.0f;
    float randomTimeVoice = 0.0f;
    float ChangePoseTime = 0.0f;
    float distance = 0.0f;
    float footStepTime = 0.0f;
    float sledgeAnimTime = 0.0f;
    int DeathRandom = 0;

    // Not part of the settings. A big zombie may only arrive once its distance has really been
    // measured: before that `distance` reads 0 and would stop it wherever it stands.
    bool distanceMeasured_ = false;
    bool epilepticMixing_ = false;

    // Components this zombie reaches every frame, remembered after the first lookup (a
    // thousand chasers would otherwise search their components many times a frame). A copy
    // starts empty: the copied object has components of its own.
    struct Lookups {
        Lookups() = default;
        Lookups(const Lookups&) {}
        Lookups& operator=(const Lookups&) { return *this = Lookups{}; }
        Lookups& operator=(Lookups&&) = default;
        core::Ref<audio::AudioSource> audio;
        core::Ref<ZombieLife> life;
        core::Ref<CameraShake> shake;
        core::Ref<PlayerControl> player;
        const core::SceneObject* playerFrom = nullptr; // the MainCam `player` was found on
    };
    mutable Lookups lookups_;
};

} // namespace hm::game::encounter
