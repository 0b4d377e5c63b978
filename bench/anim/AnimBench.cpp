// Cost of animating a horde: 200 zombies, each a clip player with the 13 clips a zombie carries,
// cross-fading between walk and run every frame (as the zombie logic does) with an upper-body
// twitch blended in, stepped through World::step. The baseline is a hand-written loop over
// plain arrays doing the same playhead and weight arithmetic. Prints the ratio.

#include "engine/anim/ClipPlayer.hpp"
#include "engine/anim/Register.hpp"
#include "engine/core/World.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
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

const char* const kClips[] = {"Walk",    "WalkAxe",      "WalkBottle", "Run",       "RunBottle",
                              "Attack",  "AttackBottle", "Kick",       "AttackAxe", "Hit",
                              "Death01", "Death22",      "Death11"};
constexpr int kClipCount = 13;

// The same bookkeeping without the engine: per clip a time, weight, target and rate.
struct PlainClip {
    float time = 0, weight = 0, target = 0, rate = 0, length = 1;
    bool enabled = false;
};

} // namespace

int main() {
    constexpr int kZombies = 200;
    constexpr int kFrames = 300;
    constexpr float kDt = 1.0f / 60.0f;

    std::vector<std::shared_ptr<hm::anim::AnimationClip>> clips;
    for (const char* name : kClips) {
        auto c = std::make_shared<hm::anim::AnimationClip>();
        c->name = name;
        c->length = 1.2f;
        c->wrapMode = hm::anim::WrapMode::Loop;
        clips.push_back(c);
    }

    hm::core::World world;
    hm::anim::registerTypes(world.types());
    world.time().fixedDeltaTime = 1000.0f; // no physics: animation only
    auto& scene = world.openScene(std::make_unique<hm::core::Scene>("Bench"));
    std::vector<hm::anim::ClipPlayer*> players;
    for (int i = 0; i < kZombies; ++i) {
        auto& p = scene.createObject("Zombie").addComponent<hm::anim::ClipPlayer>();
        p.clips = clips;
        p.playAutomatically = false;
        p["Hit"].setLayer(5);
        players.push_back(&p);
    }
    world.step(kDt);

    int frame = 0;
    const double engine = medianSeconds(9, [&] {
        for (int f = 0; f < kFrames; ++f, ++frame) {
            const char* pose = (frame / 120 + 0) % 2 ? "Run" : "Walk";
            for (auto* p : players) {
                p->crossFade(pose);
                p->blend("Hit");
            }
            world.step(kDt);
        }
    });

    std::vector<PlainClip> plain(static_cast<std::size_t>(kZombies) * kClipCount);
    int pframe = 0;
    const double baseline = medianSeconds(9, [&] {
        for (int f = 0; f < kFrames; ++f, ++pframe) {
            const int pose = (pframe / 120) % 2 ? 3 : 0;
            for (int z = 0; z < kZombies; ++z) {
                PlainClip* c = &plain[static_cast<std::size_t>(z) * kClipCount];
                for (int i = 0; i < 9; ++i) // the layer-0 clips the cross-fade walks
                    if (i != pose && c[i].enabled) c[i].target = 0, c[i].rate = 1 / 0.3f;
                c[pose].enabled = true, c[pose].target = 1, c[pose].rate = 1 / 0.3f;
                c[9].enabled = true, c[9].target = 1, c[9].rate = 1 / 0.3f;
                for (int i = 0; i < kClipCount; ++i) {
                    PlainClip& s = c[i];
                    if (!s.enabled) continue;
                    const float step = s.rate * kDt;
                    if (std::abs(s.target - s.weight) <= step) {
                        s.weight = s.target;
                        if (s.weight == 0) s.enabled = false, s.time = 0;
                    } else {
                        s.weight += s.weight < s.target ? step : -step;
                    }
                    s.time += kDt;
                }
            }
        }
    });

    std::printf("anim: %d zombies x %d clips, %d frames\n", kZombies, kClipCount, kFrames);
    std::printf("  engine   %.3f ms/frame\n", engine / kFrames * 1e3);
    std::printf("  baseline %.3f ms/frame (plain arrays)\n", baseline / kFrames * 1e3);
    std::printf("  ratio    %.2f\n", engine / baseline);
    return 0;
}
