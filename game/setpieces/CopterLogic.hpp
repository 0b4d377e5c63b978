#pragma once
// CopterLogic: the helicopter's gunner. Ticks come 5 to 9 whole seconds after it starts and then
// every 2 to 4; at each tick a template index is drawn from `Bullets`, and only index 0 starts
// a burst (so with n templates, one tick in n on average). A burst is 1 to 3 shots 0.2 s apart,
// alternating the first two muzzles of `Spawners` and starting with muzzle 1.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"

#include <memory>
#include <vector>

namespace hm::game::setpieces {

class CopterLogic : public core::Behaviour {
    HM_COMPONENT(CopterLogic)
public:
    CopterLogic() { setHooks(Update); }
    CopterLogic(const CopterLogic&) = default;

    /// Seconds between two shots of a burst.
    static constexpr float kShotInterval = 0.2f;

    /// Muzzle points; bursts alternate between the first two.
    std::vector<core::Ref<core::SceneObject>> Spawners;
    /// Projectile templates; a burst starts only when index 0 is drawn.
    std::vector<std::shared_ptr<core::Template>> Bullets;
    /// Seconds since the last tick.
    float RandomSpawnerTime = 0.0f;
    /// Seconds from one tick to the next.
    float MaxTime = 0.0f;
    /// Seconds since the last shot of the running burst.
    float delayingTime = 0.0f;
    /// Template index drawn at the last tick.
    int BulletType = 0;
    /// Shots fired in the running burst.
    int countBullets = 0;
    /// Length of the next or running burst.
    int MaxBullets = 0;
    /// Index of the muzzle used last (0 or 1).
    int OrderSpawn = 0;
    /// A burst is running.
    bool SpawnRockets = false;

    void onStart() override;
    void onUpdate() override;

private:
    void fire();
};

} // namespace hm::game::setpieces
