#pragma once
// EnemyMove: an enemy ship. It sails its entry route once, at 15 m/s, then loops its battle
// route at 3 m/s, firing a broadside as the entry ends and every 10 s after that. A ship whose
// ShipManager (on the same object) is out of energy neither moves nor fires.
//
// The ship turns toward its waypoint by at most (game time in seconds × 0.001) degrees a frame:
// slowly early in a run, faster later. The turn is per frame, not scaled by the frame time.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"

#include <memory>
#include <vector>

namespace hm::game::setpieces {

class EnemyMove : public core::Behaviour {
    HM_COMPONENT(EnemyMove)
public:
    EnemyMove() { setHooks(Update); }
    EnemyMove(const EnemyMove&) = default;

    /// Sailing speed on the battle route, metres per second.
    static constexpr float kBattleSpeed = 3.0f;
    /// Seconds between broadsides.
    static constexpr float kCooldown = 10.0f;
    /// A waypoint closer than this (metres) counts as reached.
    static constexpr float kArrival = 0.1f;

    /// The entry route, sailed once in order.
    std::vector<core::Ref<core::SceneObject>> EntryWaypoints;
    /// The battle route, sailed in a loop.
    std::vector<core::Ref<core::SceneObject>> BattleWaypoints;
    /// Index of the current waypoint in the current route.
    int NextWaypoint = 0;
    /// The current waypoint.
    core::Ref<core::SceneObject> target;

    /// The effect copied at each muzzle as it fires.
    std::shared_ptr<core::Template> MuzzleFlash;
    /// The ball copied at each muzzle.
    std::shared_ptr<core::Template> CannonBallPref;
    /// The ball spawned last.
    core::Ref<core::SceneObject> CannonBall;
    /// The ship's cannons in firing order (see Broadside.hpp).
    std::vector<core::Ref<core::SceneObject>> Cannons;
    core::Ref<core::SceneObject> CannonEnd;
    core::Ref<core::SceneObject> FireDirection;
    /// Still on the entry route.
    bool entry = true;
    /// Ready to fire.
    bool canShootCannons = false;

    /// Sailing speed, metres per second: 15 on the entry route, 3 in battle.
    float speed() const { return speed_; }

    /// Fires a broadside unless the cannons are still cooling down.
    void shoot();

    void onStart() override;
    void onUpdate() override;

private:
    core::Routine coolDown();
    void sail();
    float speed_ = 15.0f;
};

} // namespace hm::game::setpieces
