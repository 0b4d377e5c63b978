#pragma once
// A World for the front end's tests: the UI, physics, XR, render, ad and front-end types, a
// prefs store in memory, a captured log, scenes from inline JSON and a fixed frame time that
// adds up exactly (1/8 s).

#include "engine/ads/AdsClient.hpp"
#include "engine/app/Application.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/Register.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/render/Register.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/Register.hpp"
#include "engine/xr/Register.hpp"
#include "engine/xr/XrDevice.hpp"
#include "game/ads/RegisterGameAds.hpp"
#include "game/foundation/Register.hpp"
#include "game/frontend/Register.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace hm::test {

inline constexpr float kDt = 0.125f;

struct FrontendWorld {
    core::World world;

    explicit FrontendWorld(std::optional<int> gdpr = std::nullopt) {
        ui::registerTypes(world.types());
        physics::registerTypes(world.types());
        render::registerTypes(world.types());
        xr::registerTypes(world.types());
        game::foundation::registerTypes(world.types());
        game::ads::registerTypes(world.types());
        game::frontend::registerTypes(world.types());
        if (gdpr) prefs().setInt("GDPR", *gdpr);
        world.log().capture();
    }

    prefs::Prefs& prefs() { return world.service<prefs::Prefs>(); }
    xr::XrDevice& xr() { return world.service<xr::XrDevice>(); }

    core::Scene& open(const std::string& json) {
        auto scene = scene::openSceneFromString(world, json, "test.scene.json");
        EXPECT_TRUE(scene.ok()) << (scene.ok() ? "" : scene.error());
        return *scene.value();
    }
    /// An object of the open scenes by name, active or not.
    core::SceneObject& object(std::string_view name) {
        for (core::Scene* s : world.openScenes())
            if (core::SceneObject* o = s->findAny(name)) return *o;
        ADD_FAILURE() << "no object named " << name;
        static core::SceneObject none("none");
        return none;
    }
    template <class T> T& component(std::string_view name) {
        T* c = object(name).getComponent<T>();
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }
    bool shown(std::string_view name) { return object(name).activeInHierarchy(); }
    /// Calls a bound operation by name, as a button would.
    template <class T> void call(std::string_view objectName, std::string_view op, reflect::Value arg = {}) {
        ASSERT_TRUE(world.invoke(component<T>(objectName), op, arg)) << op;
    }
    void step(int frames = 1) { world.run(frames, kDt); }
    /// Steps until `seconds` of game time have passed.
    void seconds(double s) { step(static_cast<int>(s / kDt + 0.5)); }
    bool logged(std::string_view line) {
        for (const auto& l : world.log().lines())
            if (l.text == line) return true;
        return false;
    }
};

} // namespace hm::test
