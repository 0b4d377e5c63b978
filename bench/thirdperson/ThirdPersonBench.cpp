// Cost of the third-person character per frame: the shipped rig (input, movement on the character
// mover, the combat and aiming components, the animator's locomotion blend and the pose it writes
// on the body's 20 joints, the orbit and the boom's sphere cast) walking about a yard of 40
// crates, turning the camera and attacking, stepped through World::step. The baseline is the
// same yard and the same mover driven by a hand-written loop: the walk alone. Prints the ratio.

#include "engine/anim/Register.hpp"
#include "engine/app/Register.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/Register.hpp"
#include "engine/kit/Register.hpp"
#include "engine/physics/CharacterController.hpp"
#include "engine/physics/Register.hpp"
#include "engine/render/Register.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "game/thirdperson/Register.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

template <class F> double medianSeconds(int reps, F&& f) {
    std::vector<double> t;
    for (int r = 0; r < reps; ++r) {
        const auto a = std::chrono::steady_clock::now();
        f();
        const auto b = std::chrono::steady_clock::now();
        t.push_back(std::chrono::duration<double>(b - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// The yard: ground and 40 crates in a ring, and either the rig or a bare mover.
std::string yard(bool rig) {
    std::string objects =
        R"({"name": "Ground", "components": [{"type": "BoxCollider", "fields": {"size": [80, 1, 80], "center": [0, -0.5, 0]}}]})";
    for (int i = 0; i < 40; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / 40.0f;
        objects += R"(, {"name": "Crate", "position": [)" + std::to_string(std::cos(a) * 12.0f) + ", 0.5, " +
                   std::to_string(std::sin(a) * 12.0f) + R"(], "components": [{"type": "BoxCollider"}]})";
    }
    objects += rig ? R"(, {"instance": "prefab:ThirdPersonRig", "name": "ThirdPersonRig"})"
                   : R"(, {"name": "Hero", "layer": 2, "components": [{"type": "CharacterController",
                        "fields": {"radius": 0.35, "height": 1.8, "center": [0, 0.92, 0]}}]})";
    return R"({"scene": "Bench", "objects": [)" + objects + "]}";
}

void registerAll(hm::core::World& w) {
    hm::physics::registerTypes(w.types());
    hm::anim::registerTypes(w.types());
    hm::input::registerTypes(w.types());
    hm::render::registerTypes(w.types());
    hm::app::registerTypes(w.types());
    hm::kit::registerTypes(w.types());
    hm::game::thirdperson::registerTypes(w.types());
}

} // namespace

int main() {
    constexpr int kFrames = 600;
    constexpr float kDt = 1.0f / 60.0f;
    const auto prefabs = hm::scene::prefabsInFolder(std::string(HM_SOURCE_DIR) + "/scenes");
    // The stick goes round the compass every second; the camera turns; an attack every 2 s.
    auto stick = [](int f) { return glm::vec2(std::sin(f * 0.1f), std::cos(f * 0.1f)); };

    hm::core::World world(hm::core::World::Settings{1, kDt});
    registerAll(world);
    if (auto s =
            hm::scene::openSceneFromString(world, yard(true), "bench", hm::core::LoadMode::Additive, prefabs);
        !s.ok()) {
        std::fprintf(stderr, "%s\n", s.error().c_str());
        return 1;
    }
    auto& in = world.service<hm::input::Input>();
    int frame = 0;
    const double engine = medianSeconds(7, [&] {
        for (int f = 0; f < kFrames; ++f, ++frame) {
            const glm::vec2 s = stick(frame);
            in.setAxis("Horizontal", s.x);
            in.setAxis("Vertical", s.y);
            in.setAxis("Mouse X", 0.5f);
            if (frame % 120 == 0) in.pressMouseButton(0);
            if (frame % 120 == 1) in.releaseMouseButton(0);
            if (frame % 300 == 0) in.pressKey("F");
            if (frame % 300 == 1) in.releaseKey("F");
            world.step(kDt);
        }
    });

    hm::core::World bare(hm::core::World::Settings{1, kDt});
    registerAll(bare);
    if (auto s = hm::scene::openSceneFromString(bare, yard(false), "bench"); !s.ok()) {
        std::fprintf(stderr, "%s\n", s.error().c_str());
        return 1;
    }
    bare.step(kDt);
    auto* mover = bare.find("Hero")->getComponent<hm::physics::CharacterController>();
    glm::vec3 velocity(0.0f);
    int bframe = 0;
    const double baseline = medianSeconds(7, [&] {
        for (int f = 0; f < kFrames; ++f, ++bframe) {
            const glm::vec2 s = stick(bframe);
            if (mover->isGrounded()) velocity = glm::vec3(s.x, 0.0f, s.y) * 10.0f;
            velocity.y -= 10.0f * kDt;
            mover->move(velocity * kDt);
            bare.step(kDt);
        }
    });

    std::printf("thirdperson: the shipped rig in a yard of 40 crates, %d frames\n", kFrames);
    std::printf("  engine   %.3f ms/frame\n", engine / kFrames * 1e3);
    std::printf("  baseline %.3f ms/frame (the bare mover walked by hand)\n", baseline / kFrames * 1e3);
    std::printf("  ratio    %.2f\n", engine / baseline);
    return 0;
}
