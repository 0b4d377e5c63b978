/*
 * Builds a whole HQ in memory from a JSON string and wraps it in a world that a test drives frame
 * by frame. The order of construction matters: component types are registered, log capture starts,
 * the caller's preparation runs on the services, and then the scene is opened and stepped one
 * frame. From there a test switches screens through HQMenu and reads the outcome back as plain
 * values: the current state, a label's text, a stored preference or the captured log. Accessors
 * find things by the object names in the JSON, so a rename there has to be carried into the
 * lookups.
 */
#pragma once
// A World with the HQ's and the ads' components and a small HQ: one menu object with its state
// machine and HQMenu, the screens as its children with the texts their components fill in, and
// a captured log. Screens are shown the way the game shows them, through the state machine.

#include "engine/app/Application.hpp"
#include "engine/core/World.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/MenuStateMachine.hpp"
#include "engine/ui/Register.hpp"
#include "game/ads/RegisterGameAds.hpp"
#include "game/hq/HQMenu.hpp"
#include "game/hq/Register.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace hm::test {

// Frame length in seconds; sixty steps make about one second of world time.
inline constexpr float kDt = 1.0f / 60.0f;

/// The HQ scene; `extra` is spliced in as more root objects (with a leading comma), `menuFields`
/// as more HQMenu fields (with a leading comma).
inline std::string hqScene(const std::string& extra = "", const std::string& menuFields = "") {
    // Builds a label whose id and name are the same word, so a component can refer to it as
    // "@version" while HqWorld::text finds it by name.
    auto text = [](const char* id) {
        return std::string(R"({"id": ")") + id + R"(", "name": ")" + id +
               R"(", "components": [{"type": "Text"}]})";
    };
    // The order and number of the menu's children are part of what tests check: there are 13
    // screens and panels, and RewardsPanel comes last so that it counts as an overlay over the
    // earlier ones. MAIN is the one child that starts active, matching the state machine's initial
    // state.
    return R"({"scene": "HQ", "objects": [
      {"id": "menu", "name": "Menu", "components": [
          {"type": "MenuStateMachine", "fields": {"initialState": "MAIN"}},
          {"type": "HQMenu", "fields": {"menuStateMachine": "@menu/MenuStateMachine", "RewardsPanel": "@panel")" +
           menuFields + R"(}}],
       "children": [
        {"name": "MAIN", "components": [{"type": "MAIN", "fields": {"assetVersion": 2, "AssetsVersion": "@version"}}],
         "children": [)" +
           text("version") + R"(]},
        {"name": "SETTINGS", "active": false},
        {"id": "notice", "name": "NOTICE", "active": false,
         "components": [{"type": "NOTICE", "fields": {"menuStateMachine": "@menu/MenuStateMachine"}}]},
        {"id": "missions", "name": "MISSIONS", "active": false,
         "components": [{"type": "MISSIONS", "fields": {"MissionsInfoText": "@missionText", "HQMenu": "@menu"}}]},
        {"name": "MISSION_INFO", "active": false,
         "components": [{"type": "MISSION_INFO", "fields": {"MISSIONS": "@missions", "HQMenu": "@menu"}}],
         "children": [)" +
           text("missionText") + R"(]},
        {"name": "UNLOCK_MISSION", "active": false,
         "components": [{"type": "UNLOCK_MISSION", "fields": {"Text": "@unlockText"}}],
         "children": [)" +
           text("unlockText") + R"(]},
        {"name": "NOCOINS", "active": false, "components": [{"type": "NOCOINS", "fields": {"Text": "@noCoinsText"}}],
         "children": [)" +
           text("noCoinsText") + R"(]},
        {"name": "MAXLEVELREACHED", "active": false},
        {"id": "store", "name": "STORE", "active": false,
         "components": [{"type": "STORE", "fields": {"Money": "@storeMoney", "Iron": "@storeIron",
                                                     "HealtUpdatePriceText": "@price", "HQMenu": "@menu"}}],
         "children": [)" +
           text("storeMoney") + "," + text("storeIron") + "," + text("price") + R"(,
            {"id": "bar", "name": "Bar", "components": [{"type": "Slider"},
                {"type": "SliderRunTo1", "fields": {"speed": 0.6, "isHealth": true}}]}]},
        {"id": "character", "name": "CHARACTER_DETAILS", "active": false,
         "components": [{"type": "CHARACTER_DETAILS", "fields": {"Money": "@charMoney", "Iron": "@charIron",
                                                                 "InfoBoxText": "@info"}}],
         "children": [)" +
           text("charMoney") + "," + text("charIron") + "," + text("info") + R"(]},
        {"name": "REWARD", "active": false},
        {"name": "LEVEL_LOADING", "active": false},
        {"id": "panel", "name": "RewardsPanel", "active": false}
       ]})" +
           extra + R"(
    ]})";
}

struct HqWorld {
    core::World world;

    /// `before` runs on the store before the scene opens (a stored balance, a version).
    explicit HqWorld(const std::function<void(HqWorld&)>& before = {}, const std::string& extra = "",
                     const std::string& menuFields = "") {
        // The scene names its components by type string, so registration has to come before
        // opening. The ads' types are included because tests splice ad objects in through `extra`.
        ui::registerTypes(world.types());
        game::ads::registerTypes(world.types());
        game::hq::registerTypes(world.types());
        // Capture starts before the scene opens, so its opening lines are recorded too; a test
        // that wants just its own lines calls take() first.
        world.log().capture();
        if (before) before(*this);
        auto opened = scene::openSceneFromString(world, hqScene(extra, menuFields), "hq.scene.json");
        EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error());
        // One frame lets the scene settle: a test starts with MAIN shown and its version line
        // filled in.
        step();
    }

    prefs::Prefs& prefs() { return world.service<prefs::Prefs>(); }
    app::Application& app() { return world.service<app::Application>(); }
    void step(int frames = 1) { world.run(frames, kDt); }

    // The first match in the order of the open scenes wins, and hidden screens have to be found as
    // well; gives null when no scene has the name.
    core::SceneObject* object(std::string_view name) {
        for (core::Scene* s : world.openScenes())
            if (core::SceneObject* o = s->findAny(name)) return o;
        return nullptr;
    }
    // The object must exist and carry a T. The two checks fail separately, so the report tells a
    // missing object from a missing component.
    template <class T> T& component(std::string_view objectName) {
        core::SceneObject* o = object(objectName);
        EXPECT_NE(o, nullptr) << objectName;
        T* c = o ? o->getComponent<T>() : nullptr;
        EXPECT_NE(c, nullptr) << objectName;
        return *c;
    }
    game::hq::HQMenu& hq() { return component<game::hq::HQMenu>("Menu"); }
    // The state machine's own answer, not a look at which objects are active: an overlay shown
    // over MAIN still reads "MAIN".
    std::string screen() { return component<ui::MenuStateMachine>("Menu").currentState(); }
    std::string text(std::string_view name) { return component<ui::Text>(name).text; }
    // An absent balance reads as 0, while an absent health level reads as 1, the level a new
    // player starts with.
    float gems() { return prefs().getFloat("PrefMoney", 0.0f); }
    int level() { return prefs().getInt("PrefHealthLevel", 1); }
    /// Log texts since the last call.
    std::vector<std::string> take() {
        // The texts are copied out before the capture is cleared; the other order would return an
        // empty list.
        auto out = world.log().texts();
        world.log().clearCaptured();
        return out;
    }
};

} // namespace hm::test
