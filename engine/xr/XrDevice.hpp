#pragma once
// xr: the device layer between the game and a head-mounted phone viewer.
//
// A device is loaded by name ("cardboard", or "" for none). Like a real XR runtime, loading
// takes effect at the next frame begin: loadDevice() records the request, and the loaded
// device changes in frame step 1 of the following frame. The VR-enabled flag is separate and
// changes at once when set; it only means something while a device is loaded.
//
// The eye texture is what one eye is rendered into: 0 x 0 with no device; while "cardboard" is
// loaded, the size the window renderer last drew an eye at, or (headless, no display) the
// cardboard profile's nominal per-eye size.
//
// The head. headPose() is where the viewer's head points relative to the camera (input
// scripts' `look`; in the window build the mouse stands in for the phone's gyroscope). The view
// follows the head in stereo, and in mono while an active GazePointer asks for it (a gaze-driven
// scene held up like a window into the world); then the renderer and the UI event system's rays
// turn the camera by the head. Otherwise the head is ignored.
//
// The view anchors (ViewAnchor.hpp) are placed each frame in frame step 4, after the head has
// turned and before the gaze is cast.
//
// The gaze. Each frame, in frame step 4 before behaviours update, the device finds what lies at
// the view centre and moves the UI event system's gaze pointer there, which sends pointer-exit
// and pointer-enter along the parent chains as the target changes (engine/ui/EventSystem.hpp).
// With an active GazePointer it casts: a physics ray for world objects with colliders and the
// event system's ray cast for UI (world-space canvases, PointerTargets), the nearest hit winning,
// and places the pointer's reticle. A target pinned with setGazeTarget() (input scripts' `gaze`)
// takes the cast's place until releaseGaze() (which `look` calls: the head moved).

#include "engine/core/Ref.hpp"
#include "engine/core/Service.hpp"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

namespace hm::core {
class SceneObject;
class World;
} // namespace hm::core

namespace hm::xr {

class GazePointer;
class ViewAnchor;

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
    /// The renderer's report of the size it draws each eye at, pixels (sizes below 1 are ignored).
    void setEyeTextureSize(glm::ivec2 pixels);

    // ---- head --------------------------------------------------------------------------------
    /// Head orientation as Euler degrees (x pitch, y yaw, z roll) relative to the camera.
    const glm::vec3& headPose() const { return headPose_; }
    void setHeadPose(const glm::vec3& eulerDegrees) { headPose_ = eulerDegrees; }
    /// Turns the head so the view centre rests on a world point: from the active gaze pointer's
    /// object, else the object tagged "MainCamera". False when there is neither.
    bool lookAt(const glm::vec3& worldPoint);
    /// True while the view follows the head (see the top of this file).
    bool viewFollowsHead() const;
    /// What the head adds to the camera's rotation in the view now (identity when the view does
    /// not follow the head).
    glm::quat viewHeadRotation() const;
    /// Lets the "Mouse X" / "Mouse Y" axes turn the head while the view follows it, by
    /// `degreesPerUnit` degrees per unit of axis per frame (the window build's stand-in for a
    /// gyroscope). Pitch stays within [-89, 89] degrees. [Limit: degreesPerUnit >= 0]
    void setMouseTurnsHead(bool on, float degreesPerUnit = 2.0f);
    bool mouseTurnsHead() const { return mouseTurnsHead_; }
    /// A key (Input key name, "" = none) that puts the phone into the viewer and takes it out
    /// again: "cardboard" with VR on, or no device with VR off, switched as the game switches it
    /// (device now, flag one frame later). The window build's stand-in for the viewer.
    void setViewerToggleKey(std::string key) { viewerKey_ = std::move(key); }

    // ---- gaze --------------------------------------------------------------------------------
    /// Pins the object at the view centre (null = nothing) until releaseGaze().
    void setGazeTarget(core::Ref<core::SceneObject> target);
    /// What lies at the view centre: the pinned target, else what the last cast found.
    core::SceneObject* gazeTarget() const { return gazeTarget_.get(); }
    /// Pins the active object with this name or path (input scripts' `gaze "Start Button"`);
    /// "none" or "" pins nothing. False (with a warning, nothing pinned) when no such object.
    bool setGazeTargetByName(const std::string& nameOrPath);
    /// Ends a pin: the gaze pointer casts again.
    void releaseGaze() { pinned_ = false; }
    bool gazePinned() const { return pinned_; }
    /// Where the view ray met the gaze target, world space (the reticle's place); the point at
    /// the reticle's resting distance when it met nothing.
    const glm::vec3& gazePoint() const { return gazePoint_; }

    /// The active gaze pointer (the first activated of those active), or null.
    GazePointer* gazePointer() const;
    void addPointer(GazePointer& pointer);
    void removePointer(GazePointer& pointer);
    /// Active view anchors, placed every frame after the head has moved (ViewAnchor.hpp).
    void addAnchor(ViewAnchor& anchor);
    void removeAnchor(ViewAnchor& anchor);

    void beginFrame() override;
    void beforeUpdate(float dt) override;

private:
    void turnHeadFromMouse();
    void toggleViewerOnKey();
    void castGaze(GazePointer& pointer);

    core::World& world_;
    std::string requested_;
    std::string loaded_;
    bool enabled_ = false;
    glm::ivec2 eyeSize_{kCardboardEyeWidth, kCardboardEyeHeight};
    glm::vec3 headPose_{0.0f};
    bool mouseTurnsHead_ = false;
    float mouseDegreesPerUnit_ = 2.0f;
    std::string viewerKey_;
    int viewerFlagIn_ = 0; // frames until the toggled VR flag is set; 0 = none pending
    bool viewerFlag_ = false;
    core::Ref<core::SceneObject> gazeTarget_;
    bool pinned_ = false;
    glm::vec3 gazePoint_{0.0f};
    std::vector<core::Ref<GazePointer>> pointers_;
    std::vector<core::Ref<ViewAnchor>> anchors_;
};

} // namespace hm::xr
