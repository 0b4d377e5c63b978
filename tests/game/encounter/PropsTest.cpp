// Props and small components: bottle spawners and bottles, destructible props, axe-triggered
// explosions, ray bullets, clip speeds, the spine look bone and the sledgehammer's missing
// hit reaction.

#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "game/encounter/AnimationSpeeds.hpp"
#include "game/encounter/BottleExplosion.hpp"
#include "game/encounter/BottleSpawner.hpp"
#include "game/encounter/BulletScript.hpp"
#include "game/encounter/DestructibleProps.hpp"
#include "game/encounter/MeleeAutoHit.hpp"
#include "game/encounter/TriggererExplosion.hpp"
#include "game/encounter/ZombieBottleLookBone.hpp"
#include "game/foundation/PrefKeys.hpp"
#include "tests/game/encounter/EncounterFixture.hpp"

using namespace hm;
using namespace hm::game::encounter;
using hm::test::Arena;

namespace {

// Keeps the arena's zombie passive, so that sounds, objects and hits in these tests come from the
// prop being tested.
void quietZombie(Arena& a) {
    a.logic().RandomMoves = false;
    a.logic().free = false;
    a.life().FirstAction = true;
}

// Templates are stored as scene assets under the key "template:" plus their name. The result is
// shared ownership of the template itself, not a spawned object.
std::shared_ptr<core::Template> templateOf(Arena& a, const char* name) {
    return a.scene->asset<core::Template>(std::string("template:") + name);
}

// Adds 1 for each exact match, since a bool converts to 0 or 1. Only active objects are visited,
// so a deactivated one is not counted, and spawned copies must carry their template's plain name.
int countNamed(Arena& a, const char* name) {
    int n = 0;
    a.world.forEachActiveObject([&](core::SceneObject& o) { n += o.name() == name; });
    return n;
}

// Creates the axe already overlapping whatever is at the position. It has no Rigidbody and stays
// where it is put, and it is moved there before the next step, so it never touches anything at the
// origin. The scene owns it.
core::SceneObject& axeAt(Arena& a, const glm::vec3& at) {
    core::SceneObject& axe = a.scene->createObject("Axe");
    axe.setTag("Axe");
    axe.addComponent<physics::SphereCollider>().radius = 0.2f;
    axe.transform().setPosition(at);
    return axe;
}

} // namespace

TEST(BottleSpawners, SingleAndRepeatedThrows) {
    struct Case {
        const char* what;
        bool onZombie;
        float maxTime;
        int frames;
        int wantBottles;
        bool spawnerGone;
    };
    // One second is 64 frames, so 63 frames are just too few and 70 are enough. At 0.5 s a throw
    // is due every 32 frames, so 129 frames hold those at 32, 64, 96 and 128. All four bottles
    // still exist then, as a bottle lasts 5 s.
    const Case cases[] = {
        {"single throw with no delay: first frame, then gone", false, 0.0f, 3, 1, true},
        {"single throw after 1 s", false, 1.0f, 63, 0, false},
        {"single throw after 1 s, later", false, 1.0f, 70, 1, true},
        {"repeated every 0.5 s", true, 0.5f, 64 * 2 + 1, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Arena a;
        quietZombie(a);
        core::SceneObject& spawnerObj = a.scene->createObject("Spawner");
        spawnerObj.transform().setPosition({0, 3, 40});
        auto& spawner = spawnerObj.addComponent<BottleSpawner>();
        spawner.BottlePref = templateOf(a, "ThrownBottle");
        spawner.OnZombie = c.onZombie;
        spawner.MaxTimeSpawn = c.maxTime;
        spawner.speed = 100.0f;
        // The Ref turns false once its object is destroyed, which lets the test ask about a
        // spawner that may be gone. Only a repeating spawner is sure to exist afterwards, so its
        // speed is read only in that case.
        const core::Ref<core::SceneObject> ref(spawnerObj);
        a.step(c.frames);
        EXPECT_EQ(countNamed(a, "ThrownBottle"), c.wantBottles);
        EXPECT_EQ(!ref, c.spawnerGone);
        if (c.onZombie) {
            // The 100 set above does not survive: a spawner on a zombie picks its own speed from
            // 2700 up to, but not including, 3500.
            EXPECT_GE(spawner.speed, 2700.0f);
            EXPECT_LT(spawner.speed, 3500.0f);
        }
    }
}

TEST(BottleSpawners, ThrownBottleFliesForwardAndExpiresAfterFiveSeconds) {
    Arena a;
    quietZombie(a);
    core::SceneObject& spawnerObj = a.scene->createObject("Spawner");
    spawnerObj.transform().setPosition({20, 3, 40});
    auto& spawner = spawnerObj.addComponent<BottleSpawner>();
    spawner.BottlePref = templateOf(a, "ThrownBottle");
    spawner.MaxTimeSpawn = 0.0f;
    spawner.speed = 64.0f; // one step of 1/64 s: +1 m/s along +Z for a 1 kg bottle
    a.step(3);
    core::SceneObject* bottle = a.world.find("ThrownBottle");
    ASSERT_NE(bottle, nullptr);
    EXPECT_NEAR(bottle->getComponent<physics::Rigidbody>()->velocity().z, 1.0f, 0.05f);
    // The raw pointer must not be used once the bottle expires, so the lifetime is followed
    // through a Ref.
    const core::Ref<core::SceneObject> ref(*bottle);
    // This brings the total to 319 frames, one short of 5 s, and the next four steps pass 320. The
    // margin covers the bottle starting in one of the first three frames.
    a.step(Arena::frames(5) - 4);
    EXPECT_TRUE(ref);
    a.step(4);
    EXPECT_FALSE(ref) << "gone 5 s after it started";
    EXPECT_EQ(countNamed(a, "Glass"), 0) << "without meeting \"Explosions\" there is no glass";
}

TEST(BottleSpawners, BottleShattersOnExplosionsTag) {
    Arena a;
    quietZombie(a);
    core::SceneObject& wall = a.scene->createObject("Wall");
    wall.setTag("Explosions");
    wall.addComponent<physics::BoxCollider>().size = {4, 4, 0.5f};
    wall.transform().setPosition({20, 3, 42});
    // Spawned directly so that the speed and path are known. The wall's near face is at z = 41.75,
    // 1.75 m away, which 10 m/s covers in under 0.2 s.
    core::SceneObject& bottle =
        *a.world.spawn(*templateOf(a, "ThrownBottle"), {20, 3, 40}, glm::quat(1, 0, 0, 0));
    // Without gravity the bottle flies level and meets the wall head-on.
    bottle.getComponent<physics::Rigidbody>()->useGravity = false;
    bottle.getComponent<physics::Rigidbody>()->setVelocity({0, 0, 10});
    const core::Ref<core::SceneObject> ref(bottle);
    // Half a second is far below the 5 s lifetime, so a bottle that is gone by now was broken by
    // the wall and did not expire.
    a.step(Arena::frames(0.5));
    EXPECT_FALSE(ref);
    EXPECT_EQ(countNamed(a, "Glass"), 1);
}

TEST(Destructibles, AxeKnocksALampLooseAndDark) {
    Arena a;
    quietZombie(a);
    core::SceneObject& lamp = a.scene->createObject("StreetLamp");
    lamp.transform().setPosition({10, 1, 10});
    // The lamp starts as a kinematic body with a trigger box: it hangs in place and only reports
    // overlaps. The hit must undo both settings, or it would not fall as a solid body.
    lamp.addComponent<physics::Rigidbody>().isKinematic = true;
    auto& box = lamp.addComponent<physics::BoxCollider>();
    box.isTrigger = true;
    core::SceneObject& bulb = a.scene->createObject("Bulb", &lamp);
    auto material = std::make_shared<render::Material>();
    material->enableKeyword("_EMISSION");
    bulb.addComponent<render::MeshRenderer>().setSharedMaterial(material);
    auto& prop = lamp.addComponent<DestructibleProps>();
    prop.Lights = true;
    // One bulb takes both roles: as Lamp it is switched off, as MeshEmmisive it loses its glow.
    // Its material can still be read while it is inactive.
    prop.Lamp = bulb;
    prop.MeshEmmisive = bulb;
    a.step(2);
    // The axe is added after the lamp has run for two frames, so the overlap begins with both
    // objects in place.
    axeAt(a, {10, 1, 10});
    a.step(2);
    EXPECT_FALSE(bulb.activeSelf());
    EXPECT_FALSE(bulb.getComponent<render::MeshRenderer>()->material()->isKeywordEnabled("_EMISSION"));
    EXPECT_TRUE(material->isKeywordEnabled("_EMISSION")) << "only this lamp's own material goes dark";
    EXPECT_FALSE(box.isTrigger);
    EXPECT_FALSE(lamp.getComponent<physics::Rigidbody>()->isKinematic);
    const float y = lamp.transform().position().y;
    // With the kinematic flag cleared gravity takes over, so 20 frames are enough for a visible
    // drop.
    a.step(20);
    EXPECT_LT(lamp.transform().position().y, y) << "it falls";
}

TEST(Destructibles, AxeTriggerExplodesPlainObjectsAndSparesFields) {
    for (bool field : {false, true}) {
        SCOPED_TRACE(field ? "field" : "plain");
        Arena a;
        quietZombie(a);
        core::SceneObject& barrel = a.scene->createObject("Barrel");
        barrel.transform().setPosition({-10, 1, 10});
        barrel.addComponent<physics::BoxCollider>().isTrigger = true;
        auto& boom = barrel.addComponent<TriggererExplosion>();
        // Any template can serve as the effect. Blood is one the arena already has, and its copies
        // can be counted by name.
        boom.Explosion = templateOf(a, "Blood");
        boom.Field = field;
        const core::Ref<core::SceneObject> ref(barrel);
        a.step(2);
        axeAt(a, {-10, 1, 10});
        a.step(2);
        EXPECT_EQ(countNamed(a, "Blood"), 1);
        // Both kinds set off the effect, but only a plain object is destroyed by it; with Field
        // set the object stays. The cast is there because the comparison needs a plain bool.
        EXPECT_EQ(static_cast<bool>(ref), field);
    }
}

TEST(Destructibles, FieldCollisionDisablesItsColliderForThreeSeconds) {
    Arena a;
    quietZombie(a);
    core::SceneObject& field = a.scene->createObject("Field");
    field.transform().setPosition({-10, 0.5f, 20});
    auto& box = field.addComponent<physics::BoxCollider>();
    // The box is solid this time, so the axe is reported as a collision and not as a trigger
    // overlap. Its top is at y = 1, and the axe's lowest point starts at 1.2, so it lands after
    // falling 0.2 m.
    box.size = {2, 1, 2};
    auto& boom = field.addComponent<TriggererExplosion>();
    boom.Explosion = templateOf(a, "Blood");
    boom.Field = true;
    core::SceneObject& axe = a.scene->createObject("ThrownAxe");
    axe.setTag("Axe");
    axe.transform().setPosition({-10, 1.5f, 20});
    axe.addComponent<physics::SphereCollider>().radius = 0.3f;
    axe.addComponent<physics::Rigidbody>();
    a.step(Arena::frames(0.5));
    // One effect from one landing: with the collider off, the axe resting in the same place cannot
    // set off another.
    EXPECT_EQ(countNamed(a, "Blood"), 1);
    EXPECT_FALSE(box.enabled());
    // The three seconds count from the landing, which came before the half second was over, so the
    // collider must be back by now.
    a.step(Arena::frames(3));
    EXPECT_TRUE(box.enabled()) << "re-armed 3 s later";
}

TEST(Bullets, DecalOnLevelPartsBloodOnDummiesNothingWithoutADecal) {
    struct Case {
        const char* what;
        const char* tag;
        bool withDecal;
        int decals, bloods;
    };
    const Case cases[] = {
        {"wall", "LevelPart", true, 1, 0},
        {"dummy", "Dummie", true, 0, 1},
        {"wall, no decal set", "LevelPart", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Arena a;
        quietZombie(a);
        core::SceneObject& wall = a.scene->createObject("Target");
        wall.setTag(c.tag);
        wall.addComponent<physics::BoxCollider>().size = {4, 4, 1};
        wall.transform().setPosition({30, 2, 10});
        // The decal and blood objects are inactive originals that the bullet copies. They share
        // their names with the copies, which is why the count below leaves them out by address.
        core::SceneObject& decal = a.scene->createObject("Decal");
        decal.setActive(false);
        core::SceneObject& blood = a.scene->createObject("BloodFx");
        blood.setActive(false);
        core::SceneObject& bullet = a.scene->createObject("Bullet");
        bullet.transform().setPosition({30, 2, 0});
        auto& b = bullet.addComponent<BulletScript>();
        // Left unset in the last case, which shows that a bullet without a decal still ends at its
        // hit but leaves nothing behind.
        if (c.withDecal) b.decalHitWall = decal;
        b.bloodEffect = blood;
        b.floatInfrontOfWall = 0.01f;
        const core::Ref<core::SceneObject> ref(bullet);
        a.step(2);
        EXPECT_FALSE(ref) << "destroyed at its first hit";
        int decals = 0, bloods = 0;
        core::SceneObject* placed = nullptr;
        for (const auto& root : a.scene->roots()) {
            // The comma keeps both actions under the if, so `placed` is set only for a copy and
            // stays null when there is none.
            if (root->name() == "Decal" && root.get() != &decal) ++decals, placed = root.get();
            if (root->name() == "BloodFx" && root.get() != &blood) ++bloods;
        }
        EXPECT_EQ(decals, c.decals);
        EXPECT_EQ(bloods, c.bloods);
        if (placed) {
            // The wall is centred at z = 10 and 1 m thick, so its face is at 9.5. Taking off
            // floatInfrontOfWall, 0.01, gives 9.49.
            EXPECT_NEAR(placed->transform().position().z, 9.49f, 1e-3f) << "just in front of the surface";
        }
    }
}

TEST(Bullets, MissingBulletLivesAboutATenthOfASecond) {
    Arena a;
    quietZombie(a);
    core::SceneObject& bullet = a.scene->createObject("Bullet");
    bullet.transform().setPosition({50, 2, 0});
    bullet.transform().setEulerAngles({-90, 0, 0}); // up into the empty sky
    bullet.addComponent<BulletScript>();
    const core::Ref<core::SceneObject> ref(bullet);
    // Six frames are 0.094 s and eight are 0.125 s, so the two checks enclose a lifetime of 0.1 s.
    a.step(6);
    EXPECT_TRUE(ref);
    a.step(2);
    EXPECT_FALSE(ref);
}

TEST(ZombieHealthBits, ClipSpeedsLookBoneAndSledgehammerWithoutReaction) {
    Arena a;
    // The zombie is set up by hand because FirstAction is left alone here; the test is about what
    // SledgeHammer alone does to ZombieLife.
    a.logic().RandomMoves = false;
    a.life().SledgeHammer = true;
    a.logic().free = false;
    core::SceneObject& aim = a.scene->createObject("Aim");
    // Aim is only turned and never moved, so the 45 degrees found on the spine must come from its
    // rotation and not from its position.
    aim.transform().setEulerAngles({0, 45, 0});
    auto& bone = a.obj("Zombie").addComponent<ZombieBottleLookBone>();
    bone.targetLook = aim.transform();
    bone.lowerSpine = a.obj("Spine").transform();
    a.step();
    auto& clips = a.comp<anim::ClipPlayer>("Zombie");
    EXPECT_FLOAT_EQ(clips.state("Hit").speed(), 0.7f);
    EXPECT_FLOAT_EQ(clips.state("Idle2").speed(), 0.2f);
    EXPECT_FLOAT_EQ(clips.state("Death22").speed(), 0.5f);
    // Walk is the control: its speed stays at the normal 1, so the slower clips were slowed one by
    // one.
    EXPECT_FLOAT_EQ(clips.state("Walk").speed(), 1.0f);
    EXPECT_NEAR(a.obj("Spine").transform().eulerAngles().y, 45.0f, 1e-3f);
    // The flag announces a hit. Still finding it set after five frames shows that nothing took it
    // up.
    a.life().receive = true;
    a.step(5);
    EXPECT_TRUE(a.life().receive) << "a sledgehammer zombie's ZombieLife does nothing";
    EXPECT_FALSE(a.logic().free) << "and never frees it";
}

TEST(MeleeProbe, ProbesTwoMetresAheadOnlyInGazeMode) {
    struct Case {
        int moveMode;
        float zombieAt;
        bool want;
    };
    // 1.5 m is inside the 2 m reach and 4 m is outside. The third case repeats the hit distance
    // with the mode off, so only the mode can explain the miss.
    for (const Case c : {Case{1, 1.5f, true}, Case{1, 4.0f, false}, Case{0, 1.5f, false}}) {
        SCOPED_TRACE(std::to_string(c.moveMode) + " at " + std::to_string(c.zombieAt));
        Arena a;
        quietZombie(a);
        // Written before the probe is added, so the value is already there when the component
        // reads it.
        a.world.service<prefs::Prefs>().setInt(std::string(game::foundation::prefkeys::kMoveMode),
                                               c.moveMode);
        a.obj("Zombie").transform().setPosition({0, 0, c.zombieAt});
        // The agent keeps its own position, so it is moved along with the transform to keep the
        // two in agreement.
        a.comp<nav::NavAgent>("Zombie").warp({0, 0, c.zombieAt});
        a.look(30, 0); // down towards the zombie's body
        auto& probe = a.obj("Player").addComponent<MeleeAutoHit>();
        a.step(3);
        EXPECT_EQ(probe.moveMode, c.moveMode);
        EXPECT_EQ(probe.targetHit, c.want);
    }
}
