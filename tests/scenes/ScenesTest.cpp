// Every scene the game ships builds with the game's full type registry: a renamed field or a
// dangling reference in scenes/ fails here, not on a player's phone.

#include "app/Bootstrap.hpp"
#include "engine/scene/SceneLoader.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

using namespace hm;

namespace {
const std::filesystem::path kScenes = std::filesystem::path(HM_SOURCE_DIR) / "scenes";
}

TEST(ShippedScenes, EveryFileBuilds) {
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kScenes)) {
        const auto name = entry.path().filename().string();
        if (!name.ends_with(".scene.json")) continue;
        core::World world;
        bootstrap::registerAllTypes(world.types());
        auto text = scene::readTextFile(entry.path());
        ASSERT_TRUE(text.ok()) << text.error();
        auto built = scene::buildScene(world, *text, name, scene::prefabsInFolder(kScenes));
        EXPECT_TRUE(built.ok()) << built.error();
        ++checked;
    }
    EXPECT_GT(checked, 0) << "no scene files found in " << kScenes;
}

// A prefab is checked only where a scene instances it: one that no shipped scene reaches
// would ship unchecked.
TEST(ShippedScenes, EveryPrefabIsInstancedByAShippedScene) {
    std::set<std::string> reached;
    std::vector<std::pair<std::string, std::string>> pending; // label, text
    for (const auto& entry : std::filesystem::directory_iterator(kScenes))
        if (entry.path().filename().string().ends_with(".scene.json"))
            pending.emplace_back(entry.path().filename().string(), scene::readTextFile(entry.path()).value());
    while (!pending.empty()) {
        const auto [label, text] = pending.back();
        pending.pop_back();
        auto names = scene::instancedPrefabs(text, label);
        ASSERT_TRUE(names.ok()) << names.error();
        for (const auto& name : *names) {
            if (!reached.insert(name).second) continue;
            const auto file = kScenes / "prefabs" / (name + ".prefab.json");
            auto prefab = scene::readTextFile(file);
            ASSERT_TRUE(prefab.ok()) << label << " instances a missing prefab: " << prefab.error();
            pending.emplace_back(file.filename().string(), std::move(prefab).value());
        }
    }
    if (!std::filesystem::exists(kScenes / "prefabs")) return;
    for (const auto& entry : std::filesystem::directory_iterator(kScenes / "prefabs")) {
        const std::string file = entry.path().filename().string();
        if (!file.ends_with(".prefab.json")) continue;
        EXPECT_TRUE(reached.count(file.substr(0, file.size() - std::string(".prefab.json").size())))
            << "prefabs/" << file << " is instanced by no shipped scene";
    }
}
