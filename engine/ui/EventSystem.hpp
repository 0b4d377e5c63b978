#pragma once
// The UI event system: which element is under a screen position (front-most first) and the
// pointer events sent to it. Screen-space canvases are in front of everything (higher sorting
// order first, later siblings drawn over earlier ones); world-space canvases and 3D objects
// with a PointerTarget follow, nearest first, hit by a ray from the event camera.
//
// Events and who gets them:
//   enter / exit  every object on the hovered chain (the hit and its ancestors) that the
//                 pointer entered or left, deepest first; each object's own handlers.
//   down          the nearest object up the parents with a PointerDownHandler.
//   up            the object that took the down.
//   click         the nearest PointerClickHandler up the parents, when the pointer goes up on
//                 the same object that the down reached.
//   submit        the nearest SubmitHandler up the parents.
// Handlers are behaviours that implement the interfaces below; disabled or inactive ones are
// skipped.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Service.hpp"
#include "engine/ui/UiBinding.hpp"

#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace hm::core {
class World;
class SceneObject;
} // namespace hm::core

namespace hm::ui {

/// What a handler is told about the pointer.
struct PointerEvent {
    /// Screen pixels, origin bottom-left, y up.
    glm::vec2 position{0.0f};
    /// 0 left / touch, 1 right, 2 middle.
    int button = 0;
    /// The object the ray hit (the deepest element), if any.
    core::SceneObject* hit = nullptr;
    /// The object that took the pointer-down, if any.
    core::SceneObject* pressed = nullptr;
};

class PointerEnterHandler {
public:
    virtual ~PointerEnterHandler() = default;
    virtual void onPointerEnter(const PointerEvent& e) = 0;
};
class PointerExitHandler {
public:
    virtual ~PointerExitHandler() = default;
    virtual void onPointerExit(const PointerEvent& e) = 0;
};
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(const PointerEvent& e) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(const PointerEvent& e) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(const PointerEvent& e) = 0;
};
class DragHandler {
public:
    virtual ~DragHandler() = default;
    /// The pointer moved while pressed on this object.
    virtual void onDrag(const PointerEvent& e) = 0;
};
class SubmitHandler {
public:
    virtual ~SubmitHandler() = default;
    virtual void onSubmit() = 0;
};

/// All pointer events with empty defaults, for behaviours that want most of them.
class PointerHandler : public PointerEnterHandler,
                       public PointerExitHandler,
                       public PointerDownHandler,
                       public PointerUpHandler,
                       public PointerClickHandler,
                       public SubmitHandler {
public:
    void onPointerEnter(const PointerEvent&) override {}
    void onPointerExit(const PointerEvent&) override {}
    void onPointerDown(const PointerEvent&) override {}
    void onPointerUp(const PointerEvent&) override {}
    void onPointerClick(const PointerEvent&) override {}
    void onSubmit() override {}
};

struct PointerTargetSettings {
    /// Box centre, local units.
    glm::vec3 center{0.0f};
    /// Box size, local units, 0 and up.
    glm::vec3 size{1.0f};
};

/// Makes a 3D object hittable by pointer rays: a box in the object's local space.
class PointerTarget : public core::Behaviour, public PointerTargetSettings {
    HM_COMPONENT(PointerTarget)
public:
    PointerTarget();
};

struct EventTriggerSettings {
    std::vector<UiBinding> pointerEnter;
    std::vector<UiBinding> pointerExit;
    std::vector<UiBinding> pointerDown;
    std::vector<UiBinding> pointerUp;
    std::vector<UiBinding> pointerClick;
    std::vector<UiBinding> submit;
};

/// Scene-set reactions to pointer events on its own object (gaze enter/exit on 3D buttons).
class EventTrigger : public core::Behaviour, public PointerHandler, public EventTriggerSettings {
    HM_COMPONENT(EventTrigger)
public:
    EventTrigger();

    void onPointerEnter(const PointerEvent&) override;
    void onPointerExit(const PointerEvent&) override;
    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    void onPointerClick(const PointerEvent&) override;
    void onSubmit() override;
};

/// One hit of a pointer ray cast.
struct RaycastResult {
    core::SceneObject* object = nullptr;
    /// Distance from the camera along the ray (0 for screen-space canvases), world units.
    float distance = 0.0f;
    /// Sorting order of the canvas hit (0 for 3D objects).
    int sortingOrder = 0;
    bool screenSpace = false;
    /// Where the ray hit, in world space (screen-space hits: the screen point, z = 0).
    glm::vec3 worldPosition{0.0f};
};

class EventSystem : public core::Service {
public:
    static constexpr int kPhaseOrder = core::service_order::kEventSystem;
    explicit EventSystem(core::World& world);

    // ---- screen and camera ---------------------------------------------------------------
    /// Screen size in pixels (the headless default is 1920 x 1080). [Limit: > 0]
    void setScreenSize(glm::vec2 pixels) { screenSize_ = pixels; }
    glm::vec2 screenSize() const { return screenSize_; }
    /// The camera that casts rays into the world; unset = the active object tagged "MainCamera".
    void setEventCamera(core::SceneObject* camera) { camera_.reset(camera); }
    core::SceneObject* eventCamera() const;
    /// Vertical field of view of the event camera, degrees. [Range: 1..179]
    void setFieldOfView(float degrees) { fieldOfView_ = degrees; }
    float fieldOfView() const { return fieldOfView_; }
    /// The viewer's head relative to the event camera (identity while the view follows no head).
    void setHeadRotation(const glm::quat& head) { head_ = head; }
    const glm::quat& headRotation() const { return head_; }

    // ---- ray casts ------------------------------------------------------------------------
    /// Everything under a screen point, front-most first.
    std::vector<RaycastResult> raycastAll(glm::vec2 screenPosition) const;
    /// Everything under a point of an image of `imageSize` pixels that shows the camera's view
    /// (one eye's texture in VR): the point at the same place on the screen. [Limit: size > 0]
    std::vector<RaycastResult> raycastAll(glm::vec2 imagePosition, glm::vec2 imageSize) const;

    // ---- pointer --------------------------------------------------------------------------
    /// Moves the pointer: enter/exit as the hovered object changes; drag while pressed.
    void pointerMove(glm::vec2 screenPosition);
    /// Presses at a position (moves there first).
    void pointerDown(glm::vec2 screenPosition, int button = 0);
    /// Releases at a position (moves there first): up, then click when still on the same object.
    void pointerUp(glm::vec2 screenPosition, int button = 0);
    /// A tap on `object` itself, as a finger would give: enter, down, up, click, exit.
    void click(core::SceneObject& object);
    /// Submit to the nearest SubmitHandler at or above `object`. False when none took it.
    bool submit(core::SceneObject& object);
    /// The screen point at the centre of a screen-space element (else the pointer position).
    glm::vec2 screenPointOf(const core::SceneObject& object) const;
    /// The object under the pointer (the deepest hit), or null.
    core::SceneObject* hovered() const { return hovered_.get(); }

    // ---- gaze ------------------------------------------------------------------------------
    /// A second pointer with its own hover: the XR gaze reticle (or the script's "gaze NAME").
    /// Moving it sends exit/enter along the chains as the pointer does; null looks at nothing.
    void setGazeTarget(core::SceneObject* object);
    core::SceneObject* gazeTarget() const { return gazed_.get(); }

    // ---- selection -------------------------------------------------------------------------
    core::SceneObject* currentSelected() const { return selected_.get(); }
    /// Selects an object (keyboard/gamepad focus); null clears.
    void setSelected(core::SceneObject* object);

    /// Whether the mouse/touch of the Input service drives the pointer each frame (default on;
    /// only once Input has a pointer position).
    void setDriveFromInput(bool on) { driveFromInput_ = on; }

    // ---- sending events --------------------------------------------------------------------
    /// Calls `f` on every active, enabled handler H on `object` itself. True when any ran.
    template <class H> bool execute(core::SceneObject& object, const std::function<void(H&)>& f) {
        bool any = false;
        for (H* h : handlersOn<H>(object)) {
            f(*h);
            any = true;
        }
        return any;
    }
    /// The nearest object at or above `object` with an active, enabled handler H.
    template <class H> core::SceneObject* findHandler(core::SceneObject& object) const {
        for (core::SceneObject* o = &object; o; o = o->parent())
            if (!handlersOn<H>(*o).empty()) return o;
        return nullptr;
    }
    /// Sends to the nearest handler up the parents; returns the object that took it.
    template <class H>
    core::SceneObject* executeHierarchy(core::SceneObject& object, const std::function<void(H&)>& f) {
        core::SceneObject* target = findHandler<H>(object);
        if (target) execute<H>(*target, f);
        return target;
    }
    template <class H> static std::vector<H*> handlersOn(const core::SceneObject& object) {
        std::vector<H*> out;
        if (!object.activeInHierarchy()) return out;
        for (const auto& c : object.components()) {
            auto* b = dynamic_cast<core::Behaviour*>(c.get());
            if (!b || !b->enabled()) continue;
            if (auto* h = dynamic_cast<H*>(c.get())) out.push_back(h);
        }
        return out;
    }

    // ---- Service ---------------------------------------------------------------------------
    void beforeUpdate(float dt) override;

private:
    void setHovered(core::SceneObject* hit, const PointerEvent& e);
    void moveHover(core::Ref<core::SceneObject>& hovered, std::vector<core::Ref<core::SceneObject>>& chain,
                   core::SceneObject* hit, const PointerEvent& e);
    core::SceneObject* topHit(glm::vec2 screenPosition) const;
    PointerEvent eventAt(glm::vec2 position, int button, core::SceneObject* hit) const;
    bool cameraRay(glm::vec2 screenPosition, glm::vec3& origin, glm::vec3& direction) const;

    core::World& world_;
    glm::vec2 screenSize_{1920.0f, 1080.0f};
    core::Ref<core::SceneObject> camera_;
    float fieldOfView_ = 60.0f;
    glm::quat head_{1.0f, 0.0f, 0.0f, 0.0f};
    core::Ref<core::SceneObject> hovered_;
    std::vector<core::Ref<core::SceneObject>> hoverChain_;
    core::Ref<core::SceneObject> gazed_;
    std::vector<core::Ref<core::SceneObject>> gazeChain_;
    core::Ref<core::SceneObject> pressed_; // the object that took the down
    core::Ref<core::SceneObject>
        clickTarget_; // the click handler at the down; clicked when the up lands on it too
    core::Ref<core::SceneObject> dragTarget_;
    core::Ref<core::SceneObject> selected_;
    glm::vec2 pointer_{0.0f};
    bool pointerDown_ = false;
    bool driveFromInput_ = true;
};

} // namespace hm::ui
