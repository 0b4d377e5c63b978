#pragma once
// A broadside: every cannon of a ship fires once, in list order. Shared by the player's ship
// (CannonsManager) and the enemy ships (EnemyMove), which hold the same fields under the same
// names; the ready flag and the cooldown stay with each of them.
//
// Each cannon is a scene object with two direct children: "CannonEnd" (the muzzle) and
// "FireDirection" (the aim point). A cannon missing either is skipped with a warning.

#include "engine/core/Ref.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"

#include <memory>
#include <vector>

namespace hm::game::setpieces {

/// Push given to each ball along its forward axis, newtons over one physics step.
inline constexpr float kCannonBallForce = 4500.0f;
/// Cannons from this index on have their muzzle effect turned the other way about z.
inline constexpr std::size_t kFirstOtherSideCannon = 9;

/// The fields a broadside reads and rewrites, as the ship component declares them.
struct BroadsideFields {
    const std::shared_ptr<core::Template>& muzzleEffect;
    const std::shared_ptr<core::Template>& ball;
    core::Ref<core::SceneObject>& CannonBall;
    const std::vector<core::Ref<core::SceneObject>>& Cannons;
    core::Ref<core::SceneObject>& CannonEnd;
    core::Ref<core::SceneObject>& FireDirection;
};

/// Fires every cannon: a muzzle effect at each muzzle (turned −90° about z for cannons 0 to 8,
/// +90° from 9 on) and a ball that faces the aim point and gets one push of kCannonBallForce.
void fireBroadside(core::World& world, const BroadsideFields& ship);

} // namespace hm::game::setpieces
