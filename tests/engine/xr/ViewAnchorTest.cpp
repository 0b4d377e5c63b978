// A view anchor stays at its offset in the player's view: the camera's turn, and the head's on
// top while the view follows it, placed before behaviours update in the same frame.

#include "engine/xr/ViewAnchor.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/Register.hpp"
#include "engine/xr/Register.hpp"
#include "engine/xr/XrDevice.hpp"

#include <gtest/gtest.h>

namespace hm {
namespace {

/// Notes where the anchor is when behaviours update.
class AnchorWatcher : public core::Behaviour {
    HM_COMPONENT(AnchorWatcher)
public:
    core::Ref<core::SceneObject> anchor;
    glm::vec3 seen{0.0f};
    void onUpdate() override { seen = anchor->transform().position(); }
};

const reflect::TypeInfo& AnchorWatcher::staticType() {
    static const auto info =
        reflect::TypeBuilder<AnchorWatcher>("AnchorWatcher").field("anchor", &AnchorWatcher::anchor).build();
    return info;
}

TEST(ViewAnchor, FollowsTheCameraAndTheHeadWhileTheViewFollowsIt) {
    core::World world;
    ui::registerTypes(world.types());
    xr::registerTypes(world.types());
    world.types().add<AnchorWatcher>();
    // The watcher comes first, so it updates before anything else could have moved the anchor.
    auto opened = scene::openSceneFromString(world, R"({"scene": "A", "objects": [
        {"name": "Watcher", "components": [{"type": "AnchorWatcher", "fields": {"anchor": "@ptr"}}]},
        {"id": "cam", "name": "Main Camera", "tag": "MainCamera", "position": [0, 1.7, 0]},
        {"id": "ptr", "name": "Pointer", "components": [{"type": "ViewAnchor", "fields": {"offset": [0, 0, 3]}}]}
      ]})",
                                             "a.scene.json");
    ASSERT_TRUE(opened.ok()) << opened.error();
    auto& xr = world.service<xr::XrDevice>();
    core::Transform& cam = world.find("Main Camera")->transform();
    const auto& watcher = *world.find("Watcher")->getComponent<AnchorWatcher>();
    auto near = [](glm::vec3 a, glm::vec3 b) { return glm::distance(a, b) < 1e-4f; };

    struct Case {
        glm::vec3 camera;
        glm::vec3 head;
        bool stereo;
        glm::vec3 at;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, false, {0, 1.7f, 3}},
        {{0, 90, 0}, {0, 0, 0}, false, {3, 1.7f, 0}},
        {{0, 0, 0}, {0, 90, 0}, false, {0, 1.7f, 3}}, // flat: the head does not turn the view
        {{0, 0, 0}, {0, 90, 0}, true, {3, 1.7f, 0}},
        {{0, 90, 0}, {0, 90, 0}, true, {0, 1.7f, -3}},
        {{30, 0, 0}, {0, 0, 0}, false, {0, 1.7f - 1.5f, 3 * 0.8660254f}}, // looking down
    };
    for (const auto& c : cases) {
        cam.setLocalEulerAngles(c.camera);
        xr.setHeadPose(c.head);
        xr.loadDevice(c.stereo ? "cardboard" : "");
        xr.setEnabled(c.stereo);
        world.step(1.0f / 60.0f); // the device applies the load at the frame begin
        world.step(1.0f / 60.0f);
        EXPECT_TRUE(near(watcher.seen, c.at)) << c.camera.y << " " << c.head.y << " " << c.stereo << ": "
                                              << watcher.seen.x << "," << watcher.seen.y << "," << watcher.seen.z;
    }
}

} // namespace
} // namespace hm
