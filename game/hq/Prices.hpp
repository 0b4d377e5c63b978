#pragma once
// The HQ's prices, in gems. A health upgrade from level L to L + 1 costs L × 300 (integer
// arithmetic: 300 at level 1, 2700 at level 9); the level stops at 10. The mission "KILL_ALL"
// unlocks for 5000. A rewarded video earns 200 (game/ads RewardHandler).

namespace hm::game::hq {

inline constexpr int kHealthPricePerLevel = 300;
inline constexpr int kMaxHealthLevel = 10;
inline constexpr float kUnlockMissionPrice = 5000.0f;

/// The price of the next health level from level `level`.
constexpr int healthUpgradePrice(int level) {
    return level * kHealthPricePerLevel;
}

} // namespace hm::game::hq
