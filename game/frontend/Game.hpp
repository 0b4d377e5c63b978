#pragma once
// Game: on "FPSControllerPlayer" of the naval-battle level. Shows the game-over panel in place
// of the in-level controls, and offers the way back to the menu through the level's
// StageManager (bound to the game-over panel's button).

#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/SceneObject.hpp"

namespace hm::game::frontend {

class Game : public core::Behaviour {
    HM_COMPONENT(Game)
public:
    Game() { setHooks(None); }
    Game(const Game&) = default;

    /// The game-over panel; activated on game over.
    core::Ref<core::SceneObject> GameOverObj;
    /// The in-level control UI; deactivated on game over.
    core::Ref<core::SceneObject> GameControllUI;

    /// Writes "GAME OVER", hides the controls, shows the game-over panel.
    void gameOverUIShow();
    /// Leaves the level the way Escape does, through the object "StageManager".
    void endGame();
};

} // namespace hm::game::frontend
