// The scene-switching helpers: countdown timings, the switcher that survives its own load, and
// the progress texts.

#include "game/foundation/SceneSwitching.hpp"

#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/Register.hpp"
#include "game/foundation/NumberFormat.hpp"
#include "game/foundation/Register.hpp"

#include <gtest/gtest.h>

using namespace hm;
using namespace hm::game;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A world that builds its scenes from JSON text. The types have to be registered before a document
// that names them, such as "Unloader" or "Text", is loaded.
struct Fixture {
    core::World world;
    scene::JsonSceneFactory* factory = nullptr;
    Fixture() {
        ui::registerTypes(world.types());
        game::foundation::registerTypes(world.types());
        auto f = std::make_unique<scene::JsonSceneFactory>();
        // The raw pointer is taken before ownership moves to the world. It stays usable for adding
        // documents as long as the world keeps the factory.
        factory = f.get();
        world.setSceneFactory(std::move(f));
        world.log().capture();
        factory->addDocument("Menu", R"({"objects": [{"name": "MenuRoot"}]})");
        factory->addDocument("Extra", R"({"objects": [{"name": "ExtraRoot"}]})");
    }
    std::string text(const char* name) {
        core::SceneObject* o = world.find(name);
        if (!o) o = world.findScene("Hub") ? world.findScene("Hub")->findAny(name) : nullptr;
        return o && o->getComponent<ui::Text>() ? o->getComponent<ui::Text>()->text : "<none>";
    }
};

// Values starting with "@" point to the object with that id, so the countdown writes its caption
// and its digits into two separate texts.
const char* kUnloaderScene = R"({"objects": [
  {"id": "caption", "name": "Caption", "components": [{"type": "Text"}]},
  {"id": "digits", "name": "Digits", "components": [{"type": "Text"}]},
  {"name": "Countdown", "components": [{"type": "Unloader", "fields": {
     "sceneName": "Back to the menu", "SceneText": "@caption", "Text": "@digits",
     "SceneToUnload": "Extra", "SceneToLoad": "Menu"}}]}
]})";

} // namespace

// Hub and Extra are open together, because Extra is loaded additively. The countdown first closes
// Extra and two seconds later brings in Menu.
TEST(Unloader, CountsDownUnloadsAtThreeSecondsLoadsAtFive) {
    Fixture f;
    f.factory->addDocument("Hub", kUnloaderScene);
    ASSERT_TRUE(f.world.loadSceneNow("Hub").ok());
    ASSERT_TRUE(f.world.loadSceneNow("Extra", core::LoadMode::Additive).ok());
    f.world.step(kDt); // frame 1: start, shows "5"
    EXPECT_EQ(f.text("Caption"), "Back to the menu");
    EXPECT_EQ(f.text("Digits"), "5");
    struct Mark {
        int frame;
        const char* digit;
        bool extraOpen;
    };
    // Starts at frame 1 (t = 1/60 s): a digit a second; the unload with "2" at 3 s.
    const Mark marks[] = {{60, "5", true},  {61, "4", true},   {121, "3", true},
                          {180, "3", true}, {181, "2", false}, {241, "1", false}};
    int frame = 1;
    for (const auto& m : marks) {
        // The frame counter only moves forward, so the marks must be listed in ascending order.
        while (frame < m.frame) {
            f.world.step(kDt);
            ++frame;
        }
        EXPECT_EQ(f.text("Digits"), m.digit) << "frame " << m.frame;
        EXPECT_EQ(f.world.findScene("Extra") != nullptr, m.extraOpen) << "frame " << m.frame;
    }
    while (frame < 300) {
        f.world.step(kDt);
        ++frame;
    }
    EXPECT_EQ(f.world.find("MenuRoot"), nullptr) << "not before 5 s";
    f.world.step(kDt); // frame 301: 5 s after the start
    EXPECT_NE(f.world.find("MenuRoot"), nullptr);
    EXPECT_TRUE(f.world.log().contains("scene to load Menu"));
}

// The switcher's object has to outlive the scene it came from, since it is the one that finishes
// the load, hides the canvas and records the new scene.
TEST(ScenesManager, SwitchSurvivesItsOwnLoadAndReportsProgress) {
    Fixture f;
    // The loading canvas lives under the switcher, so it survives the switch with it.
    f.factory->addDocument("Hub", R"({"objects": [
      {"name": "Switcher", "components": [{"type": "ScenesManager", "fields": {
         "CurrentScene": "", "Canvas": "@canvas", "progressBar": "@bar/Image", "progressBarText": "@pct/Text"}}],
       "children": [
        {"id": "canvas", "name": "LoadingCanvas", "active": false, "children": [
          {"id": "bar", "name": "Bar", "components": [{"type": "Image"}]},
          {"id": "pct", "name": "Pct", "components": [{"type": "Text"}]}]}]}
    ]})");
    ASSERT_TRUE(f.world.loadSceneNow("Hub").ok());
    f.world.step(kDt);
    auto* manager = f.world.find("Switcher")->getComponent<game::foundation::ScenesManager>();
    ASSERT_NE(manager, nullptr);
    core::SceneObject* canvas = f.world.find("Switcher")->findChild("LoadingCanvas");
    ASSERT_NE(canvas, nullptr);
    // The canvas and the log line are checked before any step, because the call itself shows and
    // writes them; the load follows in later frames.
    manager->switchToScene("Menu");
    EXPECT_TRUE(canvas->activeSelf());
    EXPECT_TRUE(f.world.log().contains("unloading scene !!!!!!!!!!!!!!!!!!!!!!"));
    for (int i = 0; i < 5; ++i)
        f.world.step(kDt);
    ASSERT_NE(f.world.find("MenuRoot"), nullptr);
    // Comparing addresses shows that this is the same object, not a new one with the same name.
    // The manager and canvas pointers taken before the switch rely on that.
    EXPECT_EQ(f.world.find("Switcher"), &manager->object()) << "kept alive across its own load";
    EXPECT_EQ(manager->CurrentScene, "Menu");
    EXPECT_FALSE(canvas->activeSelf());
    EXPECT_TRUE(f.world.log().contains("Loading progress: 0%"));
    EXPECT_TRUE(f.world.log().contains("Loading progress: 90%"));
    // Progress stops at the last value reported before the new scene takes over, so the bar and
    // text read 90% and not 100% when the canvas is hidden.
    EXPECT_FLOAT_EQ(canvas->findChild("Bar")->getComponent<ui::Image>()->fillAmount(), 0.9f);
    EXPECT_EQ(canvas->findChild("Pct")->getComponent<ui::Text>()->text, "90%");

    // A name the game does not have: the canvas stays up and the failure is said once.
    manager->switchToScene("Nowhere");
    for (int i = 0; i < 5; ++i)
        f.world.step(kDt);
    EXPECT_TRUE(canvas->activeSelf());
    // CurrentScene changes only when a load succeeds, so after the failed one it still names the
    // scene that is open.
    EXPECT_EQ(manager->CurrentScene, "Menu");
}

TEST(NumberFormat, GeneralFormatAndTiesToEven) {
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    // The digit count removes binary noise: 99.9f widened to double is slightly above 99.9, and
    // seven digits bring it back. 1e7 needs an eighth digit before the point and so turns into an
    // exponent.
    const Case general[] = {
        {37.5, 7, "37.5"}, {100.0, 7, "100"}, {static_cast<double>(99.9f), 7, "99.9"}, {0.5, 7, "0.5"},
        {0.0, 7, "0"},     {1e7, 7, "1E+07"}, {12.000000000000002, 15, "12"}};
    for (const auto& c : general)
        EXPECT_EQ(game::foundation::formatGeneral(c.value, c.digits), c.text) << c.value;
    EXPECT_EQ(game::foundation::bundlePercentText(0.125f), "12%") << "0.125 rounds to 0.12";
    // Goes up where 0.125 went down: as a float 0.135 lies just above the middle, and even an
    // exact tie would choose 0.14, whose last digit is even.
    EXPECT_EQ(game::foundation::bundlePercentText(0.135f), "14%");
    EXPECT_EQ(game::foundation::bundlePercentText(0.999f), "100%");
    EXPECT_EQ(game::foundation::bundlePercentText(0.0f), "0%");
}
