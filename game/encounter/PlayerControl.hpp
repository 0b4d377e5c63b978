#pragma once
// PlayerControl: on "Main Camera" in the zombie levels. Moves the player along the input axes
// (walk, run with LeftShift, idle) with footsteps by floor zone, serves the gun's reload, the
// player-hit feedback, the music switch and the flashlight, and runs the level's wave script.
// Other components talk to it only through its public fields, which it polls every frame.

#include "engine/audio/AudioClip.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Transform.hpp"

#include <memory>
#include <vector>

namespace hm::game::encounter {

class Shooting;

class PlayerControl : public core::Behaviour {
    HM_COMPONENT(PlayerControl)
public:
    PlayerControl() { setHooks(Update); }
    PlayerControl(const PlayerControl&) = default;

    /// Movement speed, metres per second; 1 walking, 5 running once moving.
    float speed = 50.0f;
    /// The object moved; it carries the gun (Shooting).
    core::Ref<core::Transform> Player;
    core::Ref<core::SceneObject> FlashLight;
    /// Footstep sounds by floor zone type 0..3.
    std::vector<std::shared_ptr<audio::AudioClip>> Footsteps;
    /// Seconds since the last footstep.
    float audioTime = 0.0f;
    /// The floor zone the player stands in, 0..3.
    int FloorZoneType = 0;
    /// The player's animated body: its clips and its right/forward axes.
    core::Ref<core::Transform> AnimatedObject;
    bool run = false;
    bool fl = false;
    /// Request: switch the music to MusicBackgrounds[idx_mus].
    bool changeMusic = false;
    /// Request from the gun: reload.
    bool reload = false;
    /// Movement is blocked (during a reload).
    bool DontMove = false;
    /// Request: the player has been hit.
    bool PlayerKick = false;
    /// Request: start wave ActionNum.
    bool nextAction = false;
    std::vector<std::shared_ptr<audio::AudioClip>> MusicBackgrounds;
    std::shared_ptr<audio::AudioClip> PlayerKickSound;
    core::Ref<core::SceneObject> MainBackgroundAudio;
    core::Ref<core::SceneObject> HitEffectObject;
    core::Ref<core::SceneObject> DoorHolder;
    core::Ref<core::SceneObject> CapBoardHolder;
    core::Ref<core::SceneObject> Copter;
    /// Music index (0 or 1).
    int idx_mus = 0;
    /// The current wave: 0 before the first, then 1, 2, 3.
    int ActionNum = 0;
    /// Kills in the current wave.
    int Kills = 0;
    /// 0 idle, 1 walking, 2 running.
    int stateAnim = 0;
    /// Zombie groups: 0 (wave 1), 1..6 (wave 2), 7 and 8.. (wave 3).
    std::vector<core::Ref<core::SceneObject>> ZombieGroupSelection;
    /// Wave 2's bottle set piece.
    std::vector<core::Ref<core::SceneObject>> ActionBottles;

    void onUpdate() override;

private:
    core::Routine Reloaded();
    core::Routine PlayAction(int actionNum);
    void move(float dt);
    void locomotion(float dt, bool running);
    Shooting* gun() const;

    bool reloading_ = false; // a Reloaded() routine is running
};

} // namespace hm::game::encounter
