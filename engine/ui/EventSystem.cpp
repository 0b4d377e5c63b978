/*
 * Turns pointer, gaze and submit input into handler calls on scene objects. Each frame
 * beforeUpdate feeds the mouse to pointerMove, pointerDown or pointerUp; these cast a ray, update
 * the hover chain and then send their own events. A press stores its targets in pressed_,
 * clickTarget_ and dragTarget_, which later moves and the release read and the release clears.
 * Gaze runs the same enter and exit logic on separate state. Stored objects are held as Refs,
 * since a handler may destroy them between two steps.
 */
#include "engine/ui/EventSystem.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Selectable.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hm::ui {

// ---- PointerTarget, EventTrigger ------------------------------------------------------------

const reflect::TypeInfo& PointerTarget::staticType() {
    static const auto info = reflect::TypeBuilder<PointerTarget>("PointerTarget")
                                 .field("center", &PointerTarget::center)
                                 .field("size", &PointerTarget::size)
                                 .atLeast(0.0)
                                 .build();
    return info;
}

PointerTarget::PointerTarget() {
    setHooks(None);
}

// Implements the whole PointerHandler set, so findHandler stops here for down, up, click and
// submit even when the matching binding list is empty. Adding one to a child therefore takes those
// events away from handlers on its parents.
const reflect::TypeInfo& EventTrigger::staticType() {
    static const auto info = reflect::TypeBuilder<EventTrigger>("EventTrigger")
                                 .field("pointerEnter", &EventTrigger::pointerEnter)
                                 .field("pointerExit", &EventTrigger::pointerExit)
                                 .field("pointerDown", &EventTrigger::pointerDown)
                                 .field("pointerUp", &EventTrigger::pointerUp)
                                 .field("pointerClick", &EventTrigger::pointerClick)
                                 .field("submit", &EventTrigger::submit)
                                 .build();
    return info;
}

EventTrigger::EventTrigger() {
    setHooks(None);
}
// These methods need no enabled check of their own, because execute passes over disabled
// behaviours and inactive objects.
void EventTrigger::onPointerEnter(const PointerEvent&) {
    invokeBindings(world(), pointerEnter);
}
void EventTrigger::onPointerExit(const PointerEvent&) {
    invokeBindings(world(), pointerExit);
}
void EventTrigger::onPointerDown(const PointerEvent&) {
    invokeBindings(world(), pointerDown);
}
void EventTrigger::onPointerUp(const PointerEvent&) {
    invokeBindings(world(), pointerUp);
}
void EventTrigger::onPointerClick(const PointerEvent&) {
    invokeBindings(world(), pointerClick);
}
void EventTrigger::onSubmit() {
    invokeBindings(world(), submit);
}

// ---- EventSystem ------------------------------------------------------------------------------

EventSystem::EventSystem(core::World& world) : world_(world) {}

// Looked up on each call, so once the set camera is gone the tagged one takes over.
core::SceneObject* EventSystem::eventCamera() const {
    if (core::SceneObject* c = camera_.get()) return c;
    return world_.findWithTag("MainCamera");
}

// Builds a unit-length world ray, so ray parameters are world distances. On false the outputs are
// left untouched.
bool EventSystem::cameraRay(glm::vec2 p, glm::vec3& origin, glm::vec3& direction) const {
    core::SceneObject* cam = eventCamera();
    if (!cam || screenSize_.x <= 0.0f || screenSize_.y <= 0.0f) return false;
    // The clamp keeps the half angle below 90 degrees, where the tangent would blow up.
    const float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView_, 1.0f, 179.0f)) * 0.5f);
    const float aspect = screenSize_.x / screenSize_.y;
    // Maps pixels to -1..1. On a 1920 x 1080 screen, (960, 540) gives (0, 0), straight along the
    // camera's +z; at 60 degrees the right edge gives x = 0.577 * 1.778, about 1.03, for z = 1.
    const glm::vec2 ndc = p / screenSize_ * 2.0f - 1.0f;
    const glm::vec3 local = glm::normalize(glm::vec3(ndc.x * tanHalf * aspect, ndc.y * tanHalf, 1.0f));
    origin = cam->transform().position();
    // The head turns the ray within camera space first, then the camera's own rotation takes it to
    // the world.
    direction = glm::normalize(cam->transform().rotation() * head_ * local);
    return true;
}

namespace {

bool isTarget(const Graphic& g) {
    return g.raycastTarget && g.enabled();
}

// Ray parameter where the ray enters a local box, or a negative number when it misses.
float rayBox(const glm::vec3& o, const glm::vec3& d, const glm::vec3& lo, const glm::vec3& hi) {
    float tMin = 0.0f, tMax = std::numeric_limits<float>::max();
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces would divide by almost zero; it can only hit if it
        // already starts between them.
        if (std::abs(d[i]) < 1e-9f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return -1.0f;
            continue;
        }
        float t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
        // A negative direction meets the high face first.
        if (t1 > t2) std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return -1.0f;
    }
    return tMin;
}

// Pairs a hit with its place in the traversal, which is needed only for sorting and is dropped
// from the result.
struct Candidate {
    RaycastResult hit;
    long drawIndex;
};

} // namespace

std::vector<RaycastResult> EventSystem::raycastAll(glm::vec2 p) const {
    std::vector<Candidate> found;
    glm::vec3 rayO{0.0f}, rayD{0.0f, 0.0f, 1.0f};
    const bool haveRay = cameraRay(p, rayO, rayD);
    long draw = 0;

    world_.forEachActiveObject([&](core::SceneObject& o) {
        // Counts each visited object, hit or not, so a higher index means visited later.
        ++draw;
        if (auto* target = o.getComponent<PointerTarget>(); target && target->enabled() && haveRay) {
            const glm::mat4 toLocal = o.transform().worldToLocal();
            const glm::vec3 lo = glm::vec3(toLocal * glm::vec4(rayO, 1.0f));
            // The direction uses w = 0 so translation does not affect it, and it is not normalised
            // again. That keeps t equal to the world distance even when the object is scaled.
            const glm::vec3 ld = glm::vec3(toLocal * glm::vec4(rayD, 0.0f));
            // The absolute value keeps the low corner below the high one for a negative size, as
            // rayBox expects.
            const glm::vec3 half = glm::abs(target->size) * 0.5f;
            const float t = rayBox(lo, ld, target->center - half, target->center + half);
            if (t >= 0.0f) found.push_back({{&o, t, 0, false, rayO + rayD * t}, draw});
        }
        bool graphic = false;
        for (auto* g : o.getComponents<Graphic>())
            graphic = graphic || isTarget(*g);
        if (!graphic) return;
        Canvas* canvas = rootCanvasOf(o);
        // rootCanvasOf ignores the enabled flag, so it is tested here; a disabled outermost canvas
        // hides its elements from the pointer.
        if (!canvas || !canvas->enabled() || !o.getComponent<RectTransform>()) return;
        const Rect rect = o.getComponent<RectTransform>()->canvasRect(screenSize_);
        if (canvas->renderMode == RenderMode::ScreenSpace) {
            const float s = canvas->scaleFactor > 0.0f ? canvas->scaleFactor : 1.0f;
            // The rectangle is in canvas units, so the pixel position is divided by the scale: at
            // scale 2, pixel 400 tests as 200.
            if (rect.contains(p / s))
                found.push_back({{&o, 0.0f, canvas->sortingOrder, true, {p, 0.0f}}, draw});
            return;
        }
        if (!haveRay) return;
        // World space: the canvas is the XY plane of its Transform; canvas units are its local units.
        const core::Transform& ct = canvas->transform();
        const glm::mat4 toLocal = ct.worldToLocal();
        const glm::vec3 lo = glm::vec3(toLocal * glm::vec4(rayO, 1.0f));
        const glm::vec3 ld = glm::vec3(toLocal * glm::vec4(rayD, 0.0f));
        // A ray parallel to the canvas plane has no single crossing point.
        if (std::abs(ld.z) < 1e-9f) return;
        const float t = -lo.z / ld.z; // the same parameter along the world ray: the map is affine
        // The plane is behind the camera.
        if (t < 0.0f) return;
        const glm::vec3 at = lo + ld * t;
        if (rect.contains({at.x, at.y}))
            found.push_back({{&o, t, canvas->sortingOrder, false, rayO + rayD * t}, draw});
    });

    // Elements of one world-space canvas get the same t, since it depends only on the ray and the
    // canvas Transform. The distance test ties for them, and sorting order and then draw order
    // decide.
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        if (a.hit.screenSpace != b.hit.screenSpace) return a.hit.screenSpace;
        if (!a.hit.screenSpace && a.hit.distance != b.hit.distance) return a.hit.distance < b.hit.distance;
        if (a.hit.sortingOrder != b.hit.sortingOrder) return a.hit.sortingOrder > b.hit.sortingOrder;
        return a.drawIndex > b.drawIndex; // drawn later = on top
    });
    std::vector<RaycastResult> out;
    out.reserve(found.size());
    for (auto& c : found)
        out.push_back(c.hit);
    return out;
}

// Rescales by proportion: (500, 250) in a 1000 x 1000 image becomes (960, 270) on a 1920 x 1080
// screen.
std::vector<RaycastResult> EventSystem::raycastAll(glm::vec2 imagePosition, glm::vec2 imageSize) const {
    if (imageSize.x <= 0.0f || imageSize.y <= 0.0f) return {};
    return raycastAll(imagePosition / imageSize * screenSize_);
}

core::SceneObject* EventSystem::topHit(glm::vec2 p) const {
    auto hits = raycastAll(p);
    return hits.empty() ? nullptr : hits.front().object;
}

// Reads pressed_ at the time of the call, so callers must build the event after setting that field
// and before clearing it.
PointerEvent EventSystem::eventAt(glm::vec2 position, int button, core::SceneObject* hit) const {
    PointerEvent e;
    e.position = position;
    e.button = button;
    e.hit = hit;
    e.pressed = pressed_.get();
    return e;
}

// Multiplies by the scale to undo the division in rootRect and get back to pixels. An object
// without a RectTransform gives the centre of its canvas.
glm::vec2 EventSystem::screenPointOf(const core::SceneObject& object) const {
    Canvas* canvas = rootCanvasOf(object);
    if (canvas && canvas->renderMode == RenderMode::ScreenSpace) {
        const float s = canvas->scaleFactor > 0.0f ? canvas->scaleFactor : 1.0f;
        Rect r = canvas->rootRect(screenSize_);
        if (auto* rt = object.getComponent<RectTransform>()) r = rt->canvasRect(screenSize_);
        return r.center() * s;
    }
    return pointer_;
}

void EventSystem::setHovered(core::SceneObject* hit, const PointerEvent& e) {
    moveHover(hovered_, hoverChain_, hit, e);
}

void EventSystem::setGazeTarget(core::SceneObject* object) {
    // Null goes on to moveHover even when gazed_ already reads null: the gazed object may be gone
    // while its ancestors in gazeChain_ are still owed an exit.
    if (object == gazed_.get() && object) return;
    PointerEvent e;
    e.position = screenSize_ * 0.5f;
    e.hit = object;
    moveHover(gazed_, gazeChain_, object, e);
}

// Exits for what the hover left, then enters for what it reached, each deepest first.
void EventSystem::moveHover(core::Ref<core::SceneObject>& hovered,
                            std::vector<core::Ref<core::SceneObject>>& hoverChain, core::SceneObject* hit,
                            const PointerEvent& e) {
    // Both lists run from the deepest object up. Moving from one child of a panel to another sends
    // an exit to the first and an enter to the second, while the panel, found in both lists, gets
    // neither.
    std::vector<core::SceneObject*> chain;
    for (core::SceneObject* o = hit; o; o = o->parent())
        chain.push_back(o);
    std::vector<core::SceneObject*> old;
    for (auto& r : hoverChain)
        if (core::SceneObject* o = r.get()) old.push_back(o);
    auto in = [](const std::vector<core::SceneObject*>& v, core::SceneObject* o) {
        return std::find(v.begin(), v.end(), o) != v.end();
    };

    // The new state is stored before any handler runs, so a handler that asks for the hovered
    // object sees the new one.
    hovered.reset(hit);
    hoverChain.assign(chain.begin(), chain.end());
    // Handlers may destroy objects: hold Refs and skip the ones gone.
    std::vector<core::Ref<core::SceneObject>> exits, enters;
    for (core::SceneObject* o : old)
        if (!in(chain, o)) exits.emplace_back(o);
    for (core::SceneObject* o : chain)
        if (!in(old, o)) enters.emplace_back(o);
    for (auto& r : exits)
        if (core::SceneObject* o = r.get())
            execute<PointerExitHandler>(*o, [&](PointerExitHandler& h) { h.onPointerExit(e); });
    for (auto& r : enters)
        if (core::SceneObject* o = r.get())
            execute<PointerEnterHandler>(*o, [&](PointerEnterHandler& h) { h.onPointerEnter(e); });
}

void EventSystem::pointerMove(glm::vec2 p) {
    // Must be taken before pointer_ is overwritten; it keeps a still pointer from sending drags.
    const bool moved = p != pointer_;
    pointer_ = p;
    // Cast even when the pointer has not moved, because objects can move under it.
    core::SceneObject* hit = topHit(p);
    // Compare the whole chain: an object that left the hierarchy must still get its exit.
    bool same = hit == hovered_.get() &&
                hoverChain_.size() == static_cast<std::size_t>(std::count_if(
                                          hoverChain_.begin(), hoverChain_.end(),
                                          [](const core::Ref<core::SceneObject>& r) { return r.get(); }));
    if (!same) setHovered(hit, eventAt(p, 0, hit));
    // The drag goes to the object found at the press, even after the pointer has left it.
    if (pointerDown_ && moved)
        if (core::SceneObject* d = dragTarget_.get())
            execute<DragHandler>(*d, [&](DragHandler& h) { h.onDrag(eventAt(p, 0, hit)); });
}

void EventSystem::pointerDown(glm::vec2 p, int button) {
    // Refreshes hovered_, so enter events come before the down.
    pointerMove(p);
    core::SceneObject* hit = hovered_.get();
    pointerDown_ = true;
    // Clears what an earlier press left, so a press on empty space has no targets.
    pressed_.reset();
    clickTarget_.reset();
    dragTarget_.reset();
    if (!hit) {
        setSelected(nullptr);
        return;
    }
    clickTarget_.reset(findHandler<PointerClickHandler>(*hit));
    dragTarget_.reset(findHandler<DragHandler>(*hit));
    // Selection follows the press, as on a desktop: the nearest selectable, or nothing.
    core::SceneObject* selectable = nullptr;
    // A selectable that is not interactable is passed over, so an interactable ancestor can still
    // take the selection.
    for (core::SceneObject* o = hit; o && !selectable; o = o->parent())
        if (auto* sel = o->getComponent<Selectable>(); sel && sel->isInteractable()) selectable = o;
    setSelected(selectable);
    core::SceneObject* took = findHandler<PointerDownHandler>(*hit);
    // An object that handles clicks but not downs still counts as pressed, and so can receive the
    // up.
    pressed_.reset(took ? took : clickTarget_.get());
    PointerEvent e = eventAt(p, button, hit);
    if (took) execute<PointerDownHandler>(*took, [&](PointerDownHandler& h) { h.onPointerDown(e); });
}

void EventSystem::pointerUp(glm::vec2 p, int button) {
    // pointerDown_ is still set here, so a release at a new position sends a last drag before the
    // up.
    pointerMove(p);
    core::SceneObject* hit = hovered_.get();
    PointerEvent e = eventAt(p, button, hit);
    pointerDown_ = false;
    // The up goes to the pressed object wherever the pointer is now, and does not climb to its
    // parents.
    if (core::SceneObject* pressed = pressed_.get())
        execute<PointerUpHandler>(*pressed, [&](PointerUpHandler& h) { h.onPointerUp(e); });
    core::SceneObject* clickTarget = clickTarget_.get();
    // Compares click handlers, not the hit objects: pressing a button's label and releasing on its
    // icon still clicks, as both lead up to the button.
    if (clickTarget && hit && findHandler<PointerClickHandler>(*hit) == clickTarget)
        execute<PointerClickHandler>(*clickTarget, [&](PointerClickHandler& h) { h.onPointerClick(e); });
    pressed_.reset();
    clickTarget_.reset();
    dragTarget_.reset();
}

// Sends the events without a ray cast, so it reaches an object that is covered or off screen.
// Selection and drag state are left alone.
void EventSystem::click(core::SceneObject& object) {
    core::Ref<core::SceneObject> target(&object);
    const glm::vec2 p = screenPointOf(object);
    const glm::vec2 keep = pointer_;
    pointer_ = p;
    setHovered(&object, eventAt(p, 0, &object));
    // An enter handler may have destroyed the object, and the lookups below need it alive.
    if (!target) return;
    // Both receivers are chosen before the down is sent, and each is read again through its Ref
    // before every event, so one destroyed midway is skipped.
    core::Ref<core::SceneObject> took(findHandler<PointerDownHandler>(object));
    core::Ref<core::SceneObject> clicked(findHandler<PointerClickHandler>(object));
    pressed_ = took ? took : clicked;
    PointerEvent e = eventAt(p, 0, &object);
    if (core::SceneObject* o = took.get())
        execute<PointerDownHandler>(*o, [&](PointerDownHandler& h) { h.onPointerDown(e); });
    if (core::SceneObject* o = took.get())
        execute<PointerUpHandler>(*o, [&](PointerUpHandler& h) { h.onPointerUp(e); });
    if (core::SceneObject* o = clicked.get())
        execute<PointerClickHandler>(*o, [&](PointerClickHandler& h) { h.onPointerClick(e); });
    pressed_.reset();
    // Leaves nothing hovered; the next pointerMove sends enter again to whatever is under the
    // pointer.
    setHovered(nullptr, eventAt(p, 0, nullptr));
    pointer_ = keep;
}

bool EventSystem::submit(core::SceneObject& object) {
    // The returned object is only compared with null, so it does not matter if the handler
    // destroyed it.
    return executeHierarchy<SubmitHandler>(object, [](SubmitHandler& h) { h.onSubmit(); }) != nullptr;
}

// selected_ changes before the notifications, and the old object is told before the new one.
// Selecting the current object again does nothing.
void EventSystem::setSelected(core::SceneObject* object) {
    core::SceneObject* old = selected_.get();
    if (old == object) return;
    selected_.reset(object);
    if (old)
        for (auto* s : old->getComponents<Selectable>())
            s->setSelectedState(false);
    if (object)
        for (auto* s : object->getComponents<Selectable>())
            s->setSelectedState(true);
}

void EventSystem::beforeUpdate(float) {
    if (!driveFromInput_) return;
    auto* input = world_.findService<input::Input>();
    if (!input) return;
    // Until a position is known the pointer stays idle. Submit below is outside this test, so it
    // works without a mouse.
    if (input->pointerKnown()) {
        const glm::vec2 p = input->mousePosition();
        // Press and release move the pointer themselves, so one call per frame is enough.
        if (input->getMouseButtonDown(0))
            pointerDown(p, 0);
        else if (input->getMouseButtonUp(0))
            pointerUp(p, 0);
        else
            pointerMove(p);
    }
    if (input->getButtonDown("Submit"))
        if (core::SceneObject* s = selected_.get()) submit(*s);
}

} // namespace hm::ui
