// ExitToMenu: Escape asks the catalogue for the menu scene once; a scene that names no menu, or a
// menu that cannot be loaded, is said in the log, and Escape may be pressed again.

#include "game/thirdperson/ExitToMenu.hpp"

#include "engine/catalogue/Catalogue.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"

#include <gtest/gtest.h>

using namespace hm;

namespace {

constexpr float kDt = 1.0f / 64.0f;

struct ExitWorld : ::testing::Test {
    core::World world{core::World::Settings{1, kDt}};
    game::thirdperson::ExitToMenu* exit = nullptr;
    ExitWorld() {
        world.log().capture();
        auto& scene = world.openScene(std::make_unique<core::Scene>("ThirdPerson"));
        exit = &scene.createObject("Stage").addComponent<game::thirdperson::ExitToMenu>();
    }
    void escape() {
        world.service<input::Input>().pressKey("Escape");
        world.step(kDt);
        world.service<input::Input>().releaseKey("Escape");
    }
    int count(const std::string& prefix) {
        int n = 0;
        for (const auto& t : world.log().texts())
            n += t.rfind(prefix, 0) == 0;
        return n;
    }
};

TEST_F(ExitWorld, ASceneWithoutAMenuSaysSo) {
    escape();
    EXPECT_EQ(count("ExitToMenu on 'Stage' has no menu scene to go back to"), 1);
    EXPECT_NE(world.findScene("ThirdPerson"), nullptr);
}

TEST_F(ExitWorld, AMenuThatDoesNotLoadIsSaidAndEscapeTriesAgain) {
    // No catalogue was ever fetched in this world: the load fails.
    exit->_scene = std::make_shared<catalogue::CatalogueReference>("FlatMenu");
    escape();
    escape(); // while the first load is on its way: not asked twice
    for (int i = 0; i < 64 && count("ExitToMenu: the menu scene did not load") == 0; ++i)
        world.step(kDt);
    EXPECT_EQ(count("Back to the menu: FlatMenu"), 1);
    EXPECT_EQ(count("ExitToMenu: the menu scene did not load"), 1);
    EXPECT_NE(world.findScene("ThirdPerson"), nullptr) << "the scene stays";
    escape();
    EXPECT_EQ(count("Back to the menu: FlatMenu"), 2);
}

} // namespace
