// Every scene the game ships builds with the game's full type registry: a renamed field or a
// dangling reference in scenes/ fails here, not on a player's phone.

#include "app/Bootstrap.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/Selectable.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

using namespace hm;

namespace {
// Built from the source folder set at compile time, so the tests find the scenes whatever
// directory they are run from.
const std::filesystem::path kScenes = std::filesystem::path(HM_SOURCE_DIR) / "scenes";
}

// Each file is built in a World of its own, so nothing left by one scene can hide or cause a
// failure in the next. The scenes are built but never stepped.
TEST(ShippedScenes, EveryFileBuilds) {
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kScenes)) {
        const auto name = entry.path().filename().string();
        // The iterator does not go into subfolders, and the "prefabs" entry itself fails this
        // suffix test; prefabs come in through the scenes that instance them.
        if (!name.ends_with(".scene.json")) continue;
        core::World world;
        bootstrap::registerAllTypes(world.types());
        auto text = scene::readTextFile(entry.path());
        ASSERT_TRUE(text.ok()) << text.error();
        auto built = scene::buildScene(world, *text, name, scene::prefabsInFolder(kScenes));
        // An EXPECT, so the loop goes on and one run reports every scene that does not build. The
        // error is read only when the check fails.
        EXPECT_TRUE(built.ok()) << built.error();
        ++checked;
    }
    // Without this, an empty folder would pass with nothing checked.
    EXPECT_GT(checked, 0) << "no scene files found in " << kScenes;
}

// A prefab is checked only where a scene instances it: one that no shipped scene reaches
// would ship unchecked.
TEST(ShippedScenes, EveryPrefabIsInstancedByAShippedScene) {
    // Prefab names without folder or suffix, as scenes and prefabs refer to them.
    std::set<std::string> reached;
    std::vector<std::pair<std::string, std::string>> pending; // label, text
    for (const auto& entry : std::filesystem::directory_iterator(kScenes))
        if (entry.path().filename().string().ends_with(".scene.json"))
            pending.emplace_back(entry.path().filename().string(), scene::readTextFile(entry.path()).value());
    // Follows instances from the scenes down through nested prefabs: if a scene instances A and A
    // instances B, the scene's text yields A, A's text is queued, and reading that yields B. The
    // loop ends when no queued text is left.
    while (!pending.empty()) {
        // Copies the pair, as a reference into the vector would dangle after pop_back().
        const auto [label, text] = pending.back();
        pending.pop_back();
        auto names = scene::instancedPrefabs(text, label);
        ASSERT_TRUE(names.ok()) << names.error();
        for (const auto& name : *names) {
            // A name seen before is not queued again. This saves reading a shared prefab twice,
            // and it also ends the walk if prefabs instance each other in a circle.
            if (!reached.insert(name).second) continue;
            const auto file = kScenes / "prefabs" / (name + ".prefab.json");
            auto prefab = scene::readTextFile(file);
            ASSERT_TRUE(prefab.ok()) << label << " instances a missing prefab: " << prefab.error();
            pending.emplace_back(file.filename().string(), std::move(prefab).value());
        }
    }
    // directory_iterator throws on a missing folder, so a tree without prefabs ends here.
    if (!std::filesystem::exists(kScenes / "prefabs")) return;
    for (const auto& entry : std::filesystem::directory_iterator(kScenes / "prefabs")) {
        const std::string file = entry.path().filename().string();
        if (!file.ends_with(".prefab.json")) continue;
        // Cuts the 12 characters of the suffix: "ThirdPersonRig.prefab.json" is looked up as
        // "ThirdPersonRig".
        EXPECT_TRUE(reached.count(file.substr(0, file.size() - std::string(".prefab.json").size())))
            << "prefabs/" << file << " is instanced by no shipped scene";
    }
}

// A button whose binding names an operation its target lacks, or passes an argument the
// operation cannot take, does nothing on a player's phone but log: catch it here.
TEST(ShippedScenes, EveryButtonCallsOperationsItsTargetsHave) {
    for (const auto& entry : std::filesystem::directory_iterator(kScenes)) {
        const auto name = entry.path().filename().string();
        if (!name.ends_with(".scene.json")) continue;
        core::World world;
        bootstrap::registerAllTypes(world.types());
        auto text = scene::readTextFile(entry.path());
        ASSERT_TRUE(text.ok()) << text.error();
        auto built = scene::buildScene(world, *text, name, scene::prefabsInFolder(kScenes));
        ASSERT_TRUE(built.ok()) << built.error();
        for (const auto& root : (*built)->roots())
            root->forEachInTree([&](core::SceneObject& o) {
                // Most objects carry no button; those are left at once and the walk goes on.
                const auto* button = o.getComponent<ui::Button>();
                if (!button) return;
                for (const auto& b : button->onClick) {
                    // Adds the scene, the object and the operation to any failure in this pass, as
                    // the checks below do not name them all.
                    SCOPED_TRACE(name + ": '" + o.name() + "' calls " + b.method);
                    // An ASSERT inside the lambda returns from the lambda only: the remaining
                    // bindings of this button are passed over, but the walk goes on to the next
                    // object.
                    ASSERT_NE(b.target.get(), nullptr);
                    // Looked up through the target's own type info, so the operation is sought on
                    // the component the binding really points at.
                    const auto* op = b.target->typeInfo().findOperation(b.method);
                    ASSERT_NE(op, nullptr) << b.target->typeInfo().name << " has no such operation";
                    const bool none = std::holds_alternative<std::monostate>(b.arg);
                    // The stored argument must hold exactly the type the operation declares: no
                    // conversion is accepted, and an operation without an argument must be bound
                    // with an empty one.
                    switch (op->arg) {
                    case reflect::ArgKind::None:
                        EXPECT_TRUE(none);
                        break;
                    case reflect::ArgKind::Int:
                        EXPECT_TRUE(std::holds_alternative<int>(b.arg));
                        break;
                    case reflect::ArgKind::Float:
                        // An integer given to a float operation arrives as 0: write 2.0, not 2.
                        EXPECT_TRUE(std::holds_alternative<float>(b.arg));
                        break;
                    case reflect::ArgKind::Bool:
                        EXPECT_TRUE(std::holds_alternative<bool>(b.arg));
                        break;
                    case reflect::ArgKind::String:
                        EXPECT_TRUE(std::holds_alternative<std::string>(b.arg));
                        break;
                    }
                }
            });
    }
}
