// The zombie: the level's main event end to end (ten gun hits to a kill and what follows), the
// kill accounting that drives the waves, the axe kill, and the attack-window edge cases.

#include "engine/physics/Collider.hpp"
#include "tests/game/encounter/EncounterFixture.hpp"

using namespace hm;
using namespace hm::game::encounter;
using hm::test::Arena;

namespace {

// Sets the transform and warps the agent to the same point, so neither is left holding the old
// position when the next step runs.
void placeZombie(Arena& a, const glm::vec3& at) {
    a.obj("Zombie").transform().setPosition(at);
    a.comp<nav::NavAgent>("Zombie").warp(at);
}

// Sets both halves of the sleeping state: the logic is not free to act, and the root's ZombieLife
// still has its first action to spend. Call it before the first step, so the zombie never gets a
// frame awake.
void makeDormantFirstAction(Arena& a) {
    a.logic().free = false;
    a.life().FirstAction = true;
}

} // namespace

// Holds the fire button down for 530 frames and checks the state at single frames. The step is
// 1/64 s, so every delay turns into an exact frame number: 4 s is 256 frames, 5 s is 320, and 7 s
// is 448.
TEST(ZombieEvent, TenGunHitsKillTheFirstActionZombieAndStartWaveOne) {
    Arena a;
    makeDormantFirstAction(a);
    a.logic().RandomMoves = false; // stands where it woke, so every frame below is known
    core::SceneObject& zombie = a.obj("Zombie");
    core::SceneObject& group0 = a.obj("Group0");
    // A plain reference would dangle once the corpse is removed, whereas the Ref can still be
    // tested in frame 402 and then reads false.
    const core::Ref<core::SceneObject> zombieRef(zombie);
    a.input().pressMouseButton(0);

    // MaxTiming is 8 frames: shots in frames 8, 16, ..., 80, each resolved in the next frame's
    // physics step and reacted to in that frame's update.
    for (int frame = 1; frame <= 530; ++frame) {
        a.step();
        SCOPED_TRACE("frame " + std::to_string(frame));
        if (frame == 7) {
            EXPECT_EQ(a.gun().BulletsCount, 100) << "no shot before MaxTiming";
        }
        if (frame == 8) {
            EXPECT_EQ(a.gun().BulletsCount, 99);
            EXPECT_TRUE(a.gun().Shoot) << "resolved in the next physics step";
            EXPECT_FLOAT_EQ(a.logic().life, 100.0f);
        }
        // The first hit takes 10 life and also spends FirstAction. Reaction and awakening share
        // this frame, and their order matters: the reaction switches the agent off, then the
        // awakening switches it on again.
        if (frame == 9) {
            EXPECT_FLOAT_EQ(a.logic().life, 90.0f);
            EXPECT_FLOAT_EQ(a.life().bullets, 1.0f);
            EXPECT_FALSE(a.life().receive) << "consumed by the root's ZombieLife";
            EXPECT_FALSE(a.life().FirstAction);
            EXPECT_FALSE(a.logic().free);
            EXPECT_TRUE(a.comp<anim::ClipPlayer>("Zombie").isPlaying("Hit"));
            EXPECT_TRUE(a.comp<nav::NavAgent>("Zombie").enabled())
                << "the awakening runs after the reaction disabled it";
            EXPECT_TRUE(a.logic().ActivateActionAfterFirst);
            EXPECT_EQ(a.plays("Sting"), 1u);
            EXPECT_EQ(a.plays("Thunder"), 1u);
            EXPECT_EQ(a.plays("Voice0"), 1u);
            // Body carries a ZombieLife of its own, but the hit is counted on the root's, which
            // reads 1 bullet above while this one stays at 0.
            const auto& bodyLife = a.comp<ZombieLife>("Body");
            EXPECT_FLOAT_EQ(bodyLife.bullets, 0.0f) << "the hit volume's own instance is never touched";
        }
        // FirstAction is already spent, so no awakening follows this hit and nothing turns the
        // agent back on after the reaction has disabled it.
        if (frame == 17) {
            EXPECT_FALSE(a.comp<nav::NavAgent>("Zombie").enabled()) << "held by the second hit's reaction";
            EXPECT_FALSE(a.logic().free);
        }
        if (frame == 80) {
            EXPECT_FLOAT_EQ(a.logic().life, 10.0f);
            EXPECT_FALSE(a.logic().Dead);
        }
        // The tenth shot leaves in frame 80 and lands here: 100 - 10 x 10 = 0. A first-action kill
        // moves ActionNum to 1 instead of adding to Kills, which therefore stays at 0.
        if (frame == 81) {
            EXPECT_FLOAT_EQ(a.logic().life, 0.0f);
            EXPECT_TRUE(a.logic().Dead);
            EXPECT_FALSE(a.logic().free);
            EXPECT_FALSE(a.life().enabled());
            EXPECT_FALSE(a.obj("Body").activeSelf());
            EXPECT_EQ(a.plays("ZombieDead"), 1u);
            EXPECT_FLOAT_EQ(a.comp<nav::NavAgent>("Zombie").speed(), 0.0f);
            EXPECT_EQ(a.pc().ActionNum, 1);
            EXPECT_EQ(a.pc().Kills, 0);
        }
        // The zombie raised its requests in frame 81. PlayerControl clears them one frame later
        // and leaves a routine running that will open the wave.
        if (frame == 82) {
            EXPECT_FALSE(a.pc().nextAction) << "served by PlayerControl";
            EXPECT_FALSE(a.pc().changeMusic);
            EXPECT_EQ(a.comp<audio::AudioSource>("Music").clip->name, "Music0");
            EXPECT_GE(a.pc().runningRoutines(), 1u);
        }
        // Waking in frame 9 plus 256 frames gives 265, and the new clip is in place one frame
        // later.
        if (frame == 266) {
            EXPECT_EQ(a.comp<audio::AudioSource>("Music").clip->name, "Music1") << "4 s after waking";
        }
        // Death in frame 81 plus 320 frames gives 401, the last frame in which the corpse still
        // exists.
        if (frame == 401) {
            EXPECT_TRUE(zombieRef) << "the corpse lies a little over 5 s";
        }
        if (frame == 402) {
            EXPECT_FALSE(zombieRef);
        }
        // The wave delay counts from frame 82, where the request was served, not from the death:
        // 82 + 448 = 530.
        if (frame == 529) {
            EXPECT_FALSE(group0.activeSelf()) << "wave 1 waits 5 + 2 s";
        }
        if (frame == 530) {
            EXPECT_TRUE(group0.activeSelf());
            EXPECT_TRUE(a.comp<anim::ClipPlayer>("Door").isPlaying());
        }
    }
    // One shot every 8 frames makes 66 in 530 frames, the last in frame 528. Firing goes on after
    // the zombie is dead.
    EXPECT_EQ(a.gun().BulletsCount, 100 - 66) << "the trigger stayed down all along";
}

// Each case sets the counters by hand, lets one zombie die in a single step and compares what it
// left in PlayerControl. A fresh Arena per case keeps counters and flags from leaking into the
// next one.
TEST(ZombieEvent, KillAccountingAdvancesTheWaves) {
    struct Case {
        const char* what;
        int actionNum, kills;
        bool firstAction;
        int wantAction, wantKills;
        bool wantNext, wantMusic;
    };
    // A first-action death leads to wave 1 and zeroes Kills whatever the count was, but asks for
    // music only if Kills was 0. Otherwise the wave decides: wave 1 ends at one kill, waves 2 and
    // 3 at six. For example, ActionNum 2 with Kills 5 becomes ActionNum 3 with Kills 0, and both
    // requests are raised.
    const Case cases[] = {
        {"first kill before any wave switches the music", 0, 0, false, 0, 1, false, true},
        {"first-action zombie starts wave 1 (and the music)", 0, 0, true, 1, 0, true, true},
        {"first-action zombie starts wave 1 after other deaths", 0, 2, true, 1, 0, true, false},
        {"wave 1 ends at its first kill", 1, 0, false, 2, 0, true, false},
        {"fifth kill of wave 2", 2, 4, false, 2, 5, false, false},
        {"sixth kill of wave 2 starts wave 3", 2, 5, false, 3, 0, true, true},
        {"fifth kill of wave 3", 3, 4, false, 3, 5, false, false},
        {"sixth kill of wave 3 only switches the music", 3, 5, false, 3, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Arena a;
        auto& pc = a.pc();
        pc.setEnabled(false); // keep the requests where the zombie left them
        pc.ActionNum = c.actionNum;
        pc.Kills = c.kills;
        // Starts at a value the death must overwrite, so reading 0 afterwards proves that the
        // index was written together with the request.
        pc.idx_mus = 1;
        a.logic().RandomMoves = false;
        // Stands for a zombie that an earlier hit has already woken, so the case needs neither a
        // shot nor a reaction.
        a.logic().ActivateActionAfterFirst = c.firstAction;
        a.logic().life = -5.0f; // below 0 counts like 0
        a.step();
        EXPECT_EQ(pc.ActionNum, c.wantAction);
        EXPECT_EQ(pc.Kills, c.wantKills);
        EXPECT_EQ(pc.nextAction, c.wantNext);
        EXPECT_EQ(pc.changeMusic, c.wantMusic);
        if (c.wantMusic) {
            EXPECT_EQ(pc.idx_mus, 0);
        }
        EXPECT_FALSE(a.logic().ActivateActionAfterFirst);
        a.step(10);
        EXPECT_EQ(pc.Kills, c.wantKills) << "a death is counted once";
    }
}

// The same sphere trigger is moved onto the zombie under three tags, and the tag alone decides
// whether the contact kills.
TEST(ZombieEvent, AxeOrRocketContactKillsOnTheNextFrame) {
    struct Case {
        const char* tag;
        bool kills;
    };
    for (const Case c : {Case{"Axe", true}, Case{"Rocket", true}, Case{"Untagged", false}}) {
        SCOPED_TRACE(c.tag);
        Arena a;
        a.logic().RandomMoves = false;
        core::SceneObject& axe = a.scene->createObject("Weapon");
        axe.setTag(c.tag);
        auto& blade = axe.addComponent<physics::SphereCollider>();
        blade.radius = 0.3f;
        blade.isTrigger = true; // the zombie's own volume is solid; the weapon carries the trigger
        // The weapon first waits away from the zombie. Life must still be 100 after two steps, so
        // a later death can only come from moving it.
        axe.transform().setPosition({5, 1, 20});
        a.step(2);
        ASSERT_FLOAT_EQ(a.logic().life, 100.0f);
        axe.transform().setPosition(a.obj("Zombie").transform().position() + glm::vec3(0, 1, 0));
        int frames = 0;
        // The limit of 5 frames ends the untagged case, where Dead never becomes true.
        while (!a.logic().Dead && frames < 5) {
            a.step();
            ++frames;
        }
        EXPECT_EQ(a.logic().Dead, c.kills);
        if (c.kills) {
            EXPECT_LE(frames, 2) << "contact in one physics step, death block in that frame or the next";
            EXPECT_EQ(a.pc().Kills, 1);
        }
    }
}

// No hit has turned FirstAction into ActivateActionAfterFirst here, so the death itself has to
// spend the flag and still start wave 1. Without that the level would stay at ActionNum 0.
TEST(ZombieEvent, DormantFirstActionZombieKilledByTheAxeStillStartsWaveOne) {
    Arena a;
    makeDormantFirstAction(a);
    a.logic().RandomMoves = false;
    a.pc().setEnabled(false); // keep the requests where the zombie left them
    a.logic().life = 0.0f;    // what an axe contact does, with no bullet ever fired
    a.step();
    EXPECT_TRUE(a.logic().Dead);
    EXPECT_FALSE(a.life().FirstAction);
    EXPECT_EQ(a.pc().ActionNum, 1);
    EXPECT_TRUE(a.pc().nextAction) << "the level goes on to wave 1";
}

// With IDPose at 2 the kick volumes, the swooshes and the camera shake all run, although neither
// attack clip plays. The test follows one swing from its opening to its end.
TEST(ZombieAttack, WindowsOpenWithoutClipsWhileThePoseIsStillTwo) {
    Arena a;
    placeZombie(a, {0, 0, 3}); // within 5 m of the player
    a.logic().IDPose = 2;
    a.logic().IDAttack = 0;
    a.step();
    EXPECT_TRUE(a.obj("KickL").activeSelf());
    EXPECT_TRUE(a.obj("KickR").activeSelf());
    EXPECT_FALSE(a.logic().Waiting);
    EXPECT_EQ(a.plays("Swoosh0"), 1u);
    auto& clips = a.comp<anim::ClipPlayer>("Zombie");
    EXPECT_FALSE(clips.isPlaying("Attack"));
    EXPECT_FALSE(clips.isPlaying("Kick"));
    a.step(Arena::frames(0.5));
    EXPECT_EQ(a.mixer().playsFrom("ChannelSFX_1").size(), 1u) << "second swoosh 0.5 s in";
    // Either sign of the shake is accepted, since the flag may already be down while some
    // intensity is left.
    EXPECT_TRUE(a.comp<CameraShake>("Zombie").Shaking || a.comp<CameraShake>("Zombie").ShakeIntensity > 0.0f);
    // 0.5 s and 0.6 s add up to the 1.1 s window, and the extra frame carries the run past its
    // end.
    a.step(Arena::frames(0.6) + 1);
    EXPECT_FALSE(a.obj("KickL").activeSelf()) << "the swing window lasts 1.1 s";
}

// With both flags set, Waiting drops in the first frame and must still be down 5 s later. That is
// several times the 1.1 s swing window, so a second attack would have had time to show.
TEST(ZombieAttack, SledgeHammerWithBottleStartsOneWindowOnly) {
    Arena a;
    placeZombie(a, {0, 0, 3});
    a.logic().SledgeHammer = true;
    a.logic().Bottle = true;
    a.logic().IDPose = 0;
    a.step();
    EXPECT_FALSE(a.logic().Waiting);
    a.step(Arena::frames(5));
    EXPECT_FALSE(a.logic().Waiting) << "its window routine ends at once and never re-arms";
    EXPECT_FALSE(a.obj("KickL").activeSelf());
}

TEST(ZombieVoices, LoopNeverPicksTheAwakeningVoice) {
    Arena a;
    a.logic().walkingVoice = true;
    a.logic().RandomMoves = false;
    a.step(Arena::frames(30));
    const std::size_t changes = a.plays("Voice1") + a.plays("Voice2");
    EXPECT_EQ(a.plays("Voice0"), 0u);
    // The bounds stand for a new voice every 2 to 4 s: integer division gives 7 to 15 changes in
    // 30 s.
    EXPECT_GE(changes, 30u / 4u);
    EXPECT_LE(changes, 30u / 2u);
    for (const auto& e : a.mixer().playsFrom("Zombie"))
        if (e.clip == "Voice1" || e.clip == "Voice2") {
            EXPECT_TRUE(e.loop);
            EXPECT_FLOAT_EQ(e.volume, 0.45f);
        }
}

TEST(ZombieHit, OneHitWakesTheDormantZombieWhichIsFreedWhenTheReactionEnds) {
    Arena a;
    makeDormantFirstAction(a);
    a.logic().RandomMoves = false;
    // A few frames without a hit show that the zombie does not wake by itself.
    a.step(3);
    EXPECT_FALSE(a.logic().free) << "dormant";
    a.life().receive = true; // one bullet hit
    a.step();
    EXPECT_TRUE(a.logic().ActivateActionAfterFirst) << "woke up";
    EXPECT_TRUE(a.comp<anim::ClipPlayer>("Zombie").isPlaying("Hit")) << "and reacts at the same time";
    EXPECT_FALSE(a.logic().free);
    int frames = 0;
    // Gives up after 3 s of 64 frames each, so a zombie that is never freed fails the test instead
    // of hanging it.
    while (!a.logic().free && frames < 64 * 3) {
        a.step();
        ++frames;
    }
    EXPECT_TRUE(a.logic().free);
    EXPECT_FALSE(a.comp<anim::ClipPlayer>("Zombie").isPlaying("Hit")) << "freed the frame the reaction ends";
    EXPECT_TRUE(a.comp<nav::NavAgent>("Zombie").enabled());
}

// Requests are plain flags with a shared index, not a queue: raising one again before it is served
// adds nothing, and a later index replaces the earlier one.
TEST(SharedRequests, AFlagRaisedTwiceIsServedOnce) {
    Arena a;
    a.logic().RandomMoves = false;
    a.step();
    auto& pc = a.pc();
    pc.ActionNum = 1;
    pc.nextAction = true;
    pc.nextAction = true;
    pc.idx_mus = 0;
    pc.changeMusic = true;
    pc.idx_mus = 1; // the last writer's index wins
    pc.changeMusic = true;
    // Counted before the step that serves the requests. The wave routine waits several seconds, so
    // it is still running, and still counted, two frames later.
    const std::size_t routines = pc.runningRoutines();
    a.step(2);
    EXPECT_EQ(pc.runningRoutines(), routines + 1) << "one wave routine";
    EXPECT_EQ(a.plays("Music0"), 0u);
    EXPECT_EQ(a.plays("Music1"), 1u);
}

// A zombie spawned from one that has already played must sound and react through its own
// components, not through the ones its original found.
TEST(ZombieCopy, SpawnedZombieUsesItsOwnSourceAndClips) {
    Arena a;
    a.logic().walkingVoice = false;
    a.step(Arena::frames(1)); // the original finds its components
    core::SceneObject& copy = *a.world.spawn(
        a.obj("Zombie"), a.obj("Zombie").transform().position() + glm::vec3(2, 0, 0), glm::quat(1, 0, 0, 0));
    copy.setName("Copy");
    // Set after the spawn, so that only the original stops while the copy walks on and makes
    // footsteps.
    a.logic().RandomMoves = false; // the original falls silent
    // Plays are looked up by the name of the object they come from, which is why the copy was
    // renamed. Each matching clip adds 1.
    auto countFeet = [&](const char* name) {
        std::size_t n = 0;
        for (const auto& e : a.mixer().playsFrom(name))
            n += e.clip == "ZombieFoot";
        return n;
    };
    const std::size_t before = countFeet("Zombie");
    a.step(Arena::frames(2));
    EXPECT_GE(countFeet("Copy"), 1u) << "the copy's footsteps come from the copy";
    EXPECT_EQ(countFeet("Zombie"), before);

    // Only the copy is hit. If it still held the original's clip player, the reaction would show
    // up on the wrong zombie.
    copy.getComponent<ZombieLife>()->receive = true;
    a.step();
    EXPECT_TRUE(copy.getComponent<anim::ClipPlayer>()->isPlaying("Hit"));
    EXPECT_FALSE(a.comp<anim::ClipPlayer>("Zombie").isPlaying("Hit"));
}
