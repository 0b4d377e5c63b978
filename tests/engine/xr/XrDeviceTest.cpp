/*
 * Checks the device service on its own, with no gaze pointer in the world. A load request waits
 * for the next frame begin, while the enabled flag and the gaze target change at once. Stereo
 * therefore needs the flag and a step after the request. Tests that count log lines start
 * capturing just before the part they measure.
 */
#include "engine/xr/XrDevice.hpp"

#include "engine/core/World.hpp"

#include <gtest/gtest.h>

namespace hm {
namespace {

struct DeviceCase {
    const char* name;
    const char* requested;
    const char* loaded;
    int width, height;
};

const DeviceCase kDevices[] = {
    {"cardboard", "cardboard", "cardboard", xr::XrDevice::kCardboardEyeWidth,
     xr::XrDevice::kCardboardEyeHeight},
    {"none", "", "", 0, 0},
    {"unknown loads nothing", "daydream", "", 0, 0},
};

class XrDeviceLoads : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(XrDeviceLoads, AtTheNextFrameBegin) {
    const auto& c = GetParam();
    core::World world;
    world.log().capture();
    auto& xr = world.service<xr::XrDevice>();
    xr.loadDevice("cardboard");
    world.step(1 / 60.0f);
    // Starting from a loaded cardboard makes the empty and unknown names prove an unload, with the
    // eye size falling back to 0.
    xr.loadDevice(c.requested);
    EXPECT_EQ(xr.loadedDeviceName(), "cardboard") << "nothing changes before the next frame";
    world.step(1 / 60.0f);
    EXPECT_EQ(xr.loadedDeviceName(), c.loaded);
    // A failed request is forgotten: after "daydream" this reads "", not the name asked for.
    EXPECT_EQ(xr.requestedDeviceName(), c.loaded);
    EXPECT_EQ(xr.eyeTextureWidth(), c.width);
    EXPECT_EQ(xr.eyeTextureHeight(), c.height);
    // Silence is expected exactly when the request was met, so "daydream" must log while
    // "cardboard" and "" must not.
    EXPECT_EQ(world.log().lines().empty(), std::string(c.requested) == c.loaded);
}

INSTANTIATE_TEST_SUITE_P(Xr, XrDeviceLoads, ::testing::ValuesIn(kDevices), [](const auto& info) {
    std::string n = info.param.name;
    // Test names may hold only letters, digits and underscores, so "unknown loads nothing" becomes
    // "unknown_loads_nothing".
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(XrDevice, FlagIsIndependentOfTheDeviceAndStereoNeedsBoth) {
    core::World world;
    auto& xr = world.service<xr::XrDevice>();
    EXPECT_FALSE(xr.enabled());
    xr.setEnabled(true);
    EXPECT_TRUE(xr.enabled());
    EXPECT_FALSE(xr.stereoActive()) << "no device loaded yet";
    xr.loadDevice("cardboard");
    world.step(1 / 60.0f);
    EXPECT_TRUE(xr.stereoActive());
}

TEST(XrDevice, GazeTargetReadsNullOnceTheObjectIsGone) {
    core::World world;
    auto& scene = world.openScene(std::make_unique<core::Scene>("T"));
    auto& button = scene.createObject("Start Button");
    auto& xr = world.service<xr::XrDevice>();
    xr.setGazeTarget(button);
    EXPECT_EQ(xr.gazeTarget(), &button);
    EXPECT_TRUE(xr.setGazeTargetByName("none"));
    EXPECT_EQ(xr.gazeTarget(), nullptr);
    EXPECT_TRUE(xr.setGazeTargetByName("Start Button"));
    EXPECT_EQ(xr.gazeTarget(), &button);
    world.log().capture();
    EXPECT_FALSE(xr.setGazeTargetByName("Missing"));
    EXPECT_EQ(xr.gazeTarget(), nullptr) << "a missing object clears the gaze";
    EXPECT_EQ(world.log().lines().size(), 1u);
    // Set again because the failed lookup cleared it; otherwise the null read after the destroy
    // would prove nothing.
    xr.setGazeTarget(button);
    world.destroy(button);
    world.step(1 / 60.0f);
    EXPECT_EQ(xr.gazeTarget(), nullptr);
}

} // namespace
} // namespace hm
