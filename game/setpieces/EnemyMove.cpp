/*
 * Drives a ship through an entry phase and a battle phase. Each update moves it toward target,
 * turns it, and picks the next waypoint on arrival; entry, NextWaypoint and target change together
 * so that the index always belongs to the current route. sail() runs before the firing check, so
 * the frame that ends the entry can already fire. After that, canShootCannons, handled by
 * coolDown(), decides when shoot() does anything.
 */
#include "game/setpieces/EnemyMove.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "game/setpieces/Broadside.hpp"
#include "game/setpieces/ShipManager.hpp"
#include "game/setpieces/Turning.hpp"

namespace hm::game::setpieces {

const reflect::TypeInfo& EnemyMove::staticType() {
    static const auto info = reflect::TypeBuilder<EnemyMove>("EnemyMove")
                                 .field("EntryWaypoints", &EnemyMove::EntryWaypoints)
                                 .field("BattleWaypoints", &EnemyMove::BattleWaypoints)
                                 .field("NextWaypoint", &EnemyMove::NextWaypoint)
                                 .field("target", &EnemyMove::target)
                                 .field("MuzzleFlash", &EnemyMove::MuzzleFlash)
                                 .field("CannonBallPref", &EnemyMove::CannonBallPref)
                                 .field("CannonBall", &EnemyMove::CannonBall)
                                 .field("Cannons", &EnemyMove::Cannons)
                                 .field("CannonEnd", &EnemyMove::CannonEnd)
                                 .field("FireDirection", &EnemyMove::FireDirection)
                                 .field("entry", &EnemyMove::entry)
                                 .field("canShootCannons", &EnemyMove::canShootCannons)
                                 .operation("shoot", &EnemyMove::shoot)
                                 .build();
    return info;
}

namespace {

// An index outside the route gives null, which leaves target empty and makes sail() return early.
// With an empty entry route the ship therefore stays in the entry phase and onUpdate() does not
// fire.
core::SceneObject* waypoint(const std::vector<core::Ref<core::SceneObject>>& route, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < route.size() ? route[static_cast<std::size_t>(i)].get()
                                                                : nullptr;
}

} // namespace

void EnemyMove::onStart() {
    target.reset(waypoint(EntryWaypoints, 0));
    canShootCannons = true;
}

void EnemyMove::onUpdate() {
    // An object without a ShipManager sails and fires as normal; just a present one with no energy
    // left stops it.
    if (auto* ship = object().getComponent<ShipManager>(); ship && ship->energy <= 0) return;
    sail();
    if (!entry) shoot();
}

void EnemyMove::sail() {
    core::SceneObject* goal = target.get();
    if (!goal) return;
    core::Transform& t = transform();
    const glm::vec3 to = goal->transform().position();

    const glm::vec3 from = t.position();
    const glm::vec3 gap = to - from;
    const float dist = glm::length(gap);
    const float step = speed_ * world().time().deltaTime;
    // Landing on the waypoint when the step covers the remaining distance prevents overshoot, and
    // the 1e-6 test keeps the division away from zero. At 15 m/s and a 0.02 s frame the step is
    // 0.3 m, so a ship 0.2 m away lands exactly on it.
    t.setPosition(dist <= step || dist < 1e-6f ? to : from + gap / dist * step);

    // Height is dropped so the ship stays level when the waypoint lies higher or lower. Once it is
    // on the waypoint the heading has no direction, and the rotation is left alone.
    glm::vec3 heading = to - t.position();
    heading.y = 0.0f;
    if (glm::length(heading) > 1e-6f) {
        const float maxDegrees = static_cast<float>(world().time().time) * 0.001f;
        t.setRotation(rotateTowards(t.rotation(), lookRotation(heading), maxDegrees));
    }

    // Measured again after the move, so an arrival counts in the same frame.
    const bool reached = glm::length(to - t.position()) < kArrival;
    if (entry) {
        if (!reached) return;
        // With three entry waypoints, arrivals take NextWaypoint from 0 to 1 to 2; the arrival at
        // index 2 goes to the else branch and opens the battle route at 0.
        if (NextWaypoint < static_cast<int>(EntryWaypoints.size()) - 1) {
            ++NextWaypoint;
            target.reset(waypoint(EntryWaypoints, NextWaypoint));
        } else {
            NextWaypoint = 0;
            entry = false;
            target.reset(waypoint(BattleWaypoints, 0));
            canShootCannons = true;
        }
    } else {
        // Set after this frame's move: the first battle frame still sails at the entry speed.
        speed_ = kBattleSpeed;
        if (!reached) return;
        ++NextWaypoint;
        // A battle route of one waypoint wraps to itself, so the ship holds there.
        if (NextWaypoint >= static_cast<int>(BattleWaypoints.size())) NextWaypoint = 0;
        target.reset(waypoint(BattleWaypoints, NextWaypoint));
    }
}

void EnemyMove::shoot() {
    if (!canShootCannons) return;
    startRoutine(coolDown());
    fireBroadside(world(), {MuzzleFlash, CannonBallPref, CannonBall, Cannons, CannonEnd, FireDirection});
}

core::Routine EnemyMove::coolDown() {
    canShootCannons = false;
    co_await core::waitSeconds(kCooldown);
    canShootCannons = true;
}

} // namespace hm::game::setpieces
