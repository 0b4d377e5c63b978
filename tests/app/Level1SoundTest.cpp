// The sound of the Level1 play-through, rendered offline as `--audio-out` does: the file lasts
// the run, and every shot and every zombie voice the run plays is in it from the moment the
// event happens. Each family of clips is checked by rendering the same run again with those
// clips silenced: the difference between the two files is exactly what they added, so it must
// be zero before the first such event and audible after each one.

#include "app/Bootstrap.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "tests/engine/web/TestServers.hpp"

#include <cmath>
#include <cstdio>
#include <set>

namespace hm::test {
namespace {

constexpr float kSeconds = 110.0f;
constexpr int kRate = audio::AudioMixer::kSampleRate;

struct Played {
    std::string clip;
    double time;
};

struct Mix {
    audio::ClipSamples wav;
    std::vector<Played> played;
};

Mix playLevel1(const TempDir& dir, const std::string& name, const std::set<std::string>& silenced) {
    bootstrap::RunOptions o;
    o.scene = "Level1";
    o.seconds = kSeconds;
    o.inputScript = std::string(HM_SOURCE_DIR) + "/tests/game/encounter/Level1.play.txt";
    o.prefsPath = (dir / (name + "/prefs.db")).string();
    o.logPath = (dir / (name + ".log")).string();
    o.audioOut = (dir / (name + ".wav")).string();
    Mix mix;
    auto game = bootstrap::makeGame(o);
    EXPECT_TRUE(game) << (game ? "" : game.error());
    if (!game) return mix;
    auto& mixer = (*game)->world().service<audio::AudioMixer>();
    for (const auto& clip : silenced)
        mixer.setSamples(clip, nullptr);
    mixer.addOutput([&mix](const audio::AudioEvent& e) {
        if (e.kind == audio::AudioEventKind::Play || e.kind == audio::AudioEventKind::OneShot)
            mix.played.push_back({e.clip, e.time});
    });
    EXPECT_EQ((*game)->run(), 0);
    auto wav = audio::readWav(o.audioOut);
    EXPECT_TRUE(wav) << (wav ? "" : wav.error());
    if (wav) mix.wav = std::move(wav).value();
    return mix;
}

// RMS over [from, from + seconds) of a − b (or of a alone when b is null), both channels.
double rms(const audio::ClipSamples& a, const audio::ClipSamples* b, double from, double seconds) {
    const std::size_t first = static_cast<std::size_t>(std::llround(from * kRate)) * 2;
    const std::size_t last = std::min(a.data.size(), first + static_cast<std::size_t>(seconds * kRate) * 2);
    double sum = 0.0;
    for (std::size_t i = first; i < last; ++i) {
        const double v = a.data[i] - (b ? b->data[i] : 0.0f);
        sum += v * v;
    }
    return last > first ? std::sqrt(sum / static_cast<double>(last - first)) : 0.0;
}

TEST(Level1Sound, ShotsAndZombieVoicesSoundWhenTheRunPlaysThem) {
    TempDir dir;
    const std::set<std::string> shots = {"Shot"};
    const std::set<std::string> voices = {"Voice0", "Voice1", "Voice2", "Hurt0", "Hurt1", "ZombieDead"};
    const Mix all = playLevel1(dir, "all", {});
    ASSERT_EQ(all.wav.channels, 2);
    EXPECT_EQ(all.wav.frames(), static_cast<std::size_t>(kSeconds * kRate)) << "the file lasts the run";
    ASSERT_FALSE(all.played.empty());

    struct Family {
        const char* what;
        const std::set<std::string>& clips;
        double audible; // RMS of its share within 0.1 s after each event
    };
    for (const Family& f : {Family{"shots", shots, 0.01}, Family{"zombie voices", voices, 2e-4}}) {
        SCOPED_TRACE(f.what);
        const Mix without = playLevel1(dir, f.what, f.clips);
        ASSERT_EQ(without.wav.data.size(), all.wav.data.size());
        std::vector<double> times;
        for (const auto& p : all.played)
            if (f.clips.count(p.clip)) times.push_back(p.time);
        ASSERT_GT(times.size(), 5u);
        EXPECT_EQ(rms(all.wav, &without.wav, 0.0, times.front()), 0.0) << "nothing of them before the first";
        int quiet = 0;
        double least = 1.0;
        for (double t : times) {
            const double share = rms(all.wav, &without.wav, t, 0.1);
            least = std::min(least, share);
            if (share < f.audible) ++quiet;
        }
        EXPECT_EQ(quiet, 0) << "of " << times.size() << " events";
        std::printf(
            "%s: %zu events from %.3f s; their share of the mix in the 0.1 s after each: RMS %.4f at least\n",
            f.what, times.size(), times.front(), least);
    }

    // What a listener hears: before the first shot only the night's ambience, then the gun.
    double firstShot = 0.0;
    for (const auto& p : all.played)
        if (p.clip == "Shot") {
            firstShot = p.time;
            break;
        }
    const double before = rms(all.wav, nullptr, 0.0, firstShot),
                 after = rms(all.wav, nullptr, firstShot, 0.1);
    EXPECT_LT(before, 0.06);
    EXPECT_GT(after, 0.1);
    std::printf("the mix: RMS %.4f before the first shot (%.3f s), %.4f in the 0.1 s after it\n", before,
                firstShot, after);
}

} // namespace
} // namespace hm::test
