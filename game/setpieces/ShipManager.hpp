#pragma once
// ShipManager: a ship's energy. Each hit takes 10. Once the energy is used up (0 or less) the
// sinking effect `Sunk` is shown; 5 s later the hull starts going down by 0.015 m a frame (so
// the sinking speed follows the frame rate) and, on the player's ship, the game is over (the
// `Game` of "FPSControllerPlayer" shows its game-over panel); 90 s after that the ship is gone.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/SceneObject.hpp"

namespace hm::game::setpieces {

class ShipManager : public core::Behaviour {
    HM_COMPONENT(ShipManager)
public:
    ShipManager() { setHooks(Update); }
    ShipManager(const ShipManager&) = default;

    /// Energy one hit takes.
    static constexpr int kHitDamage = 10;
    /// Metres the hull goes down each frame once sunk.
    static constexpr float kSinkPerFrame = 0.015f;
    /// Seconds from running out of energy to sinking (and game over).
    static constexpr float kSinkDelay = 5.0f;
    /// Seconds from sinking to the ship's removal.
    static constexpr float kWreckLife = 90.0f;

    /// The sinking effect; activated once the energy is used up.
    core::Ref<core::SceneObject> Sunk;
    /// Set 5 s after the energy ran out; from then on the hull descends.
    bool sunk = false;
    /// The player's own ship: its sinking ends the game.
    bool isPlayerShip = false;
    /// Hit points. A ship left at 0 starts sinking in its first frame.
    int energy = 0;

    /// One hit: writes "ship hitted" and takes kHitDamage (energy may go below 0).
    void hit();

    void onUpdate() override;

private:
    core::Routine sinking();
    bool sinkingStarted_ = false;
};

} // namespace hm::game::setpieces
