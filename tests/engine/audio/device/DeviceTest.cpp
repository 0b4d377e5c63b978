// The sound device: opens through SDL's audio drivers, takes the mixer's output and pauses; a
// machine without a usable driver gets a message, not a crash.

#include "engine/audio/device/SdlAudioDevice.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace hm::audio;

TEST(SdlAudioDevice, OpensTakesSoundPausesOrSaysWhyNot) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto missing = SdlAudioDevice::open();
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().rfind("no audio driver: ", 0), 0u) << missing.error();

    // SDL's dummy driver plays into nothing at the real rate: a device with no speaker.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto device = SdlAudioDevice::open();
    ASSERT_TRUE(device) << device.error();
    EXPECT_EQ(std::string((*device)->driverName()), "dummy");
    const std::vector<float> block(2 * 735, 0.25f);
    for (int i = 0; i < 30; ++i)
        (*device)->write(block);
    (*device)->setPaused(true);
    (*device)->write(block);
    (*device)->setPaused(false);
    (*device)->write(block);
}
