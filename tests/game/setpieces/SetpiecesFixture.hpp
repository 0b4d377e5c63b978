#pragma once
// A World with the engine modules the set pieces use, the front end (the naval battle's stage
// manager and Game) and the set-piece components, opening scenes from inline JSON or from
// scenes/ (with their prefabs). Frames and physics steps are both 1/64 s, exact in binary: every
// frame takes exactly one physics step and "after N seconds" lands on a known frame.

#include "engine/anim/Register.hpp"
#include "engine/app/Register.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/Register.hpp"
#include "engine/catalogue/Register.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/InputScript.hpp"
#include "engine/input/Register.hpp"
#include "engine/kit/Register.hpp"
#include "engine/nav/Register.hpp"
#include "engine/physics/Register.hpp"
#include "engine/render/Register.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/Register.hpp"
#include "engine/xr/Register.hpp"
#include "game/ads/RegisterGameAds.hpp"
#include "game/frontend/Register.hpp"
#include "game/setpieces/Register.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace hm::test::setpieces {

inline constexpr float kDt = 1.0f / 64.0f;

/// Frames of kDt in `seconds`.
inline int frames(double seconds) {
    return static_cast<int>(std::lround(seconds / kDt));
}

struct Stage {
    core::World world;

    /// Frame time of step() and runUntil().
    float frameDt = kDt;

    explicit Stage(std::uint64_t seed = 7, float fixedDt = kDt, float frame = kDt)
        : world(core::World::Settings{seed, fixedDt}), frameDt(frame) {
        auto& r = world.types();
        physics::registerTypes(r);
        nav::registerTypes(r);
        anim::registerTypes(r);
        audio::registerTypes(r);
        render::registerTypes(r);
        ui::registerTypes(r);
        input::registerTypes(r);
        kit::registerTypes(r);
        app::registerTypes(r);
        catalogue::registerTypes(r);
        xr::registerTypes(r);
        game::ads::registerTypes(r);
        game::frontend::registerTypes(r);
        game::setpieces::registerTypes(r);
        world.log().capture();
        world.service<audio::AudioMixer>().recordEvents();
        ui::installScriptVerbs(world);
    }

    /// Plays an input script (its `click` and `call` lines go through the UI).
    void play(const std::string& script) {
        auto parsed = input::InputScript::parse(script);
        ASSERT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error());
        input().playScript(std::move(*parsed));
    }

    /// Opens a scene document (its prefabs read from scenes/prefabs).
    core::Scene* open(const std::string& json, const std::string& label = "test.scene.json") {
        auto scene =
            scene::openSceneFromString(world, json, label, core::LoadMode::Additive,
                                       scene::prefabsInFolder(std::string(HM_SOURCE_DIR) + "/scenes"));
        EXPECT_TRUE(scene.ok()) << (scene.ok() ? "" : scene.error());
        return scene.ok() ? *scene : nullptr;
    }
    core::Scene* open(const nlohmann::json& doc) { return open(doc.dump()); }
    /// Opens a shipped scene, scenes/<name>.scene.json.
    core::Scene* openShipped(const std::string& name) {
        auto text = scene::readTextFile(std::string(HM_SOURCE_DIR) + "/scenes/" + name + ".scene.json");
        EXPECT_TRUE(text.ok()) << (text.ok() ? "" : text.error());
        return text.ok() ? open(*text, name + ".scene.json") : nullptr;
    }

    /// An object of the open scenes by name or path, active or not.
    core::SceneObject& obj(std::string_view name) const {
        core::SceneObject* found = nullptr;
        for (core::Scene* s : world.openScenes())
            if (!found) found = s->findAny(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    /// Null when no object of that name is open (destroyed, or never there).
    core::SceneObject* maybe(std::string_view name) const {
        for (core::Scene* s : world.openScenes())
            if (auto* o = s->findAny(name)) return o;
        return nullptr;
    }
    template <class T> T& comp(std::string_view name) const {
        T* c = obj(name).getComponent<T>();
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }
    void step(int n = 1) { world.run(n, frameDt); }
    /// Steps whole frames until `seconds` of game time have passed since the world started.
    void runUntil(double seconds) {
        while (world.time().time < seconds - 1e-9)
            world.step(frameDt);
    }
    double now() const { return world.time().time; }

    input::Input& input() { return world.service<input::Input>(); }
    audio::AudioMixer& mixer() { return world.service<audio::AudioMixer>(); }
    /// Log lines captured so far that equal `text`.
    int count(std::string_view text) {
        int n = 0;
        for (const auto& line : world.log().texts())
            n += line == text;
        return n;
    }
    /// Live objects named `name` in the open scenes (spawned copies keep their template's name).
    int live(std::string_view name) const {
        int n = 0;
        world.forEachActiveObject([&](core::SceneObject& o) { n += o.name() == name; });
        return n;
    }
};

} // namespace hm::test::setpieces
