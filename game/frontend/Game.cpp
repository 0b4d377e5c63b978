/*
 * Ends a level in two separate steps: one swaps the in-level controls for the game-over panel, the
 * other hands over to the level's StageManager, and both are registered as named operations.
 */
#include "game/frontend/Game.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "game/frontend/StageManager.hpp"

namespace hm::game::frontend {

const reflect::TypeInfo& Game::staticType() {
    static const auto info = reflect::TypeBuilder<Game>("Game")
                                 .field("GameOverObj", &Game::GameOverObj)
                                 .field("GameControllUI", &Game::GameControllUI)
                                 .operation("gameOverUIShow", &Game::gameOverUIShow)
                                 .operation("endGame", &Game::endGame)
                                 .build();
    return info;
}

void Game::gameOverUIShow() {
    world().log().info("GAME OVER");
    if (GameControllUI) GameControllUI->setActive(false);
    if (GameOverObj) GameOverObj->setActive(true);
}

void Game::endGame() {
    core::SceneObject* holder = world().find("StageManager");
    auto* stage = holder ? holder->getComponent<StageManager>() : nullptr;
    // A missing object and one without a StageManager component both end here: the error is logged
    // and nothing else happens.
    if (!stage) {
        world().log().error("Game: the level has no \"StageManager\" to go back through");
        return;
    }
    stage->backToMainMenu();
}

} // namespace hm::game::frontend
