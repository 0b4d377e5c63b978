/*
 * Turns what sources report into events and, when sinks are attached, into mixed sound. Reports
 * enter through record(), which has sound() start or change voices and then passes an event to the
 * outputs and the ring. Voices are tracked per source; endFrame() first retires clips that ran
 * out, then refreshes the voices and renders the frame's block. framesMixed_ marks how far the mix
 * has got, and both a new voice's delay and the next block's size are measured from it.
 */
#include "engine/audio/AudioMixer.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/World.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace hm::audio {

namespace {

bool isPlay(const AudioEvent& e) {
    return e.kind == AudioEventKind::Play || e.kind == AudioEventKind::OneShot;
}

// A clip's name becomes a file name: only plain names may, so a scene cannot point the mixer
// outside its sound folders.
bool plainName(std::string_view name) {
    // Dots inside a name are fine ("door.open" reads "door.open.wav"); refusing a leading one
    // covers "..".
    if (name.empty() || name.front() == '.') return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '/' || c == '\\' || c == '\0' || c == ':'; });
}

// Rounds the absolute time, so errors do not add up: ten steps of 1 ms end at frame 441, where
// rounding each step of 44.1 would give 440.
std::uint64_t framesAt(double time) {
    return static_cast<std::uint64_t>(std::llround(std::max(time, 0.0) * AudioMixer::kSampleRate));
}

} // namespace

AudioMixer::AudioMixer(core::World& world) : world_(world) {}

AudioMixer::~AudioMixer() = default;

// ---- events ------------------------------------------------------------------------------

void AudioMixer::recordEvents(std::size_t capacity) {
    // A capacity of 0 means recording is off, so a request for 0 keeps one event. Shrinking the
    // ring counts the events it discards as dropped.
    capacity_ = std::max<std::size_t>(capacity, 1);
    while (events_.size() > capacity_) {
        events_.pop_front();
        ++dropped_;
    }
}

void AudioMixer::record(AudioSource& source, AudioEventKind kind, const AudioClip* clip, float volumeScale) {
    if (!wantsEvents()) return;
    if (rendering()) sound(source, kind, clip, volumeScale);
    if (capacity_ == 0 && outputs_.empty()) return;
    AudioEvent event;
    event.kind = kind;
    event.frame = world_.time().frameCount;
    event.time = world_.time().time;
    event.source = source.object().name();
    event.clip = clip ? clip->name : std::string();
    event.volume = source.effectiveVolume();
    event.volumeScale = kind == AudioEventKind::OneShot ? volumeScale : 1.0f;
    event.loop = source.loop;
    event.pitch = source.pitch;
    event.sourceRef.reset(&source);
    for (const auto& out : outputs_)
        out(event);
    if (capacity_ == 0) return;
    if (events_.size() == capacity_) {
        events_.pop_front();
        ++dropped_;
    }
    events_.push_back(std::move(event));
}

void AudioMixer::startedPlaying(AudioSource& source) {
    // Playing again while still listed must not add a second entry, or playingCount() would count
    // the source twice.
    for (const auto& r : playing_)
        if (r.get() == &source) return;
    playing_.emplace_back(source);
}

void AudioMixer::endFrame() {
    // Sources that are gone or stopped leave the list here, not at the moment they stop, which is
    // why playingCount() checks each entry itself.
    std::vector<core::Ref<AudioSource>> still;
    for (const auto& r : playing_) {
        AudioSource* s = r.get();
        if (!s || !s->playing_) continue;
        if (s->ranOut()) {
            s->playing_ = false;
            s->timeBefore_ = 0.0f;
            record(*s, AudioEventKind::End, s->clip.get());
            continue;
        }
        still.push_back(r);
    }
    playing_ = std::move(still);
    if (rendering()) mixFrame();
}

std::size_t AudioMixer::playingCount() const {
    return std::count_if(playing_.begin(), playing_.end(),
                         [](const core::Ref<AudioSource>& r) { return r.get() && r->isPlaying(); });
}

std::vector<AudioEvent> AudioMixer::playsOf(std::string_view clip) const {
    std::vector<AudioEvent> out;
    for (const auto& e : events_)
        if (isPlay(e) && e.clip == clip) out.push_back(e);
    return out;
}

std::vector<AudioEvent> AudioMixer::eventsOf(AudioEventKind kind) const {
    std::vector<AudioEvent> out;
    for (const auto& e : events_)
        if (e.kind == kind) out.push_back(e);
    return out;
}

std::vector<AudioEvent> AudioMixer::playsFrom(std::string_view objectName) const {
    std::vector<AudioEvent> out;
    for (const auto& e : events_)
        if (isPlay(e) && e.source == objectName) out.push_back(e);
    return out;
}

// ---- sound ---------------------------------------------------------------------------------

void AudioMixer::addSink(std::shared_ptr<AudioSink> sink) {
    if (!sink) return;
    // The mix starts at this moment of game time; what played before is not heard.
    if (sinks_.empty()) framesMixed_ = framesAt(world_.time().time);
    sinks_.push_back(std::move(sink));
}

void AudioMixer::setPaused(bool paused) {
    for (const auto& s : sinks_)
        s->setPaused(paused);
}

std::shared_ptr<const ClipSamples> AudioMixer::samplesFor(const AudioClip& clip) {
    if (clip.samples) return clip.samples;
    // Results are kept by name, null included, so a missing file is searched for and warned about
    // once. setSamples() fills the same map and so wins over the folders, but not over a clip's
    // own samples.
    if (auto it = loaded_.find(clip.name); it != loaded_.end()) return it->second;
    std::shared_ptr<const ClipSamples> found;
    if (!plainName(clip.name)) {
        world_.log().warning("sound: the clip name '" + clip.name +
                             "' cannot name a sound file; it plays silent");
    } else {
        bool seen = false;
        for (const auto& folder : folders_) {
            const auto path = folder / (clip.name + ".wav");
            std::error_code ec;
            if (!std::filesystem::is_regular_file(path, ec)) continue;
            seen = true;
            auto read = readWav(path);
            if (read)
                found = std::make_shared<const ClipSamples>(std::move(read).value());
            else
                world_.log().warning("sound: " + read.error() + "; the clip '" + clip.name +
                                     "' plays silent");
            // The first folder holding the file decides: if that file cannot be read, later
            // folders are not tried.
            break;
        }
        if (!seen)
            world_.log().warning("sound: no sound file for the clip '" + clip.name + "'; it plays silent");
    }
    loaded_.emplace(clip.name, found);
    return found;
}

// The reference points into a vector and holds only until an entry is added or erased.
AudioMixer::SourceVoices& AudioMixer::voicesOf(AudioSource& source) {
    for (auto& v : sourceVoices_)
        if (v.source.get() == &source) return v;
    sourceVoices_.push_back({core::Ref<AudioSource>(&source), 0, {}});
    return sourceVoices_.back();
}

VoiceParams AudioMixer::paramsOf(const AudioSource& s) const {
    VoiceParams p;
    p.volume = s.effectiveVolume();
    // The finite check is needed because std::max would let NaN and positive infinity through.
    p.pitch = std::isfinite(s.pitch) ? std::max(s.pitch, 0.0f) : 0.0f;
    p.spatialBlend = listener_ ? s.spatialBlend : 0.0f;
    p.minDistance = s.minDistance;
    p.maxDistance = s.maxDistance;
    p.position = s.object().transform().position();
    return p;
}

void AudioMixer::sound(AudioSource& source, AudioEventKind kind, const AudioClip* clip, float volumeScale) {
    SourceVoices& v = voicesOf(source);
    // The frame's sound is mixed at its end, from the last frame's time to this one's; a sound
    // started now begins at this frame's time, as the event says, so it waits out the block.
    const std::uint64_t now = framesAt(world_.time().time);
    // With framesMixed_ at 44100 (1 s) and game time at 1.02 s, now is 44982 and the delay 882
    // frames, the same length as the block mixFrame() renders at the end of this frame.
    const std::uint64_t delay = now > framesMixed_ ? now - framesMixed_ : 0;
    switch (kind) {
    case AudioEventKind::Play: {
        if (v.clip) voices_.stop(v.clip);
        // Cleared before the lookup, so a clip without samples does not leave the source holding a
        // stopped voice.
        v.clip = 0;
        if (auto samples = clip ? samplesFor(*clip) : nullptr)
            v.clip = voices_.start(std::move(samples), source.loop, paramsOf(source), delay);
        break;
    }
    case AudioEventKind::OneShot:
        if (auto samples = clip ? samplesFor(*clip) : nullptr) {
            VoiceParams p = paramsOf(source);
            p.volume *= volumeScale;
            // The scale is kept beside the voice because mixFrame() recomputes the volume from the
            // source's current one: 0.8 at scale 0.5 gives 0.4.
            v.oneShots.push_back({voices_.start(std::move(samples), false, p, delay), volumeScale});
        }
        break;
    case AudioEventKind::Pause:
    case AudioEventKind::UnPause:
        // Only the source's own clip is affected; its one-shots play on through Pause and Stop.
        if (v.clip) voices_.setPaused(v.clip, kind == AudioEventKind::Pause);
        break;
    case AudioEventKind::Stop:
        if (v.clip) voices_.stop(v.clip);
        v.clip = 0;
        break;
    case AudioEventKind::End:
        break; // game time says the clip is over; its samples sound out by themselves
    }
}

void AudioMixer::mixFrame() {
    // Searched again whenever the listener is gone, so a new camera is picked up at the next frame
    // end; until one is found, paramsOf() sets the spatial blend to 0.
    if (!listener_) listener_.reset(world_.findWithTag("MainCamera"));
    if (const core::SceneObject* l = listener_.get())
        voices_.setListener({l->transform().position(), l->transform().right()});

    for (auto& v : sourceVoices_) {
        // Finished voices are forgotten first, so they get no more parameters and an entry with
        // nothing left can be erased after the loop.
        if (v.clip && !voices_.active(v.clip)) v.clip = 0;
        std::erase_if(v.oneShots, [&](const OneShot& o) { return !voices_.active(o.id); });
        const AudioSource* s = v.source.get();
        if (!s) {
            // A source that is gone takes its clip with it; its one-shots ring out where it was.
            if (v.clip) voices_.stop(v.clip);
            v.clip = 0;
            continue;
        }
        // Refreshed before rendering, so this block already uses the source's current position and
        // volume, and a listener found only now counts for sounds started earlier in the frame.
        const VoiceParams p = paramsOf(*s);
        if (v.clip) voices_.setParams(v.clip, p);
        for (const OneShot& o : v.oneShots) {
            VoiceParams shot = p; // a one-shot follows its source, at its own volume scale
            shot.volume *= o.volumeScale;
            voices_.setParams(o.id, shot);
        }
    }
    std::erase_if(sourceVoices_, [](const SourceVoices& v) { return v.clip == 0 && v.oneShots.empty(); });

    const std::uint64_t target = framesAt(world_.time().time);
    // No new frames are due; going on with a target behind framesMixed_ would wrap the unsigned
    // subtraction below.
    if (target <= framesMixed_) return;
    const std::size_t frames = static_cast<std::size_t>(target - framesMixed_);
    framesMixed_ = target;
    // Two values per frame: a step of 1/60 s is 735 frames, or 1470 floats.
    block_.resize(frames * 2);
    voices_.render(block_);
    for (const auto& sink : sinks_)
        sink->write(block_);
}

} // namespace hm::audio
