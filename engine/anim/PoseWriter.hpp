#pragma once
// Internal to anim: writes the curves of the clips an animator plays, blended by their weights,
// and hands every target back its rest value once no clip drives it any more.
//
// A target (a "channel") is a float field of a component, or one axis of a Transform's local
// position ("localPosition.x"), Euler angles in degrees ("localEulerAngles.y") or scale
// ("localScale.z") — the parts of the object tree a curve names with `path`, `component` and
// `field`. Its rest value is what it held when a curve first drove it. Per step and channel:
//   value = Σ weightᵢ × curveᵢ(time) + (1 − Σ weightᵢ) × rest
// over the clips of one layer that drive it (a clip that does not key the channel leaves its
// share at rest, so a cross-fade into a clip without the channel eases back to rest); a higher
// layer that drives the channel decides it alone.

#include "engine/anim/AnimationClip.hpp"
#include "engine/core/Ref.hpp"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace hm::reflect {
struct FieldInfo;
}

namespace hm::anim::detail {

class PoseWriter {
public:
    using Warn = std::function<void(const std::string&)>;

    /// Adds one clip's share for this step: its curves at `time` (seconds inside the clip), each
    /// weighted by `weight` (0..1), on `layer` (layers must come in rising order).
    void add(core::SceneObject& root, const AnimationClip& clip, float time, float weight, int layer,
             const Warn& warn);
    /// Writes this step's values; channels no clip drove in this step go back to rest.
    void write();
    /// Forgets every channel (another controller takes over; the pose stays as it is).
    void clear();
    bool empty() const { return channels_.empty(); }

private:
    struct Channel {
        core::Ref<core::Component> component; // a float field's owner, or the Transform
        const reflect::FieldInfo* field = nullptr;
        int axisOf = -1; // Transform: 0..2 position, 3..5 Euler angles, 6..8 scale
        float rest = 0.0f;
        int layer = -1;
        float sum = 0.0f;
        float weight = 0.0f;
        bool driven = false;
    };
    int channelFor(core::SceneObject& root, const AnimationCurve& curve, const std::string& clipName,
                   const Warn& warn);
    static float read(const Channel& c);
    static void store(const Channel& c, float value);

    std::vector<Channel> channels_;
    // Curves resolved before (by address; the clips live as long as the controller that holds
    // them), and the ones that named nothing, warned about once.
    std::map<const AnimationCurve*, int> resolved_;
};

} // namespace hm::anim::detail
