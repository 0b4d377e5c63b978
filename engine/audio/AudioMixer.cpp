#include "engine/audio/AudioMixer.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/World.hpp"

#include <algorithm>

namespace hm::audio {

void AudioMixer::record(AudioSource& source, AudioEvent event) {
    event.frame = world_.time().frameCount;
    event.time = world_.time().time;
    event.source = source.object().name();
    event.volume = source.effectiveVolume();
    event.loop = source.loop;
    event.pitch = source.pitch;
    event.sourceRef.reset(&source);
    if (event.kind != AudioEventKind::OneShot) event.volumeScale = 1.0f;
    events_.push_back(std::move(event));
    for (const auto& out : outputs_)
        out(events_.back());
}

void AudioMixer::startedPlaying(AudioSource& source) {
    for (const auto& r : playing_)
        if (r.get() == &source) return;
    playing_.emplace_back(source);
}

void AudioMixer::endFrame() {
    std::vector<core::Ref<AudioSource>> still;
    for (const auto& r : playing_) {
        AudioSource* s = r.get();
        if (!s || !s->playing_) continue;
        if (s->ranOut()) {
            s->playing_ = false;
            s->timeBefore_ = 0.0f;
            AudioEvent e;
            e.kind = AudioEventKind::End;
            e.clip = s->clip ? s->clip->name : std::string();
            record(*s, std::move(e));
            continue;
        }
        still.push_back(r);
    }
    playing_ = std::move(still);
}

std::size_t AudioMixer::playingCount() const {
    return std::count_if(playing_.begin(), playing_.end(),
                         [](const core::Ref<AudioSource>& r) { return r.get() && r->isPlaying(); });
}

namespace {
bool isPlay(const AudioEvent& e) {
    return e.kind == AudioEventKind::Play || e.kind == AudioEventKind::OneShot;
}
} // namespace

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

} // namespace hm::audio
