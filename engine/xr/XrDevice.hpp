#pragma once
// xr: the device layer between the game and a head-mounted phone viewer.
//
// A device is loaded by name ("cardboard", or "" for none). Like a real XR runtime, loading
// takes effect at the next frame begin: loadDevice() records the request, and the loaded
// device changes in frame step 1 of the following frame. The VR-enabled flag is separate and
// changes at once when set; it only means something while a device is loaded.
//
// Headless there is no display: the eye texture size is the cardboard profile's nominal
// per-eye size while "cardboard" is loaded and 0 x 0 with no device. The head pose and the gaze
// target (what lies under the view centre) are set by input scripts (`look`, `gaze`) or tests;
// the game's gaze pointer reads the gaze target each frame and raises enter/exit on it.

#include "engine/core/Ref.hpp"
#include "engine/core/Service.hpp"

#include <glm/glm.hpp>
#include <string>

namespace hm::core {
class SceneObject;
class World;
} // namespace hm::core

namespace hm::xr {

class XrDevice : public core::Service {
public:
    static constexpr int kPhaseOrder = core::service_order::kXr;
    /// The stereo phone-in-viewer device.
    static constexpr const char* kCardboard = "cardboard";
    /// Per-eye render size of the cardboard profile, in pixels.
    static constexpr int kCardboardEyeWidth = 1280;
    static constexpr int kCardboardEyeHeight = 1440;

    explicit XrDevice(core::World& world);

    /// Requests the device `name` ("cardboard", "" = none); it is loaded at the next frame
    /// begin. Unknown names load as no device, with a logged warning.
    void loadDevice(const std::string& name);
    /// The device loaded now ("" = none).
    const std::string& loadedDeviceName() const { return loaded_; }
    /// The device last requested (equal to loadedDeviceName() once applied).
    const std::string& requestedDeviceName() const { return requested_; }

    /// Sets the VR-enabled flag (takes effect at once).
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }
    /// True when a device is loaded and VR is enabled: the view renders in stereo.
    bool stereoActive() const { return enabled_ && !loaded_.empty(); }

    /// Width of one eye's render texture in pixels; 0 without a device. [Limit: >= 0]
    int eyeTextureWidth() const;
    /// Height of one eye's render texture in pixels; 0 without a device. [Limit: >= 0]
    int eyeTextureHeight() const;

    /// Head orientation as Euler degrees (x pitch, y yaw, z roll).
    const glm::vec3& headPose() const { return headPose_; }
    void setHeadPose(const glm::vec3& eulerDegrees) { headPose_ = eulerDegrees; }

    /// The object at the view centre (null = nothing under the gaze).
    void setGazeTarget(core::Ref<core::SceneObject> target) { gazeTarget_ = target; }
    core::SceneObject* gazeTarget() const { return gazeTarget_.get(); }
    /// Gazes at the active object with this name or path (input scripts' `gaze "Start Button"`);
    /// "none" or "" clears the gaze. False (with a warning, gaze cleared) when no such object.
    bool setGazeTargetByName(const std::string& nameOrPath);

    void beginFrame() override;

private:
    core::World& world_;
    std::string requested_;
    std::string loaded_;
    bool enabled_ = false;
    glm::vec3 headPose_{0.0f};
    core::Ref<core::SceneObject> gazeTarget_;
};

} // namespace hm::xr
