// The sound device: opens through SDL's audio drivers, takes the mixer's output and pauses; a
// machine without a usable driver gets a message, not a crash.

#include "engine/audio/device/SdlAudioDevice.hpp"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace hm::audio;

TEST(SdlAudioDevice, OpensTakesSoundPausesOrSaysWhyNot) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // SDL reads SDL_AUDIODRIVER when its audio starts, so the variable has to be set before each
    // open; the final 1 in setenv replaces a value already present in the environment.
    auto missing = SdlAudioDevice::open();
    ASSERT_FALSE(missing);
    // rfind with position 0 matches at the start alone, so this is a prefix test; the text after
    // the colon is left free.
    EXPECT_EQ(missing.error().rfind("no audio driver: ", 0), 0u) << missing.error();

    // SDL's dummy driver plays into nothing at the real rate: a device with no speaker.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto device = SdlAudioDevice::open();
    ASSERT_TRUE(device) << device.error();
    EXPECT_EQ(std::string((*device)->driverName()), "dummy");
    // 2 * 735 gives 1470 floats of constant level.
    const std::vector<float> block(2 * 735, 0.25f);
    // Thirty blocks, 44100 floats, go in back to back with no wait in between. Nothing is asserted
    // on the writes: they have to return, including the one made while paused.
    for (int i = 0; i < 30; ++i)
        (*device)->write(block);
    (*device)->setPaused(true);
    (*device)->write(block);
    (*device)->setPaused(false);
    (*device)->write(block);
}

TEST(SdlAudioDevice, ChoosesADriverThatAnswersOrNone) {
    struct Case {
        const char* what;
        const char* pulseServer;
        const char* runtimeDir;
        const char* cards;
        std::vector<std::string> files;
        // Empty when no driver should be chosen.
        const char* driver;
    };
    // The "no card" text is not empty yet must give no driver, so testing the card list for
    // emptiness would not be enough.
    const Case cases[] = {
        {"a PulseAudio server named", "unix:/run/pulse", "", "", {}, "pulseaudio"},
        {"PulseAudio's socket (PipeWire offers it too)",
         "",
         "/run/user/1000",
         "",
         {"/run/user/1000/pulse/native"},
         "pulseaudio"},
        {"PipeWire alone", "", "/run/user/1000", "", {"/run/user/1000/pipewire-0"}, "pipewire"},
        {"a sound card, no server", "", "/run/user/1000", " 0 [PCH            ]: HDA-Intel\n", {}, "alsa"},
        {"no card", "", "", "--- no soundcards ---\n", {}, ""},
        {"nothing at all (a container, CI)", "", "", "", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SdlAudioDevice::Machine m;
        m.pulseServer = c.pulseServer;
        m.runtimeDir = c.runtimeDir;
        m.soundCards = c.cards;
        // Answers from the case's own list, so the sockets on the machine running the test have no
        // effect on the result.
        m.exists = [&](const std::string& p) {
            return std::find(c.files.begin(), c.files.end(), p) != c.files.end();
        };
        EXPECT_EQ(SdlAudioDevice::chooseDriver(m), c.driver);
    }
}
