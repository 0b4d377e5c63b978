// The sound itself: voices and their gains, WAV files in and out, and the mixer turning a
// World's sources into samples for its sinks.

#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/Register.hpp"
#include "engine/audio/VoiceMixer.hpp"
#include "engine/audio/WavFile.hpp"
#include "engine/core/World.hpp"
#include "tests/engine/prefs/TempDir.hpp"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <numeric>

using namespace hm;
using namespace hm::audio;

namespace {

// A clip at the output rate holding `value` in every frame.
std::shared_ptr<const ClipSamples> constant(float value, std::size_t frames,
                                            int rate = AudioMixer::kSampleRate) {
    // The channel count keeps its default, with which one value is one frame.
    auto c = std::make_shared<ClipSamples>();
    c->rate = rate;
    c->data.assign(frames, value);
    return c;
}

// Renders one block. The output is interleaved stereo, so frame i has its left sample at 2 * i and
// its right one at 2 * i + 1, and the size of the buffer decides how many frames are rendered.
std::vector<float> renderFrames(VoiceMixer& m, std::size_t frames) {
    std::vector<float> out(frames * 2);
    m.render(out);
    return out;
}

// ---- gains -----------------------------------------------------------------------------------

TEST(VoiceGains, DistanceAndDirectionDecideHowLoudEachEarHears) {
    struct Case {
        const char* what;
        VoiceParams p;
        float left, right;
    };
    // Builds parameters with minDistance 2 and maxDistance 40. Between the two the gain is 2 /
    // distance, so 4 m gives 0.5; nearer than 2 m it stays 1 and past 40 m it is 0.
    auto at = [](glm::vec3 pos, float blend = 1.0f, float volume = 1.0f) {
        VoiceParams p;
        p.position = pos;
        p.spatialBlend = blend;
        p.volume = volume;
        p.minDistance = 2.0f;
        p.maxDistance = 40.0f;
        return p;
    };
    // A fully positional sound straight to one side leaves the other ear silent. At blend 0.5 the
    // far ear still hears some: the right gain is 0.5 + 0.5 * 0.05 = 0.525 and the left is that
    // times 0.541196, about 0.284.
    const Case cases[] = {
        {"flat sound anywhere", at({30, 0, 0}, 0.0f, 0.5f), 0.5f, 0.5f},
        {"ahead, inside minDistance", at({0, 0, 1.5f}), 1.0f, 1.0f},
        {"ahead at twice minDistance", at({0, 0, 4}), 0.5f, 0.5f},
        {"straight right", at({4, 0, 0}), 0.0f, 0.5f},
        {"straight left", at({-4, 0, 0}), 0.5f, 0.0f},
        {"past maxDistance", at({0, 0, 41}), 0.0f, 0.0f},
        // Half flat (gain 1, centred), half positional (2 m / 40 m, hard right).
        {"half positional, far right", at({40, 0, 0}, 0.5f), (0.5f + 0.5f * 0.05f) * 0.541196f,
         0.5f + 0.5f * 0.05f},
        {"muted by volume", at({0, 0, 3}, 1.0f, 0.0f), 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The default listener stands at the origin, looks along +Z and has +X on its right, which
        // is what the names of the cases rely on.
        const auto [l, r] = VoiceMixer::gains(c.p, Listener{});
        EXPECT_NEAR(l, c.left, 1e-3f);
        EXPECT_NEAR(r, c.right, 1e-3f);
    }
    // The listener turned to face +X: what was on its right is now straight ahead.
    const auto [l, r] = VoiceMixer::gains(at({4, 0, 0}), Listener{{0, 0, 0}, {0, 0, -1}});
    EXPECT_NEAR(l, 0.5f, 1e-3f);
    EXPECT_NEAR(r, 0.5f, 1e-3f);
}

// ---- voices ----------------------------------------------------------------------------------

TEST(Voices, PlayToTheirEndLoopWrapAndPitchChangesTheRate) {
    struct Case {
        const char* what;
        float pitch;
        bool loop;
        // Pitch is the speed of reading: at 2 the 100 frames are used up after 50, and at 0 the
        // voice stays on its frame, silent but still alive.
        std::size_t soundingFrames; // of 150 rendered from a clip of 100 frames
        bool aliveAfter;
    };
    const Case cases[] = {
        {"plays once, then ends", 1.0f, false, 100, false},
        {"a loop keeps going", 1.0f, true, 150, true},
        {"double pitch ends in half the time", 2.0f, false, 50, false},
        {"pitch 0 holds it silent", 0.0f, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VoiceMixer m(AudioMixer::kSampleRate);
        VoiceParams p;
        p.pitch = c.pitch;
        p.volume = 0.5f;
        const auto id = m.start(constant(0.5f, 100), c.loop, p);
        const auto out = renderFrames(m, 150);
        std::size_t sounding = 0;
        for (std::size_t i = 0; i < 150; ++i) {
            // The clip is constant and not zero, so an output of exactly 0 means that the voice
            // gave nothing for this frame.
            if (out[2 * i] == 0.0f) continue;
            ++sounding;
            // Sample 0.5 times volume 0.5 gives 0.25 before the master gain. This holds from the
            // first sounding frame on, so a new voice starts at its full gain without fading in.
            EXPECT_NEAR(out[2 * i], 0.25f * VoiceMixer::kMasterGain, 1e-6f) << "frame " << i;
            EXPECT_EQ(out[2 * i], out[2 * i + 1]);
        }
        EXPECT_EQ(sounding, c.soundingFrames);
        EXPECT_EQ(m.active(id), c.aliveAfter);
    }
}

TEST(Voices, PausedVoicesKeepTheirPlaceAndGainChangesRampWithoutAJump) {
    VoiceMixer m(AudioMixer::kSampleRate);
    // A rising clip shows the position of the voice in its output, which a constant one could not.
    std::vector<float> ramp(1000);
    std::iota(ramp.begin(), ramp.end(), 0.0f);
    for (float& v : ramp)
        v /= 2000.0f; // 0 .. 0.5, so every frame tells where the voice is
    auto clip = std::make_shared<ClipSamples>();
    clip->rate = AudioMixer::kSampleRate;
    clip->data = ramp;
    VoiceParams p;
    const auto id = m.start(clip, false, p);
    auto out = renderFrames(m, 10);
    EXPECT_FLOAT_EQ(out[2 * 9], ramp[9] * VoiceMixer::kMasterGain);
    m.setPaused(id, true);
    out = renderFrames(m, 10);
    // Pausing silences the voice from the first frame of the block, and the ten frames rendered
    // meanwhile do not move its position.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));
    m.setPaused(id, false);
    p.volume = 0.0f;
    // Sets volume 0 while the voice is in use. The gain glides to it over the next block, because
    // an instant change would be heard as a click.
    m.setParams(id, p);
    out = renderFrames(m, 10);
    // Two mistakes would fail here: a jump to the new gain gives 0, and so does a restart, because
    // the first value of the clip is 0.
    EXPECT_GT(out[0], 0.8f * ramp[10] * VoiceMixer::kMasterGain)
        << "resumes at frame 10, still near the old gain";
    EXPECT_NEAR(out[2 * 9], 0.0f, 1e-6f) << "at the new gain by the end of the block";
}

// Twelve voices of 0.9 add up to 10.8 before the master gain, far beyond full scale. The output
// has to stay close to 1 without passing it.
TEST(Voices, ManyLoudVoicesSaturateSmoothlyBelowFullScale) {
    VoiceMixer m(AudioMixer::kSampleRate);
    for (int i = 0; i < 12; ++i)
        m.start(constant(0.9f, 64), false, VoiceParams{});
    const auto out = renderFrames(m, 64);
    for (float s : out) {
        EXPECT_LE(s, 1.0f);
        EXPECT_GT(s, 0.95f);
    }
}

// ---- WAV files -------------------------------------------------------------------------------

std::vector<std::uint8_t> bytesOf(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // Stream buffer iterators copy the raw bytes; formatted reading would skip those that look
    // like white space.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Wav, WhatIsWrittenReadsBackAndAnUnfinishedFileLeavesNothing) {
    test::TempDir dir;
    const auto path = dir.path() / "mix.wav";
    {
        auto file = WavFile::create(path, AudioMixer::kSampleRate);
        ASSERT_TRUE(file) << file.error();
        // Three stereo frames. The last one is outside -1..1 on purpose, to show what happens to
        // samples that are too loud.
        const std::vector<float> stereo{0.5f, -0.5f, 0.25f, -0.25f, 2.0f, -2.0f};
        (*file)->write(stereo);
        EXPECT_FALSE(std::filesystem::exists(path)) << "appears only when finished";
        // Only finish() makes the file appear under its final name, so it has to be called before
        // anything reads the path.
        ASSERT_TRUE((*file)->finish());
    }
    auto back = readWav(path);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->rate, AudioMixer::kSampleRate);
    EXPECT_EQ(back->channels, 2);
    ASSERT_EQ(back->frames(), 3u);
    EXPECT_NEAR(back->data[0], 0.5f, 1e-4f);
    // Index 3 is the right sample of the second frame, so this also checks that the channels are
    // not swapped.
    EXPECT_NEAR(back->data[3], -0.25f, 1e-4f);
    EXPECT_NEAR(back->data[4], 1.0f, 1e-4f) << "clipped, not wrapped";

    {
        // This file goes out of scope without finish(), and its destructor has to remove the
        // partial file too.
        auto abandoned = WavFile::create(dir.path() / "abandoned.wav", AudioMixer::kSampleRate);
        ASSERT_TRUE(abandoned);
        (*abandoned)->write(std::vector<float>(64, 0.1f));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "abandoned.wav"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "abandoned.wav.part"));
    // A missing folder is reported by create() itself, before any samples are written.
    EXPECT_FALSE(WavFile::create(dir.path() / "no-such-folder" / "x.wav", 44100));
}

TEST(Wav, DamagedOrUnsupportedFilesAreRefusedSayingWhy) {
    test::TempDir dir;
    const auto good = dir.path() / "good.wav";
    {
        auto f = WavFile::create(good, 22050);
        ASSERT_TRUE(f);
        (*f)->write(std::vector<float>(200, 0.1f));
        ASSERT_TRUE((*f)->finish());
    }
    // The bytes of a valid file; each case but the first damages one spot in them, so the message
    // can be tied to that damage.
    const std::vector<std::uint8_t> base = bytesOf(good);
    // Changes a fresh copy, so that the cases do not affect each other.
    auto with = [&](auto change) {
        std::vector<std::uint8_t> b = base;
        change(b);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* says;
    };
    // The offsets belong to the plain 44-byte WAV header, low byte first: format at 20, channels
    // at 22, sample rate at 24, bits per sample at 34, the "data" mark at 36 and the data size at
    // 40. Cutting to 60 bytes leaves 16 bytes of sound while the header still promises the full
    // amount. Three bytes of 0xff at 40 claim at least 16777215 bytes.
    const Case cases[] = {
        {"not a WAV", {'h', 'e', 'l', 'l', 'o'}, "not a WAV file"},
        {"cut short", with([](auto& b) { b.resize(60); }), "runs past the end"},
        {"data size lies", with([](auto& b) { b[40] = 0xff, b[41] = 0xff, b[42] = 0xff; }),
         "runs past the end"},
        {"five channels", with([](auto& b) { b[22] = 5; }), "5 channels"},
        {"12-bit samples", with([](auto& b) { b[34] = 12; }), "12-bit samples"},
        {"compressed", with([](auto& b) { b[20] = 2; }), "not PCM or float"},
        {"absurd rate", with([](auto& b) { b[24] = 1, b[25] = 0, b[26] = 0, b[27] = 0; }),
         "sample rate 1 Hz"},
        {"no data chunk", with([](auto& b) { b[36] = 'x'; }), "no data chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The name is used for the message; the content comes from the bytes, so no such file is
        // needed.
        auto r = decodeWav(c.bytes, "clips/Bad.wav");
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().find("clips/Bad.wav: "), std::string::npos) << r.error();
        EXPECT_NE(r.error().find(c.says), std::string::npos) << r.error();
    }
}

// ---- the mixer in a World --------------------------------------------------------------------

struct Capture : AudioSink {
    // Everything received so far, interleaved as left and right.
    std::vector<float> samples;
    std::vector<std::size_t> blocks; // frames per write
    void write(std::span<const float> s) override {
        // The span is just a view of the caller's buffer, so the samples are copied to be looked
        // at later.
        samples.insert(samples.end(), s.begin(), s.end());
        blocks.push_back(s.size() / 2);
    }
    // Loudest sample of one channel, 0 for left and 1 for right, in the frames from fromFrame up
    // to but not including toFrame. Frames that were not received are skipped, so a range past the
    // end also gives 0; a check for silence needs to know that the sound was delivered.
    float peak(std::size_t fromFrame, std::size_t toFrame, int channel) const {
        float p = 0.0f;
        for (std::size_t i = fromFrame; i < toFrame && 2 * i + 1 < samples.size(); ++i)
            p = std::max(p, std::abs(samples[2 * i + static_cast<std::size_t>(channel)]));
        return p;
    }
};

struct MixerInWorld : ::testing::Test {
    static constexpr float kDt = 1.0f / 60.0f;
    core::World world;
    core::Scene* scene = nullptr;
    AudioMixer* mixer = nullptr;
    std::shared_ptr<Capture> sink = std::make_shared<Capture>();

    MixerInWorld() {
        registerTypes(world.types());
        world.log().capture();
        scene = &world.openScene(std::make_unique<core::Scene>("T"));
        mixer = &world.service<AudioMixer>();
    }
    // Adds an object with a source that stays quiet until the test plays it. It is flat unless a
    // blend is given, and minDistance 1 makes the positional gain simply 1 / distance.
    AudioSource& source(const char* name, glm::vec3 at = {}, float blend = 0.0f) {
        auto& o = scene->createObject(name);
        o.transform().setPosition(at);
        auto& s = o.addComponent<AudioSource>();
        s.playOnAwake = false;
        s.spatialBlend = blend;
        s.minDistance = 1.0f;
        return s;
    }
    // Without samples the clip is just a name, which the mixer can look up in its sound folders.
    static std::shared_ptr<AudioClip> clip(const char* name,
                                           std::shared_ptr<const ClipSamples> samples = {}) {
        auto c = std::make_shared<AudioClip>();
        c->name = name;
        c->samples = std::move(samples);
        return c;
    }
    // Number of output frames up to game time t. It rounds the total and not each step, so
    // rounding errors do not add up over many frames.
    static std::size_t frameAt(double t) {
        return static_cast<std::size_t>(std::llround(t * AudioMixer::kSampleRate));
    }
};

TEST_F(MixerInWorld, EventsAreKeptOnlyWhenAskedAndThenInABoundedRing) {
    auto& s = source("Zombie");
    s.clip = clip("Voice");
    s.play();
    EXPECT_TRUE(mixer->events().empty()) << "nobody asked";
    EXPECT_FALSE(mixer->wantsEvents());

    // Keeps the latest three events. Five one-shots push out Step0 and Step1, which are the two
    // counted as dropped; the Voice played before recording began is not counted.
    mixer->recordEvents(3);
    for (int i = 0; i < 5; ++i)
        s.playOneShot(clip(("Step" + std::to_string(i)).c_str()));
    ASSERT_EQ(mixer->events().size(), 3u);
    EXPECT_EQ(mixer->events().front().clip, "Step2") << "the oldest go first";
    EXPECT_EQ(mixer->events().back().clip, "Step4");
    EXPECT_EQ(mixer->droppedEvents(), 2u);
}

TEST_F(MixerInWorld, TheSinkGetsEachFramesGameTimeOfSoundFromTheMomentItPlays) {
    mixer->addSink(sink);
    auto& s = source("Gun");
    s.clip = clip("Shot", constant(0.5f, 2000));
    // The sink gets a block for each step even while nothing plays, which is why six blocks are
    // expected after the second run.
    world.run(3, kDt);
    s.play();
    world.run(3, kDt);
    ASSERT_EQ(sink->blocks.size(), 6u);
    EXPECT_EQ(sink->samples.size() / 2, frameAt(6 * kDt)) << "round(time x rate) frames, no drift";
    EXPECT_EQ(sink->peak(0, frameAt(3 * kDt), 0), 0.0f) << "quiet before the first sound";
    EXPECT_NEAR(sink->peak(frameAt(3 * kDt), frameAt(3 * kDt) + 100, 0), 0.5f * VoiceMixer::kMasterGain,
                1e-5f);
    // Starts 2000 frames after the play, where the clip has run out, and reaches to the end of the
    // recording.
    EXPECT_EQ(sink->peak(frameAt(3 * kDt) + 2000, frameAt(6 * kDt), 0), 0.0f)
        << "the clip's 2000 frames, then quiet";

    // Stopped: silent from the next block; a one-shot is heard over nothing.
    s.play();
    // The voice is started and stopped between two steps, so none of it reaches a block.
    s.stop();
    s.playOneShot(clip("Click", constant(0.25f, 100)), 2.0f);
    world.step(kDt);
    const std::size_t from = frameAt(6 * kDt);
    // The scale of a one-shot may amplify: 0.25 * 2.0 = 0.5.
    EXPECT_NEAR(sink->peak(from, from + 100, 1), 0.5f * VoiceMixer::kMasterGain, 1e-5f);
    // Silence after the 100 frames of the click shows that the stopped clip of 2000 frames is not
    // running underneath.
    EXPECT_EQ(sink->peak(from + 100, frameAt(7 * kDt), 1), 0.0f);
}

TEST_F(MixerInWorld, APositionalSourceIsHeardFromTheSideItIsOnAndOneShotsOutliveTheirSource) {
    mixer->addSink(sink);
    auto& ears = scene->createObject("Main Camera");
    // The object with this tag is the listener. It stays at the origin, so the source at x = 3 is
    // straight to its right.
    ears.setTag("MainCamera");
    auto& right = source("Right", {3, 0, 0}, 1.0f);
    right.playOneShot(clip("Groan", constant(0.5f, 4000)));
    world.step(kDt);
    EXPECT_LT(sink->peak(0, frameAt(kDt), 0), 1e-6f) << "nothing in the left ear";
    // At 3 m with minDistance 1 the gain is 1 / 3, so the sample of 0.5 arrives as about 0.167
    // before the master gain.
    EXPECT_NEAR(sink->peak(0, frameAt(kDt), 1), 0.5f / 3.0f * VoiceMixer::kMasterGain, 1e-4f);

    // The reference right is invalid once the object is gone. The one-shot must go on without it,
    // at the place where it was started.
    world.destroy(right.object());
    world.run(2, kDt);
    EXPECT_GT(sink->peak(frameAt(2 * kDt), frameAt(3 * kDt), 1), 0.05f) << "rings out where it was";
    // The clip of 4000 frames is not over after three steps, so its voice is still counted.
    EXPECT_EQ(mixer->voiceCount(), 1u);
}

TEST_F(MixerInWorld, ClipsComeFromTheSoundFoldersByNameAndAMissingOneWarnsOnce) {
    test::TempDir dir;
    {
        auto f = WavFile::create(dir.path() / "Voice0.wav", 22050);
        ASSERT_TRUE(f);
        (*f)->write(std::vector<float>(2 * 2205, 0.3f));
        ASSERT_TRUE((*f)->finish());
    }
    // A folder that does not exist comes first, to show that the search goes on to the next one.
    mixer->addSoundFolder(dir.path() / "missing-folder");
    mixer->addSoundFolder(dir.path());
    mixer->addSink(sink);
    auto& s = source("Zombie");
    const auto voice = clip("Voice0");
    const auto samples = mixer->samplesFor(*voice);
    ASSERT_NE(samples, nullptr);
    EXPECT_EQ(samples->rate, 22050);
    // The 2 * 2205 values written were stereo, so they make 2205 frames, or 0.1 s at 22050 Hz.
    EXPECT_EQ(samples->frames(), 2205u);
    // The same pointer comes back, so the second request is served without loading the file again.
    EXPECT_EQ(mixer->samplesFor(*voice), samples) << "read once";

    // Each call makes a new clip object, so warning once for Ghost has to go by the name and not
    // by the object. "../Voice0" is refused because it would lead out of the sound folder.
    for (const char* name : {"Ghost", "Ghost", "../Voice0"})
        s.playOneShot(clip(name));
    world.step(kDt);
    std::size_t warnings = 0;
    for (const auto& l : world.log().lines())
        if (l.level == core::LogLevel::Warning) ++warnings;
    EXPECT_EQ(warnings, 2u) << "one for Ghost, one for the name that leaves the folder";
    // Clips without samples add nothing to the block, but the step still runs normally.
    EXPECT_EQ(sink->peak(0, frameAt(kDt), 0), 0.0f);
}

} // namespace
