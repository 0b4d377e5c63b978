// Level1's helicopter, armed: the scripted play-through of the level (the same script as the
// encounter's) continued for a minute past the end of wave 3, when the wave script calls the
// helicopter in. It turns to the player, fires bursts that alternate its two muzzles, and its
// projectiles explode where they strike the road or a zombie and are gone 4 s after they left.

#include "engine/input/InputScript.hpp"
#include "game/encounter/CameraRotation.hpp"
#include "game/encounter/Register.hpp"
#include "game/setpieces/CopterBulletsExplosions.hpp"
#include "tests/game/setpieces/SetpiecesFixture.hpp"

#include <glm/gtx/vector_angle.hpp>

namespace hm {
namespace {

using test::setpieces::Stage;

struct Level1 : Stage {
    Level1() : Stage(1, 0.02f, 1.0f / 60.0f) {
        game::encounter::registerTypes(world.types());
        openShipped("Level1");
        auto text = scene::readTextFile(std::string(HM_SOURCE_DIR) + "/tests/game/encounter/Level1.play.txt");
        EXPECT_TRUE(text.ok());
        // `look` is the flat rig's mouse look.
        input().onScriptVerb("look", [this](const input::ScriptEvent& e) {
            core::SceneObject* cam = world.find("Main Camera");
            if (!cam || e.args.size() < 2) return;
            auto* look = cam->getComponent<game::encounter::CameraRotation>();
            look->pitch = std::stof(e.args[0]);
            look->yaw = std::stof(e.args[1]);
        });
        if (text.ok()) play(*text);
    }
};

struct Rocket {
    core::Ref<core::SceneObject> object;
    double fired = 0.0;
    double gone = -1.0;
    int muzzle = -1;
};

TEST(Level1Helicopter, FiresAlternatingBurstsWhoseProjectilesExplodeOnTheRoadAndZombies) {
    Level1 level;
    core::SceneObject& copter = level.obj("Helicopter");
    ASSERT_FALSE(copter.activeSelf());
    double arrived = -1.0;
    for (int i = 0; i < 60 * 150 && arrived < 0; ++i) {
        level.step();
        if (copter.activeSelf()) arrived = level.now();
    }
    ASSERT_GT(arrived, 0.0) << "the wave script calls the helicopter in at the end of wave 3";

    std::vector<Rocket> rockets;
    std::vector<glm::vec3> explosions;
    std::vector<core::Ref<core::SceneObject>> known;
    const glm::vec3 muzzles[] = {level.obj("Muzzle_L").transform().localPosition,
                                 level.obj("Muzzle_R").transform().localPosition};
    while (level.now() < arrived + 60.0) {
        level.step();
        // New objects: the roots not seen before (others come and go, so no index will do).
        for (const auto& root : level.world.activeScene()->roots()) {
            core::SceneObject& o = *root;
            if (o.name() != "CopterRocket" && o.name() != "HitExplosion") continue;
            if (std::any_of(known.begin(), known.end(), [&](const auto& k) { return k.get() == &o; }))
                continue;
            known.emplace_back(o);
            if (o.name() == "CopterRocket") {
                Rocket r{core::Ref<core::SceneObject>(o), level.now()};
                // Which muzzle: the one it left from, in the helicopter's own frame.
                const glm::vec3 local = copter.transform().inverseTransformPoint(o.transform().position());
                r.muzzle = glm::distance(local, muzzles[0]) < glm::distance(local, muzzles[1]) ? 0 : 1;
                rockets.push_back(r);
            } else {
                explosions.push_back(o.transform().position());
            }
        }
        std::erase_if(known, [](const auto& k) { return !k; });
        for (Rocket& r : rockets)
            if (r.gone < 0 && !r.object) r.gone = level.now();
    }

    // Bursts of 1 to 3 shots 0.2 s apart; muzzle 1 first, then strictly alternating.
    ASSERT_GE(rockets.size(), 6u);
    std::vector<int> burst{1};
    for (std::size_t i = 0; i < rockets.size(); ++i) {
        EXPECT_EQ(rockets[i].muzzle, i % 2 == 0 ? 1 : 0) << "shot " << i;
        if (i == 0) continue;
        const double gap = rockets[i].fired - rockets[i - 1].fired;
        if (gap < 0.25) {
            EXPECT_NEAR(gap, 0.2, 1.0 / 60.0 + 1e-9) << "shot " << i;
            ++burst.back();
        } else {
            burst.push_back(1);
        }
    }
    EXPECT_GE(burst.size(), 3u);
    for (int n : burst) {
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 3);
    }

    // Every projectile is gone 4 s after it left, whatever it struck on the way.
    for (const Rocket& r : rockets) {
        if (r.fired > arrived + 55.0) continue; // still in flight at the end
        ASSERT_GT(r.gone, 0.0) << "fired at " << r.fired;
        EXPECT_NEAR(r.gone - r.fired, 4.0, 2.0 / 60.0) << "fired at " << r.fired;
    }

    // They are aimed at the player, so they meet the road at the player's feet ("Explos").
    ASSERT_FALSE(explosions.empty());
    const glm::vec3 player = level.obj("Player").transform().position();
    int onTheRoad = 0;
    for (const glm::vec3& at : explosions)
        if (std::fabs(at.y) < 0.02f &&
            glm::distance(glm::vec2(at.x, at.z), glm::vec2(player.x, player.z)) < 6.0f)
            ++onTheRoad;
    EXPECT_GT(onTheRoad, 0);

    // The helicopter has turned to face the player.
    const glm::vec3 toPlayer = glm::normalize(player - copter.transform().position());
    EXPECT_LT(glm::degrees(glm::angle(copter.transform().forward(), toPlayer)), 5.0f);
}

} // namespace
} // namespace hm
