// A stereo switch shows its flat-only objects while the view is flat and its stereo-only ones
// while it renders in stereo (a device loaded and VR on).

#include "engine/xr/StereoSwitch.hpp"

#include "engine/core/World.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/Register.hpp"
#include "engine/xr/Register.hpp"
#include "engine/xr/XrDevice.hpp"

#include <gtest/gtest.h>

namespace hm {
namespace {

TEST(StereoSwitch, ShowsTheFlatObjectsFlatAndTheStereoOnesInTheViewer) {
    core::World world;
    ui::registerTypes(world.types());
    xr::registerTypes(world.types());
    // The "@" entries refer to object ids, and the objects are listed after the switch, so
    // references must resolve forwards.
    auto opened = scene::openSceneFromString(world, R"({"scene": "S", "objects": [
        {"name": "Switch", "components": [{"type": "StereoSwitch", "fields": {
           "flat": ["@touch", "@hud"], "stereo": ["@viewerOnly"]}}]},
        {"id": "touch", "name": "Touch"}, {"id": "hud", "name": "Hud"},
        {"id": "viewerOnly", "name": "ViewerOnly"}
      ]})",
                                             "s.scene.json");
    ASSERT_TRUE(opened.ok()) << opened.error();
    auto& xr = world.service<xr::XrDevice>();
    // Has to find hidden objects as well, since it is also asked about ones the switch has turned
    // off. It reads the object's own active flag.
    auto shown = [&](const char* n) { return world.openScenes().front()->findAny(n)->activeSelf(); };
    // No frame has been stepped yet, so the switch must have applied its state while the scene was
    // opening.
    EXPECT_TRUE(shown("Touch") && shown("Hud")) << "set as soon as it is active";
    EXPECT_FALSE(shown("ViewerOnly"));

    xr.loadDevice("cardboard");
    world.step(1.0f / 60.0f);
    EXPECT_TRUE(shown("Touch")) << "a device alone is not stereo";
    xr.setEnabled(true);
    world.step(1.0f / 60.0f);
    // Negating the "or" requires both flat objects to be hidden; one left showing fails the check.
    EXPECT_FALSE(shown("Touch") || shown("Hud"));
    EXPECT_TRUE(shown("ViewerOnly"));

    // Only the flag drops while cardboard stays loaded, so losing either half of stereo brings the
    // flat objects back.
    xr.setEnabled(false);
    world.step(1.0f / 60.0f);
    EXPECT_TRUE(shown("Touch") && shown("Hud"));
    EXPECT_FALSE(shown("ViewerOnly"));
}

} // namespace
} // namespace hm
