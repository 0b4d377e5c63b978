#pragma once
// ZombieLife: the zombie's hit reaction. The root's instance turns a bullet hit (`receive`) into
// a short "Hit" reaction that holds the zombie still, frees the zombie for movement at all other
// times, and wakes a dormant first-action zombie at its first hit. Instances on the body hit
// volumes (`collisions` set) only name the root in `Zombie`, so a shot at any body part reaches
// the zombie.

#include "engine/anim/ClipPlayer.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"

namespace hm::game::encounter {

class ZombieLogic;

class ZombieLife : public core::Behaviour {
    HM_COMPONENT(ZombieLife)
public:
    ZombieLife() { setHooks(Update); }
    ZombieLife(const ZombieLife&) = default;

    /// Hit request, consumed by the next frame.
    bool receive = false;
    /// A hit reaction is playing.
    bool endShoot = false;
    /// Set on body-hit-volume instances, which do nothing by themselves.
    bool collisions = false;
    /// Dormant first-action zombie: not freed until its first hit.
    bool FirstAction = false;
    /// Sledgehammer zombies have no hit reaction.
    bool SledgeHammer = false;
    bool BigZombie = false;
    bool cap = false;
    core::Ref<anim::ClipPlayer> anim;
    /// Length of clip "Hit", seconds.
    float AnimLen = 0.0f;
    /// Seconds into clip "Hit", refreshed every frame.
    float currTime = 0.0f;
    /// Hit counter.
    float bullets = 0.0f;
    float resetPoseTime = 0.0f;
    /// The zombie's root object.
    core::Ref<core::SceneObject> Zombie;

    void onStart() override;
    void onUpdate() override;

private:
    anim::ClipState& hitState();

    core::Ref<ZombieLogic> logic_; // the ZombieLogic beside the root instance
    // Clip "Hit" of `anim`, remembered with the player it was found on (states live as long as
    // their player). A copy starts empty: it plays through a player of its own.
    struct HitLookup {
        HitLookup() = default;
        HitLookup(const HitLookup&) {}
        HitLookup& operator=(const HitLookup&) { return *this = HitLookup{}; }
        HitLookup& operator=(HitLookup&&) = default;
        core::Ref<anim::ClipPlayer> from;
        anim::ClipState* state = nullptr;
    };
    HitLookup hit_;
};

} // namespace hm::game::encounter
