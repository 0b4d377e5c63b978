// The gun: fire timing, the last bullet, the dry click and reload refusal, reloads, pending
// shots, hurt-voice throttling and the big zombie's silence.

#include "tests/game/encounter/EncounterFixture.hpp"

using namespace hm;
using namespace hm::game::encounter;
using hm::test::Arena;

namespace {

/// Frames until the magazine drops below `from`, holding the trigger; -1 if it never does.
int framesUntilShot(Arena& a, int from, int limit = 200) {
    // Counting starts at 1, so the result is the number of steps taken, including the one that
    // fired. The caller must press the button first, and `from` must be the current bullet count,
    // or the first step already looks like a shot.
    for (int f = 1; f <= limit; ++f) {
        a.step();
        if (a.gun().BulletsCount < from) return f;
    }
    return -1;
}

// Keeps the zombie where it stands, in line with a muzzle at look(0, 0), so a shot straight ahead
// lands on it.
void holdStill(Arena& a) {
    a.logic().RandomMoves = false;
    a.logic().free = false;
    a.life().FirstAction = true; // dormant until hit
}

} // namespace

TEST(Gun, FirstShotComesMaxTimingAfterThePress) {
    struct Case {
        float maxTiming;
        int frames;
    };
    // At 64 frames a second 0.125 s is 8 frames and 0.25 s is 16. A delay of 0 still needs the one
    // step in which the gun sees the press.
    for (const Case c : {Case{0.125f, 8}, Case{0.25f, 16}, Case{0.0f, 1}}) {
        SCOPED_TRACE(c.maxTiming);
        Arena a;
        holdStill(a);
        a.gun().MaxTiming = c.maxTiming;
        a.step();
        a.input().pressMouseButton(0);
        EXPECT_EQ(framesUntilShot(a, 100), c.frames);
        a.input().releaseMouseButton(0);
        a.step();
        // The wait starts over with each press: a leftover in TimingQueue would make the next
        // first shot come early.
        EXPECT_FLOAT_EQ(a.gun().TimingQueue, 0.0f);
        EXPECT_FLOAT_EQ(a.comp<render::Light>("MuzzleLight").intensity, 0.0f)
            << "the release puts the light out";
    }
}

TEST(Gun, LastBulletPlaysItsSoundAndTheReleaseLeavesThePendingShot) {
    Arena a;
    holdStill(a);
    a.look(-20, 0); // at the sky: the shot stays pending
    a.step();
    a.gun().BulletsCount = 1;
    a.input().pressMouseButton(0);
    // Eight frames again, so the arena's own MaxTiming amounts to 0.125 s. The helper returns on
    // the drop from 1 to 0, which leaves the magazine empty for everything that follows.
    ASSERT_EQ(framesUntilShot(a, 1), 8);
    EXPECT_EQ(a.plays("LastBullet"), 1u);
    EXPECT_FLOAT_EQ(a.comp<render::Light>("MuzzleLight").intensity, 0.0f);
    a.step(3);
    EXPECT_TRUE(a.gun().Shoot) << "nothing on the ray: still pending";
    a.input().releaseMouseButton(0);
    a.step();
    EXPECT_TRUE(a.gun().Shoot) << "the release step needs a bullet left";
    a.look(0, 0);
    // The shot is resolved in a physics step, not at the moment of turning, so the new direction
    // gets two frames. One hit takes life from 100 to 90.
    a.step(2);
    EXPECT_FALSE(a.gun().Shoot);
    EXPECT_FLOAT_EQ(a.logic().life, 90.0f) << "resolved on the zombie once the muzzle turned onto it";
}

TEST(Gun, EmptyTriggerClicksAndReloadsOnlyWithReserve) {
    struct Case {
        const char* what;
        int capacity;
        bool reloads;
        int wantCapacity;
    };
    // A reload fills the magazine to 100 and takes 100 from the reserve, so 250 becomes 150. With
    // no reserve nothing may change except the click.
    const Case cases[] = {
        {"no reserve: the click only", 0, false, 0},
        {"a full reserve", 250, true, 150},
        {"a small reserve still adds 100 and goes negative", 30, true, -70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Arena a;
        holdStill(a);
        a.step();
        a.gun().BulletsCount = 0;
        a.gun().capacity = c.capacity;
        a.input().pressMouseButton(0);
        a.step();
        EXPECT_EQ(a.plays("Click"), 1u);
        EXPECT_EQ(a.plays("Reload"), c.reloads ? 1u : 0u);
        // The click and the reload sound come in the frame of the press, but the hold on the
        // player and the body clip are checked one frame later.
        a.step();
        EXPECT_EQ(a.pc().DontMove, c.reloads);
        EXPECT_EQ(a.comp<anim::ClipPlayer>("PlayerBody").isPlaying("ReloadingM4"), c.reloads);
        a.step(Arena::frames(1.8));
        EXPECT_EQ(a.gun().BulletsCount, c.reloads ? 100 : 0);
        EXPECT_EQ(a.gun().capacity, c.wantCapacity);
        EXPECT_FALSE(a.pc().DontMove);
    }
}

TEST(Gun, TheReloadHoldsThePlayerAndItsClip) {
    Arena a;
    holdStill(a);
    a.step();
    a.gun().BulletsCount = 0;
    a.gun().capacity = 100;
    // The walk input stays held throughout, so a player who stands still is being held by the
    // reload and not by a lack of input.
    a.input().setAxis("Vertical", 1.0f);
    a.input().pressMouseButton(0);
    a.step(2);
    const glm::vec3 at = a.obj("Player").transform().position();
    // Still held about 1.73 s after the press, while the test above finds the reload over after
    // about 1.83 s. Between them the two tests fix when it ends.
    a.step(Arena::frames(1.7));
    EXPECT_EQ(a.obj("Player").transform().position(), at) << "no movement during the reload";
    EXPECT_TRUE(a.comp<anim::ClipPlayer>("PlayerBody").isPlaying("ReloadingM4"));
    EXPECT_FALSE(a.comp<anim::ClipPlayer>("PlayerBody").isPlaying("Idle"));
    a.step(Arena::frames(0.2));
    EXPECT_GT(a.obj("Player").transform().position().z, at.z) << "moving again once the magazine is in";
    EXPECT_EQ(a.gun().capacity, 0);
}

TEST(Gun, PressingAgainDuringAReloadDoesNotDoubleTheMagazine) {
    Arena a;
    holdStill(a);
    a.step();
    a.gun().BulletsCount = 0;
    a.gun().capacity = 500;
    // Each round takes 12 frames, so all three presses fall within 0.6 s, well inside the first
    // reload. If every press were served, the reserve would fall to 200 and not 400.
    for (int press = 0; press < 3; ++press) {
        a.input().pressMouseButton(0);
        a.step(2);
        a.input().releaseMouseButton(0);
        a.step(10);
    }
    a.step(Arena::frames(2));
    EXPECT_EQ(a.plays("Click"), 3u);
    EXPECT_EQ(a.plays("Reload"), 3u) << "the gun asks each time; PlayerControl serves one reload";
    EXPECT_EQ(a.gun().BulletsCount, 100);
    EXPECT_EQ(a.gun().capacity, 400);
}

TEST(Gun, HurtVoiceEveryThirdHitAtTwoHundredthsPhysicsStep) {
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big zombie" : "plain zombie");
        // Physics step and frame are both 0.02 s here, so each frame runs one physics step and
        // hits can be counted by frames.
        Arena a(0.02f);
        holdStill(a);
        a.logic().BigZombie = big;
        a.logic().Stopped = true; // the big zombie stands; no approach block
        a.gun().MaxTiming = 0.0f; // a shot every frame, resolved in the next frame's step
        a.input().pressMouseButton(0);
        // Ten frames fire ten shots but resolve nine, since the last is still pending. Life ends
        // at 10, so the zombie survives and no death mixes into the counted sounds.
        for (int i = 0; i < 10; ++i)
            a.step(1, 0.02f);
        const float lifeLost = 100.0f - a.logic().life;
        const int hits = static_cast<int>(a.life().bullets);
        EXPECT_EQ(hits, 9);
        EXPECT_FLOAT_EQ(lifeLost, 10.0f * hits) << "every hit still costs 10";
        // Either of the two clips may be picked for a hit, so only their sum is predictable: nine
        // hits at 0.02 s reach 0.06 three times.
        const std::size_t hurts = a.plays("Hurt0") + a.plays("Hurt1");
        EXPECT_EQ(hurts, big ? 0u : 3u) << "DelayHurt reaches 0.06 on every third hit";
        EXPECT_EQ(a.plays("Blood0") + a.plays("Blood1"), 9u);
    }
}
