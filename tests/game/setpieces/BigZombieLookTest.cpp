// The big zombie's look-at pivots: its prefab carries a SmoothLookAT in the big-zombie mode on
// its body and head pivots, disabled; when the zombie stops 45 m from the player it enables them,
// and from then on they turn, about the vertical only, to the player with their yaw offset.

#include "game/encounter/Register.hpp"
#include "game/setpieces/SmoothLookAT.hpp"
#include "tests/game/setpieces/SetpiecesFixture.hpp"

#include <glm/gtx/vector_angle.hpp>

namespace hm {
namespace {

using game::setpieces::SmoothLookAT;
using nlohmann::json;
using test::setpieces::Stage;

TEST(BigZombieLook, ThePivotsTurnToThePlayerOnceTheGiantStops) {
    Stage s(3, 0.02f, 1.0f / 60.0f);
    game::encounter::registerTypes(s.world.types());
    // The encounter's arena (player, named sound objects, floor) with the shipped big zombie 60 m out.
    auto arena = scene::readTextFile(std::string(HM_SOURCE_DIR) + "/tests/game/encounter/Arena.scene.json");
    ASSERT_TRUE(arena.ok());
    json doc = json::parse(*arena);
    doc["objects"].push_back({{"instance", "prefab:BigZombie"}, {"name", "Giant"}, {"position", {0, 0, 60}}});
    s.open(doc);

    core::SceneObject& giant = s.obj("Giant");
    std::vector<SmoothLookAT*> pivots;
    for (const char* name : {"LookHolder", "HeadHolder"}) {
        core::SceneObject* pivot = giant.findChild(name);
        ASSERT_NE(pivot, nullptr) << name;
        auto* look = pivot->getComponent<SmoothLookAT>();
        ASSERT_NE(look, nullptr) << name;
        EXPECT_TRUE(look->BigZombie);
        pivots.push_back(look);
    }
    s.step();
    for (auto* look : pivots)
        EXPECT_FALSE(look->enabled()) << "still walking in";

    while (s.now() < 30.0 && !pivots[0]->enabled())
        s.step();
    ASSERT_TRUE(pivots[0]->enabled()) << "the giant never stopped";
    EXPECT_TRUE(pivots[1]->enabled());
    const glm::vec3 player = s.obj("Player").transform().position();
    EXPECT_LE(glm::distance(glm::vec2(player.x, player.z),
                            glm::vec2(giant.transform().position().x, giant.transform().position().z)),
              45.5f);

    s.runUntil(s.now() + 5.0);
    for (auto* look : pivots) {
        const core::Transform& t = look->transform();
        glm::vec3 toPlayer = player - t.position();
        toPlayer.y = 0.0f;
        const float want = glm::degrees(std::atan2(toPlayer.x, toPlayer.z)) - 15.05f;
        const glm::vec3 f = t.forward();
        EXPECT_NEAR(f.y, 0.0f, 1e-3f) << "level";
        EXPECT_NEAR(glm::degrees(std::atan2(f.x, f.z)), want, 0.5f) << look->object().name();
    }
}

} // namespace
} // namespace hm
