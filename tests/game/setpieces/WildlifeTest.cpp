// Roaming animals on a flat navigation mesh: what an animal plays and how fast its agent goes
// from its scene-set start through arrival and the 20-second picks, as a table of cases; and a
// herd sharing two targets that keeps moving between them.

#include "engine/anim/Animator.hpp"
#include "engine/nav/NavAgent.hpp"
#include "game/setpieces/AnimalController.hpp"
#include "tests/game/setpieces/SetpiecesFixture.hpp"

namespace hm {
namespace {

using game::setpieces::AnimalController;
using nlohmann::json;
using test::setpieces::kDt;
using test::setpieces::Stage;

json animal(const std::string& name, glm::vec3 at, int currentState) {
    return {{"name", name},
            {"position", {at.x, at.y, at.z}},
            {"components",
             {{{"type", "NavAgent"}, {"fields", {{"radius", 0.4}, {"acceleration", 20}}}},
              {{"type", "Animator"}, {"fields", {{"controller", "controller:Animal"}}}},
              {{"type", "AnimalController"}, {"fields", {{"currentState", currentState}}}}}}};
}

// A 100 m square of walkable ground, "TargetContainer" with the given targets, and the animals.
json meadow(const std::vector<glm::vec3>& targets, const json& animals) {
    json children = json::array();
    for (std::size_t i = 0; i < targets.size(); ++i)
        children.push_back(
            {{"name", "T" + std::to_string(i)}, {"position", {targets[i].x, targets[i].y, targets[i].z}}});
    json states = json::array();
    for (const char* s : {"walk", "run", "idle", "eat"})
        states.push_back({{"name", s}, {"clip", std::string("clip:") + s}});
    json objects = {{{"name", "Ground"},
                     {"components",
                      {{{"type", "PlaneCollider"}, {"fields", {{"size", {100, 100}}}}},
                       {{"type", "NavMeshSource"}, {"fields", {{"shape", 1}, {"size", {100, 0, 100}}}}}}}},
                    {{"name", "TargetContainer"}, {"children", children}}};
    for (const auto& a : animals)
        objects.push_back(a);
    return {{"scene", "Meadow"},
            {"assets",
             {{"clip:walk", {{"length", 1.0}, {"wrapMode", 1}}},
              {"clip:run", {{"length", 0.6}, {"wrapMode", 1}}},
              {"clip:idle", {{"length", 2.0}, {"wrapMode", 1}}},
              {"clip:eat", {{"length", 2.0}, {"wrapMode", 1}}},
              {"controller:Animal", {{"layers", {{{"name", "Base"}, {"states", states}}}}}}}},
            {"objects", objects}};
}

struct Sample {
    double at;
    const char* state; // the animator state; "moving" = "walk" or "run" at its own speed
    float speed;       // the agent's, m/s; ignored for "moving"
};

struct AnimalCase {
    const char* name;
    int currentState;
    glm::vec3 target; // the only child of "TargetContainer"; the animal starts at the origin
    std::vector<Sample> samples;
    bool arrivalLogged; // "reached destination" written at all
    int idleStarts;     // times "idle" was started from 0, over the whole run
};

void PrintTo(const AnimalCase& c, std::ostream* os) {
    *os << c.name;
}

class Animal : public ::testing::TestWithParam<AnimalCase> {};

TEST_P(Animal, PlaysAndMovesAsItsStateSays) {
    const AnimalCase& c = GetParam();
    Stage s;
    s.open(meadow({c.target}, json::array({animal("Deer", {0, 0, 0}, c.currentState)})));
    auto& deer = s.obj("Deer");
    std::size_t next = 0;
    int idleStarts = 0;
    std::string lastState;
    float lastTime = 0.0f;
    const double end = c.samples.back().at;
    while (s.now() < end + 1e-9) {
        s.step();
        auto* anim = deer.getComponent<anim::Animator>();
        const std::string& state = anim->currentState(0);
        if (state == "idle" && (lastState != "idle" || anim->normalizedTime(0) < lastTime)) ++idleStarts;
        lastState = state;
        lastTime = anim->normalizedTime(0);
        if (next < c.samples.size() && s.now() >= c.samples[next].at - 1e-9) {
            const Sample& want = c.samples[next++];
            const float speed = deer.getComponent<nav::NavAgent>()->speed();
            SCOPED_TRACE(std::to_string(want.at) + " s");
            if (std::string(want.state) == "moving") {
                EXPECT_TRUE(state == "walk" || state == "run") << state;
                EXPECT_EQ(speed, state == "run" ? 3.0f : 1.0f);
            } else {
                EXPECT_EQ(state, want.state);
                EXPECT_EQ(speed, want.speed);
            }
        }
    }
    EXPECT_EQ(s.count("reached destination") > 0, c.arrivalLogged);
    EXPECT_EQ(idleStarts, c.idleStarts);
}

INSTANTIATE_TEST_SUITE_P(
    AnimalController, Animal,
    ::testing::Values(
        // Walks 10 m at 1 m/s, stands idle from 1.5 m off; the pick at 20 s draws the only child
        // again, already within reach: the gait is applied and "idle" plays again at once.
        AnimalCase{"WalksToTheOnlyTargetIdlesAndKeepsStanding",
                   1,
                   {10, 0, 0},
                   {{1.0, "walk", 1.0f},
                    {5.0, "walk", 1.0f},
                    {11.0, "idle", 0.0f},
                    {19.9, "idle", 0.0f},
                    {20.2, "idle", 0.0f},
                    {39.9, "idle", 0.0f},
                    {40.2, "idle", 0.0f}},
                   true,
                   3},
        AnimalCase{
            "RunsAtThreeMetresASecond", 0, {30, 0, 0}, {{1.0, "run", 3.0f}, {5.0, "run", 3.0f}}, false, 0},
        // Eating beside its target: no arrival check while eating, then a gait within reach.
        AnimalCase{"EatsForTwentySecondsWithoutArriving",
                   3,
                   {1, 0, 0},
                   {{0.5, "eat", 0.0f}, {19.9, "eat", 0.0f}, {20.2, "idle", 0.0f}},
                   true,
                   1},
        // Idling far from its target for 20 s, then off at the drawn gait.
        AnimalCase{
            "IdlesForTwentySecondsThenSetsOff",
            2,
            {40, 0, 0},
            {{0.5, "idle", 0.0f}, {19.9, "idle", 0.0f}, {20.2, "moving", 0.0f}, {25.0, "moving", 0.0f}},
            false,
            1},
        AnimalCase{
            "AnyOtherStateIdles", 7, {40, 0, 0}, {{0.5, "idle", 0.0f}, {19.9, "idle", 0.0f}}, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnimalController, WithinReachItLogsArrivalEveryFrameButStopsOnce) {
    Stage s;
    s.open(meadow({{1, 0, 0}}, json::array({animal("Boar", {0, 0, 0}, 1)})));
    s.step(10);
    EXPECT_EQ(s.count("reached destination"), 10);
    EXPECT_EQ(s.comp<anim::Animator>("Boar").currentState(0), "idle");
    EXPECT_FALSE(s.comp<AnimalController>("Boar").allowStopAnim);
}

TEST(AnimalController, ATargetThatMovesIsFollowed) {
    Stage s;
    s.open(meadow({{10, 0, 0}}, json::array({animal("Deer", {0, 0, 0}, 0)})));
    s.step(32);
    s.obj("T0").transform().setPosition({-10, 0, 10});
    s.step(64 * 8);
    EXPECT_LT(glm::distance(s.obj("Deer").transform().position(), glm::vec3(-10, 0, 10)), 1.5f);
}

TEST(AnimalController, AHerdSharingTwoTargetsKeepsMovingBetweenThem) {
    Stage s(3);
    json herd = json::array();
    for (int i = 0; i < 3; ++i)
        herd.push_back(
            animal("Animal" + std::to_string(i), {static_cast<float>(i) * 2.0f - 2.0f, 0, -10}, 1));
    s.open(meadow({{-12, 0, 8}, {12, 0, 8}}, herd));
    // Who reached which target, over ten minutes.
    std::map<std::string, std::set<std::string>> reached;
    std::map<std::string, std::set<std::string>> picked;
    while (s.now() < 600.0) {
        s.step();
        for (int i = 0; i < 3; ++i) {
            const std::string name = "Animal" + std::to_string(i);
            auto& a = s.comp<AnimalController>(name);
            ASSERT_TRUE(a.target);
            picked[name].insert(a.target->name());
            if (glm::distance(a.target->transform().position(), s.obj(name).transform().position()) < 1.5f)
                reached[name].insert(a.target->name());
        }
    }
    for (int i = 0; i < 3; ++i) {
        const std::string name = "Animal" + std::to_string(i);
        EXPECT_EQ(picked[name], (std::set<std::string>{"T0", "T1"})) << name;
        EXPECT_EQ(reached[name], (std::set<std::string>{"T0", "T1"}))
            << name << " got stuck short of a target the others hold";
    }
}

} // namespace
} // namespace hm
