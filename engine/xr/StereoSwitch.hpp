#pragma once
// StereoSwitch: shows some objects only while the view is flat and others only while it renders
// in stereo. A phone in a viewer has no touch screen and a screen-space overlay would lie across
// both eyes, so a level's touch controls and flat HUD go in `flat`; what only makes sense in the
// viewer goes in `stereo`. It sets the objects at once when it becomes active and again in each
// frame's update in which the mode changed.

#include "engine/core/Behaviour.hpp"
#include "engine/core/NotCopied.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/SceneObject.hpp"

#include <optional>
#include <vector>

namespace hm::xr {

/// Scene-set: which objects go with which view.
struct StereoSwitchSettings {
    /// Active only while the view is flat.
    std::vector<core::Ref<core::SceneObject>> flat;
    /// Active only while the view renders in stereo.
    std::vector<core::Ref<core::SceneObject>> stereo;
};

namespace detail {
/// The mode the objects were last set for; a copy sets them afresh when it activates.
struct StereoSwitchApplied {
    std::optional<bool> applied_;
};
} // namespace detail

class StereoSwitch : public core::Behaviour,
                     public StereoSwitchSettings,
                     private core::NotCopied<detail::StereoSwitchApplied> {
    HM_COMPONENT(StereoSwitch)
public:
    StereoSwitch() { setHooks(Update); }

    void onActivate() override;
    void onUpdate() override;

private:
    void apply(bool stereoNow);
};

} // namespace hm::xr
