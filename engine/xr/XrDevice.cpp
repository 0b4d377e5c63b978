/*
 * Holds the device, head and gaze state and advances it once a frame. beginFrame() makes the
 * requested device the loaded one; beforeUpdate() then settles the viewer flag and head pose,
 * places the anchors, and passes the head rotation and gaze target to the UI event system. The
 * order matters, because each step reads what the earlier ones set. Pointers and anchors are held
 * as references that may go empty, so lookups skip the empty ones and each add or remove clears
 * them out.
 */
#include "engine/xr/XrDevice.hpp"

#include "engine/core/SceneObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/xr/GazePointer.hpp"
#include "engine/xr/ViewAnchor.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hm::xr {

XrDevice::XrDevice(core::World& world) : world_(world) {}

void XrDevice::loadDevice(const std::string& name) {
    if (!name.empty() && name != kCardboard) {
        world_.log().warning("XR: unknown device \"" + name + "\"; no device will be loaded");
        // Dropping the request also unloads a device that is loaded now, at the next beginFrame().
        requested_.clear();
        return;
    }
    requested_ = name;
}

void XrDevice::setGazeTarget(core::Ref<core::SceneObject> target) {
    gazeTarget_ = target;
    pinned_ = true;
}

bool XrDevice::setGazeTargetByName(const std::string& nameOrPath) {
    // Pinning nothing first means a failed lookup doesn't leave the previous target pinned.
    setGazeTarget(nullptr);
    if (nameOrPath.empty() || nameOrPath == "none") return true;
    core::SceneObject* target = world_.find(nameOrPath);
    if (!target) {
        world_.log().warning("XR: nothing named \"" + nameOrPath + "\" to gaze at");
        return false;
    }
    setGazeTarget(target);
    return true;
}

void XrDevice::beginFrame() {
    // Until this copy runs, stereoActive() and the eye sizes still answer for the old device.
    loaded_ = requested_;
}

int XrDevice::eyeTextureWidth() const {
    return loaded_ == kCardboard ? eyeSize_.x : 0;
}

int XrDevice::eyeTextureHeight() const {
    return loaded_ == kCardboard ? eyeSize_.y : 0;
}

void XrDevice::setEyeTextureSize(glm::ivec2 pixels) {
    // The pair is taken or refused whole: (1280, 0) changes neither side.
    if (pixels.x >= 1 && pixels.y >= 1) eyeSize_ = pixels;
}

// ---- head ----------------------------------------------------------------------------------

bool XrDevice::viewFollowsHead() const {
    if (stereoActive()) return true;
    const GazePointer* p = gazePointer();
    return p && p->followHeadWithVrOff();
}

glm::quat XrDevice::viewHeadRotation() const {
    // The pose is kept while the view ignores it, so the view takes it up again when following
    // resumes.
    return viewFollowsHead() ? core::Transform::fromEuler(headPose_) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

bool XrDevice::lookAt(const glm::vec3& worldPoint) {
    const GazePointer* pointer = gazePointer();
    core::SceneObject* eye = pointer ? &pointer->object() : world_.findWithTag("MainCamera");
    if (!eye) return false;
    // In the eye's own frame: yaw right, then pitch down (positive), as fromEuler applies them.
    const glm::vec3 d =
        glm::inverse(eye->transform().rotation()) * (worldPoint - eye->transform().position());
    const float length = glm::length(d);
    // A point exactly at the eye gives no direction, so the pose stays as it was and the call
    // still succeeds.
    if (length <= 0.0f) return true;
    // For d = (0, 1, 1) the ratio is about 0.707, giving pitch -45 (up) and yaw 0; d = (1, 0, 1)
    // gives pitch 0 and yaw 45. The clamp keeps rounding just past 1 from making asin return NaN.
    // Roll is reset.
    headPose_ = {-glm::degrees(std::asin(std::clamp(d.y / length, -1.0f, 1.0f))),
                 glm::degrees(std::atan2(d.x, d.z)), 0.0f};
    return true;
}

void XrDevice::setMouseTurnsHead(bool on, float degreesPerUnit) {
    mouseTurnsHead_ = on;
    // A negative rate leaves the previous one in force, while the on/off choice still applies.
    if (degreesPerUnit >= 0.0f) mouseDegreesPerUnit_ = degreesPerUnit;
}

void XrDevice::turnHeadFromMouse() {
    if (!mouseTurnsHead_ || !viewFollowsHead()) return;
    // A gaze pointer can veto mouse turning; with no pointer, the device's own setting decides.
    if (const GazePointer* p = gazePointer(); p && !p->mouseTurnsHead()) return;
    const auto* input = world_.findService<input::Input>();
    if (!input) return;
    const float dx = input->getAxis("Mouse X"), dy = input->getAxis("Mouse Y");
    if (dx == 0.0f && dy == 0.0f) return;
    // Yaw is left unbounded. At 2 degrees per unit, an axis value of 3 turns the head 6 degrees.
    headPose_.y += dx * mouseDegreesPerUnit_;
    // Pitch is positive looking down: moving the mouse up looks up.
    headPose_.x = std::clamp(headPose_.x - dy * mouseDegreesPerUnit_, -89.0f, 89.0f);
}

void XrDevice::toggleViewerOnKey() {
    // Runs before the key is read, so a flag set by a press waits for the next frame. A press in
    // frame N stores the request and a count of 1; frame N+1 first loads the device in
    // beginFrame(), then counts down to 0 here and sets enabled_. Standing above the empty-key
    // return, it also finishes a pending switch after the key is cleared.
    if (viewerFlagIn_ > 0 && --viewerFlagIn_ == 0) enabled_ = viewerFlag_;
    if (viewerKey_.empty()) return;
    const auto* input = world_.findService<input::Input>();
    if (!input || !input->getKeyDown(viewerKey_)) return;
    const bool on = !stereoActive();
    loadDevice(on ? kCardboard : "");
    viewerFlag_ = on;
    viewerFlagIn_ = 1; // the device loads at the next frame begin; the flag follows it
}

// ---- gaze ----------------------------------------------------------------------------------

GazePointer* XrDevice::gazePointer() const {
    // List order is activation order, so the earliest pointer still alive wins.
    for (const auto& p : pointers_)
        if (GazePointer* g = p.get()) return g;
    return nullptr;
}

void XrDevice::addPointer(GazePointer& pointer) {
    // Erasing first keeps a pointer from being listed twice; adding A again to [A, B] gives [B,
    // A], so A loses its precedence.
    std::erase_if(pointers_, [&](const core::Ref<GazePointer>& p) { return !p || p.get() == &pointer; });
    pointers_.emplace_back(&pointer);
}

void XrDevice::removePointer(GazePointer& pointer) {
    std::erase_if(pointers_, [&](const core::Ref<GazePointer>& p) { return !p || p.get() == &pointer; });
}

void XrDevice::addAnchor(ViewAnchor& anchor) {
    std::erase_if(anchors_, [&](const core::Ref<ViewAnchor>& a) { return !a || a.get() == &anchor; });
    anchors_.emplace_back(&anchor);
}

void XrDevice::removeAnchor(ViewAnchor& anchor) {
    std::erase_if(anchors_, [&](const core::Ref<ViewAnchor>& a) { return !a || a.get() == &anchor; });
}

namespace {

// True when something on the object's chain reacts to the pointer (the reticle shows it).
bool takesPointerEvents(core::SceneObject& o) {
    // The object's own handlers are tried first, then each parent in turn; a root without handlers
    // ends the climb with false.
    return ui::EventSystem::handlersOn<ui::PointerEnterHandler>(o).size() > 0 ||
           ui::EventSystem::handlersOn<ui::SubmitHandler>(o).size() > 0 ||
           (o.parent() && takesPointerEvents(*o.parent()));
}

} // namespace

void XrDevice::castGaze(GazePointer& pointer) {
    const core::Transform& eye = pointer.transform();
    const glm::quat view = eye.rotation() * viewHeadRotation();
    const glm::vec3 origin = eye.position(), direction = view * glm::vec3(0.0f, 0.0f, 1.0f);
    const float reach = pointer.maxDistance();

    core::SceneObject* hit = nullptr;
    // Infinity stands for no physics hit, so a UI hit within reach then beats it.
    float distance = std::numeric_limits<float>::infinity();
    if (auto* physics = world_.findService<physics::PhysicsWorld>()) {
        const auto mask = static_cast<physics::LayerMask>(pointer.layerMask());
        if (auto h = physics->raycast(origin, direction, reach, mask, physics::QueryTriggers::Ignore)) {
            hit = h->object;
            distance = h->distance;
        }
    }
    auto& events = world_.service<ui::EventSystem>();
    // UI is probed at the screen centre, where the view ray passes. Only the front result is
    // considered, so the choice relies on the order raycastAll() returns.
    if (auto hits = events.raycastAll(events.screenSize() * 0.5f); !hits.empty()) {
        const ui::RaycastResult& r = hits.front();
        // With a wall at 3 m, a panel at 2 m wins; at exactly 3 m the wall stays, as the test is
        // strict. A screen-space hit wins over world objects whatever the reach, and its distance
        // of 0 marks that there is no world point to rest on.
        if (r.screenSpace || (r.distance <= reach && r.distance < distance)) {
            hit = r.object;
            distance = r.screenSpace ? 0.0f : r.distance;
        }
    }
    gazeTarget_ = hit;
    // A screen-space target is still gazed at, but the gaze point and reticle fall back to the
    // resting distance.
    const bool met = hit && distance > 0.0f;
    const float at = met ? distance : pointer.reticleDistance();
    gazePoint_ = origin + direction * at;

    if (core::SceneObject* reticle = pointer.reticle()) {
        // Just short of the surface, so it is drawn over what it rests on.
        const float shown = met ? at * 0.98f : at;
        reticle->transform().setPosition(origin + direction * shown);
        reticle->transform().setRotation(view);
        const float grow = hit && takesPointerEvents(*hit) ? pointer.hoverScale() : 1.0f;
        // Scaling with distance keeps the reticle's apparent size constant. With a resting
        // distance of 2 m and a hit at 4 m, it is shown at 3.92 m and scaled by 1.96, then
        // enlarged further if the target reacts to the pointer.
        reticle->transform().localScale =
            pointer.reticleRestScale() * (shown / pointer.reticleDistance()) * grow;
    }
}

void XrDevice::beforeUpdate(float) {
    // The viewer flag goes first because it decides whether the view follows the head, and so
    // whether the mouse may turn it.
    toggleViewerOnKey();
    turnHeadFromMouse();
    // Walks a copy, so a change to anchors_ during placing can't invalidate the loop.
    for (const auto& a : std::vector<core::Ref<ViewAnchor>>(anchors_))
        if (ViewAnchor* anchor = a.get()) anchor->place();
    GazePointer* pointer = gazePointer();
    const bool casting = !pinned_ && pointer && pointer->isActiveAndEnabled();
    // A gaze pointer needs the event system; without one it is made only when something uses it.
    auto* events = casting ? &world_.service<ui::EventSystem>() : world_.findService<ui::EventSystem>();
    // Must precede castGaze(), whose UI ray cast goes through the event system and would otherwise
    // use the previous frame's head rotation.
    if (events) events->setHeadRotation(viewHeadRotation());
    if (casting)
        castGaze(*pointer);
    else if (!pinned_)
        gazeTarget_ = nullptr; // no pointer, nothing pinned: nothing is looked at
    // Passed on in each case, pinned, cast or null, so the event system also learns that a target
    // has gone.
    if (events) events->setGazeTarget(gazeTarget_.get());
}

} // namespace hm::xr
