// Particles headless: how many are emitted and for how long they live, where they start, how they
// follow a moving emitter, and that their random numbers are their own.
#include "engine/core/World.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/Register.hpp"
#include "engine/render/RenderScene.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace hm::render {
namespace {

// At this frame length a rate of 10 emits one particle a frame, the arithmetic behind the counts
// below.
constexpr float kDt = 0.1f;

// The effect sits on a child of the carrier, so the tests move, turn or scale the carrier and see
// whether the emitter follows. The world owns the scene and its objects; the raw pointers last
// only as long as this fixture's world.
struct Fx {
    explicit Fx(std::uint64_t seed = 1) : world(core::World::Settings{seed, 0.02f}) {
        registerTypes(world.types());
        scene = &world.openScene(std::make_unique<core::Scene>("T"));
        carrier = &scene->createObject("Carrier");
        ps = &scene->createObject("Fx", carrier).addComponent<ParticleSystem>();
    }
    // Finds this effect's entry by its ParticleSystem pointer. A miss is recorded as a non-fatal
    // failure and an empty static emitter comes back, so that the reference stays valid and
    // callers can still loop over its particles.
    const Emitter& emitter() {
        for (const auto& e : world.service<RenderScene>().emitters())
            if (e.system == ps) return e;
        static const Emitter none;
        ADD_FAILURE() << "not in the render scene";
        return none;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            world.step(kDt);
    }
    core::World world;
    core::Scene* scene = nullptr;
    core::SceneObject* carrier = nullptr;
    ParticleSystem* ps = nullptr;
};

// Frames of 0.1 s; each case counts the particles alive after its frames.
struct CountCase {
    const char* name;
    float rate, life;
    int maxParticles;
    int frames;
    std::size_t alive;
};

// Rate x 0.1 s gives the births per frame: 5 a second is 0.5, so seven frames make 3.5 and three
// whole particles. At 40 a second four are born each frame; they must start at different moments
// within it, or the count would be a multiple of four and not 40 x 0.25 = 10. At 100 a second ten
// frames ask for 100 and the limit keeps 25.
const CountCase kCounts[] = {
    {"one a frame, first frame", 10, 1.0f, 1000, 1, 1},
    {"one a frame, half a life", 10, 1.0f, 1000, 5, 5},
    {"one a frame, steady after a life", 10, 1.0f, 1000, 30, 10},
    {"fractions carry over", 5, 10.0f, 1000, 7, 3},
    {"short lives, steady at rate x life", 40, 0.25f, 1000, 20, 10},
    {"held to maxParticles", 100, 10.0f, 25, 10, 25},
    {"no emission", 0, 1.0f, 1000, 10, 0},
    {"maxParticles 0", 100, 1.0f, 0, 10, 0},
};

TEST(Particles, EmissionCountsAndLifetimes) {
    for (const auto& c : kCounts) {
        Fx fx;
        // Longer than the longest case, 30 frames or 3 s, so that no count is disturbed by the
        // effect reaching its end.
        fx.ps->setDuration(100.0f);
        fx.ps->setEmissionRate(c.rate);
        fx.ps->setStartLifetime(c.life);
        fx.ps->setMaxParticles(c.maxParticles);
        fx.steps(c.frames);
        EXPECT_EQ(fx.ps->particleCount(), c.alive) << c.name;
        for (const Particle& p : fx.emitter().particles)
            EXPECT_LT(p.age, p.life) << c.name << ": retired at the end of its life";
    }
}

TEST(Particles, EmissionOffLetsTheLivingOnesRunOutAndStopClearsAtOnce) {
    Fx fx;
    fx.ps->setEmissionRate(10);
    fx.ps->setStartLifetime(0.5f);
    fx.steps(10);
    EXPECT_EQ(fx.ps->particleCount(), 5u);
    fx.ps->setEmissionEnabled(false);
    // Births were 0.1 s apart, so with a life of 0.5 s one particle expires each frame: 5 falls to
    // 3 here and to 0 three frames later.
    fx.steps(2);
    EXPECT_EQ(fx.ps->particleCount(), 3u) << "the two oldest ran out";
    fx.steps(3);
    EXPECT_EQ(fx.ps->particleCount(), 0u);

    fx.ps->setEmissionEnabled(true);
    fx.steps(3);
    EXPECT_EQ(fx.ps->particleCount(), 3u);
    fx.ps->stop();
    fx.steps(1);
    EXPECT_EQ(fx.ps->particleCount(), 0u) << "a stopped effect shows nothing";
    fx.ps->object().setActive(false);
    EXPECT_EQ(fx.world.service<RenderScene>().liveParticles(), 0u);
}

TEST(Particles, AnEffectThatEndsItsDurationStopsEmitting) {
    Fx fx;
    fx.ps->setLoop(false);
    // Emission covers three of the ten frames. The 5 s lifetime rules out old age, so the count of
    // 0 can only come from the effect ending.
    fx.ps->setDuration(0.3f);
    fx.ps->setEmissionRate(10);
    fx.ps->setStartLifetime(5.0f);
    fx.steps(10);
    EXPECT_FALSE(fx.ps->isPlaying());
    EXPECT_EQ(fx.ps->particleCount(), 0u) << "and its particles go with it";
}

std::vector<Particle> particlesAfter(std::uint64_t seed, int frames) {
    Fx fx(seed);
    fx.ps->setEmissionRate(30);
    fx.ps->setConeAngle(40);
    fx.ps->setGravityModifier(0.5f);
    fx.steps(frames);
    // Returned by value, because the emitter's own vector goes away with fx.
    return fx.emitter().particles;
}

TEST(Particles, TheSameSeedGivesTheSameParticles) {
    const auto a = particlesAfter(7, 12), b = particlesAfter(7, 12), other = particlesAfter(8, 12);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    bool allSame = true, anyDifferent = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Compared exactly, without a tolerance: an equal seed has to repeat the same floats.
        allSame = allSame && a[i].position == b[i].position && a[i].velocity == b[i].velocity;
        anyDifferent = anyDifferent || (i < other.size() && a[i].velocity != other[i].velocity);
    }
    EXPECT_TRUE(allSame);
    EXPECT_TRUE(anyDifferent) << "another seed, other directions";
}

TEST(Particles, GameplaysRandomNumbersAreTheSameWithOrWithoutParticles) {
    core::World plain(core::World::Settings{5, 0.02f});
    plain.openScene(std::make_unique<core::Scene>("T"));
    Fx busy(5);
    busy.ps->setEmissionRate(500);
    for (int i = 0; i < 20; ++i) {
        plain.step(kDt);
        busy.world.step(kDt);
        // Draws one number from each world every frame, which keeps the two sequences level. If
        // the effect, at 50 particles a frame, took even one number from the world's generator,
        // the values would part from that frame on.
        ASSERT_EQ(plain.random().nextU64(), busy.world.random().nextU64()) << "frame " << i;
    }
    EXPECT_GT(busy.ps->particleCount(), 0u);
}

TEST(Particles, StartInsideTheConeOrTheBox) {
    Fx fx;
    fx.ps->setEmissionRate(200);
    fx.ps->setStartLifetime(10);
    fx.ps->setStartSpeed(2);
    fx.ps->setConeAngle(20);
    fx.carrier->transform().setLocalEulerAngles({90, 0, 0}); // forward is down
    fx.steps(2);
    ASSERT_GT(fx.ps->particleCount(), 10u);
    for (const Particle& p : fx.emitter().particles) {
        const float angle =
            glm::degrees(std::acos(glm::dot(glm::normalize(p.velocity), glm::vec3(0, -1, 0))));
        EXPECT_LE(angle, 20.01f);
        EXPECT_NEAR(glm::length(p.velocity), 2.0f, 1e-4f);
    }

    Fx box;
    box.ps->setShape(EmitterShape::Box);
    box.ps->setBoxSize({10, 0, 4});
    box.ps->setStartSpeed(0);
    box.ps->setEmissionRate(500);
    // Placed before the first step, so no move between frames smears the births and every particle
    // is at y = 8; the box itself has no height.
    box.carrier->transform().localPosition = {0, 8, 0};
    box.carrier->transform().localScale = {2, 1, 1};
    box.steps(1);
    // Inverted limits, so the first particle replaces both. With none at all hi.x - lo.x stays
    // negative and the spread check fails.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const Particle& p : box.emitter().particles) {
        lo = glm::min(lo, p.position);
        hi = glm::max(hi, p.position);
    }
    // The box is 10 wide and the carrier's x scale of 2 reaches the child: 20 in all, or 10 to
    // each side.
    EXPECT_GE(lo.x, -10.0f);
    EXPECT_LE(hi.x, 10.0f);
    EXPECT_GT(hi.x - lo.x, 15.0f) << "spread over the box, scaled with its object";
    EXPECT_NEAR(lo.y, 8.0f, 1e-4f);
    EXPECT_NEAR(hi.y, 8.0f, 1e-4f);
    EXPECT_LE(hi.z - lo.z, 4.0f);
}

// An emitter carried by a moving object (rain on the player's camera).
TEST(Particles, AMovingEmitterLeavesWorldSpaceParticlesBehindAndCarriesLocalOnes) {
    for (const auto space : {SimulationSpace::World, SimulationSpace::Local}) {
        Fx fx;
        fx.ps->setSimulationSpace(space);
        fx.ps->setEmissionRate(10);
        fx.ps->setStartLifetime(10);
        fx.ps->setStartSpeed(0);
        fx.steps(1);
        ASSERT_EQ(fx.ps->particleCount(), 1u);
        // A copy, since the next step adds to the vector that holds the particle.
        const glm::vec3 first = fx.emitter().particles[0].position;
        EXPECT_EQ(first, glm::vec3(0.0f));

        fx.carrier->transform().localPosition = {4, 0, 0};
        fx.steps(1);
        ASSERT_EQ(fx.ps->particleCount(), 2u);
        const Particle& old = fx.emitter().particles[0];
        const Particle& fresh = fx.emitter().particles[1];
        if (space == SimulationSpace::World) {
            EXPECT_EQ(old.position, first) << "stays where it was emitted";
            EXPECT_NEAR(fresh.position.x, 2.0f, 1e-4f) << "born half-way along this frame's move";
        } else {
            EXPECT_EQ(old.position, first) << "kept in the emitter's space, so it moves with it";
            EXPECT_EQ(fresh.position, glm::vec3(0.0f));
        }
    }
}

} // namespace
} // namespace hm::render
