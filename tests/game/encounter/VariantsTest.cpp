// The variants: running and standing bottle throwers and the big zombie, each cycle at its times.

#include "tests/game/encounter/EncounterFixture.hpp"

using namespace hm;
using namespace hm::game::encounter;
using hm::test::Arena;

namespace {

// Moves the transform and the navigation agent together. An agent left behind would go on from its
// old position.
void place(Arena& a, const glm::vec3& at) {
    a.obj("Zombie").transform().setPosition(at);
    a.comp<nav::NavAgent>("Zombie").warp(at);
}

// Looks at the zombie's own ClipPlayer, not at the player's body, which has clips of its own.
bool playing(Arena& a, const char* clip) {
    return a.comp<anim::ClipPlayer>("Zombie").isPlaying(clip);
}

} // namespace

TEST(Thrower, RunningThrowerCyclesEveryTwoSeconds) {
    Arena a;
    a.logic().BottleStanding = true;
    a.logic().Stopped = false;
    core::SceneObject& bottle = a.obj("BottleMesh");
    // At 64 frames a second the cycle is 128 frames, and the extra 110 reach just past the next
    // release. Most checks come in pairs, one frame before an event and on it, so a shift of a
    // single frame fails.
    for (int frame = 1; frame <= 128 + 110; ++frame) {
        a.step();
        SCOPED_TRACE("frame " + std::to_string(frame));
        if (frame == 1) {
            auto& throwClip = a.comp<anim::ClipPlayer>("Zombie").state("AttackBottle");
            // The throw sits on a higher layer and moves the spine but not the root, so the legs
            // can keep running under it.
            EXPECT_EQ(throwClip.layer(), 5);
            EXPECT_TRUE(throwClip.affects(a.obj("Spine").transform()));
            EXPECT_FALSE(throwClip.affects(a.obj("Zombie").transform()))
                << "an upper-body throw over the run";
            EXPECT_TRUE(playing(a, "Run"));
            EXPECT_FLOAT_EQ(a.comp<nav::NavAgent>("Zombie").speed(), 6.0f);
        }
        if (frame == 63) {
            EXPECT_FALSE(playing(a, "AttackBottle"));
        }
        if (frame == 64) {
            EXPECT_TRUE(playing(a, "AttackBottle")) << "throw from 1 s";
        }
        if (frame == 127) {
            EXPECT_FALSE(bottle.activeSelf());
        }
        if (frame == 128) {
            EXPECT_TRUE(bottle.activeSelf()) << "a new bottle at 2 s";
        }
        if (frame == 128 + 108) {
            EXPECT_TRUE(bottle.activeSelf());
        }
        // 109 frames are 1.703 s, the first frame past 1.7 s; 108 are 1.688 s. The bottle shown at
        // the restart is thus the one now thrown.
        if (frame == 128 + 109) {
            EXPECT_FALSE(bottle.activeSelf()) << "leaves the hand at 1.7 s";
        }
    }
    // 238 frames are 3.7 s, room for about 12 footsteps at 0.3 s, so the bound leaves some slack.
    EXPECT_GE(a.plays("ZombieFoot"), 10u) << "footsteps every 0.3 s";
}

TEST(Thrower, StandingThrowerCyclesEveryFivePointSixSeconds) {
    Arena a;
    a.logic().BottleStanding = true;
    a.logic().Stopped = true;
    core::SceneObject& bottle = a.obj("BottleMesh");
    for (int frame = 1; frame <= 360; ++frame) {
        a.step();
        SCOPED_TRACE("frame " + std::to_string(frame));
        if (frame == 1) {
            EXPECT_TRUE(playing(a, "Idle2")) << "changeStand false: idle from the first frame";
            // changeStand is true while the thrower idles with a throw ahead, and goes false when
            // the throw starts. That makes each throw start once per cycle.
            EXPECT_TRUE(a.logic().changeStand);
            EXPECT_FALSE(a.comp<nav::NavAgent>("Zombie").enabled());
        }
        if (frame == 191) {
            EXPECT_FALSE(bottle.activeSelf());
        }
        if (frame == 192) {
            EXPECT_TRUE(bottle.activeSelf()) << "bottle in hand from 3 s";
        }
        if (frame == 319) {
            EXPECT_TRUE(a.logic().changeStand);
        }
        if (frame == 320) {
            EXPECT_FALSE(a.logic().changeStand) << "throw at 5 s";
            EXPECT_EQ(a.comp<anim::ClipPlayer>("Zombie").state("AttackBottle").layer(), 0) << "full body";
        }
        if (frame == 332) {
            EXPECT_TRUE(bottle.activeSelf());
        }
        // 333 frames are 5.203 s, the first frame past 5.2 s.
        if (frame == 333) {
            EXPECT_FALSE(bottle.activeSelf()) << "leaves the hand at 5.2 s";
        }
        if (frame == 358) {
            EXPECT_GT(a.logic().ThrowBottleTime, 5.5f);
        }
        if (frame == 359) {
            // Less than one frame's 0.016 s, so the timer was set back to zero and not just
            // reduced by the cycle length.
            EXPECT_LT(a.logic().ThrowBottleTime, 0.01f) << "restart at 5.6 s";
            EXPECT_TRUE(a.logic().changeStand) << "idle again, next throw armed";
        }
    }
}

TEST(Thrower, StandingThrowerStartingMidCycle) {
    for (bool armed : {true, false}) {
        SCOPED_TRACE(armed ? "changeStand set" : "changeStand clear");
        Arena a;
        a.logic().BottleStanding = true;
        a.logic().Stopped = true;
        a.logic().ThrowBottleTime = 4.0f;
        a.logic().changeStand = armed;
        // From 4 s, 63 frames lead to 4.98 s and the 64th to exactly 5 s. A clear flag is not set
        // again this late in the cycle, unlike at time 0, where the first frame sets it.
        a.step(63);
        EXPECT_EQ(a.logic().changeStand, armed);
        a.step();
        EXPECT_FALSE(a.logic().changeStand) << "at 5 s the armed thrower throws; the other stays unarmed";
        // The restart is due 39 frames after the 5 s mark; the extra frame covers the rounding of
        // 0.6 s to whole frames. Both throwers end up armed, so a start in mid-cycle costs one
        // throw at most.
        a.step(Arena::frames(0.6) + 1);
        EXPECT_TRUE(a.logic().changeStand) << "idle after the restart";
    }
}

TEST(BigZombie, StompsInTheApproachStopsAt45MetresThenSlamsEvery10_9Seconds) {
    Arena a;
    auto& z = a.logic();
    z.BigZombie = true;
    z.SledgeHammer = true;
    z.RandomMoves = false;
    place(a, {0, 0, 80});
    auto& shake = a.comp<CameraShake>("Zombie");

    int arrival = 0;
    float lastDistance = 0.0f;
    // The loop ends on the first frame with Stopped set, or gives up after 20 s so that a zombie
    // that never arrives fails the test and does not hang it.
    for (int frame = 1; frame <= 64 * 20 && !arrival; ++frame) {
        // Read before the step, so after the loop it holds the distance one frame before arrival.
        // Together with the distance afterwards it shows that the stop came on the very frame that
        // crossed 45 m.
        lastDistance = z.distanceToTarget();
        a.step();
        if (frame == Arena::frames(2.8) - 1) {
            EXPECT_EQ(a.plays("Stomp"), 0u);
        }
        if (frame == Arena::frames(2.8) + 1) {
            EXPECT_EQ(a.plays("Stomp"), 1u) << "a stomp every 2.8 s";
            // The request may still be waiting or already be running, so either one counts.
            EXPECT_TRUE(shake.Shaking || shake.ShakeIntensity > 0.0f);
        }
        if (z.Stopped) arrival = frame;
    }
    ASSERT_GT(arrival, 0) << "arrived";
    EXPECT_GT(lastDistance, 45.0f);
    EXPECT_LE(z.distanceToTarget(), 45.0f);
    EXPECT_TRUE(a.comp<anim::ClipPlayer>("Zombie").isPlaying("WalkAxe"));
    EXPECT_FLOAT_EQ(a.comp<anim::ClipPlayer>("Zombie").state("WalkAxe").speed(), 0.25f);

    // The standing cycle is set up one frame after arrival. This step is frame 1 of the 5 s, which
    // is why the next wait is shortened by two: 1 + 318 + 1 = 320.
    a.step();
    EXPECT_TRUE(playing(a, "Idle2"));
    EXPECT_TRUE(z.changeStand);
    EXPECT_TRUE(z.resetShake);
    EXPECT_FALSE(a.comp<nav::NavAgent>("Zombie").enabled());
    const glm::vec3 standAt = a.obj("Zombie").transform().position();

    a.step(Arena::frames(5) - 2);
    EXPECT_EQ(a.plays("EpicAxe"), 0u);
    a.step();
    EXPECT_EQ(a.plays("EpicAxe"), 1u) << "the slam begins 5 s after arrival";
    EXPECT_TRUE(playing(a, "AttackAxe"));
    EXPECT_FLOAT_EQ(a.comp<anim::ClipPlayer>("Zombie").state("AttackAxe").speed(), 0.2f);

    // Now counted from the slam's start: 191 frames end one frame before 8 s and the next step
    // lands on it. resetShake is true while the shake is still to come and false once it was
    // requested.
    a.step(Arena::frames(3) - 1);
    EXPECT_TRUE(z.resetShake) << "no slam shake before 8 s";
    a.step();
    EXPECT_FALSE(z.resetShake) << "the slam lands at 8 s";
    // At 0.01 per frame a shake of 0.2 lasts about 20 frames, roughly a third of a second.
    EXPECT_FLOAT_EQ(shake.SetDensity, 0.2f);
    EXPECT_FLOAT_EQ(shake.SetDecay, 0.01f);
    // Two frames beyond the 2.9 s allow for rounding, so the timer has restarted but may already
    // show a few hundredths.
    a.step(Arena::frames(2.9) + 2);
    EXPECT_LT(z.ThrowBottleTime, 0.1f) << "restart at 10.9 s";
    EXPECT_TRUE(z.changeStand);
    a.step(Arena::frames(5));
    EXPECT_EQ(a.plays("EpicAxe"), 2u);
    EXPECT_LT(glm::distance(standAt, a.obj("Zombie").transform().position()), 0.01f)
        << "it never walks again";
}

TEST(BigZombie, KilledWhileApproachingStopsStompingAndIsRemoved) {
    Arena a;
    auto& z = a.logic();
    z.BigZombie = true;
    z.SledgeHammer = true;
    place(a, {0, 0, 90});
    // One second is before the first stomp at 2.8 s, so the death interrupts the approach.
    a.step(Arena::frames(1));
    z.life = 0.0f;
    a.step();
    EXPECT_TRUE(playing(a, "Death01"));
    const std::size_t stomps = a.plays("Stomp");
    // Taken while the zombie still exists, as it is removed during the wait below.
    const core::Ref<core::SceneObject> ref(a.obj("Zombie"));
    // The wait runs past the time when the next stomp would have been due, so an unchanged count
    // means the stomping really ended.
    a.step(Arena::frames(5) + 2);
    EXPECT_FALSE(ref);
    EXPECT_EQ(a.plays("Stomp"), stomps);
}

TEST(BigZombie, NotYetMeasuredDistanceIsNoArrival) {
    Arena a;
    auto& z = a.logic();
    z.BigZombie = true;
    z.free = false;
    a.life().FirstAction = true; // dormant: never freed, so its distance is never measured
    place(a, {0, 0, 90});
    a.step(3);
    EXPECT_FALSE(z.Stopped) << "90 m away: a distance of 0 before the first measurement is no arrival";
}
