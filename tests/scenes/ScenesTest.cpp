// Every scene the game ships builds with the game's full type registry: a renamed field or a
// dangling reference in scenes/ fails here, not on a player's phone.

#include "app/Bootstrap.hpp"
#include "engine/scene/SceneLoader.hpp"

#include <filesystem>
#include <gtest/gtest.h>

using namespace hm;

TEST(ShippedScenes, EveryFileBuilds) {
    const std::filesystem::path dir = std::filesystem::path(HM_SOURCE_DIR) / "scenes";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const auto name = entry.path().filename().string();
        if (!name.ends_with(".scene.json")) continue;
        core::World world;
        bootstrap::registerAllTypes(world.types());
        auto text = scene::readTextFile(entry.path());
        ASSERT_TRUE(text.ok()) << text.error();
        auto built = scene::buildScene(world, *text, name);
        EXPECT_TRUE(built.ok()) << built.error();
        ++checked;
    }
    EXPECT_GT(checked, 0) << "no scene files found in " << dir;
}
