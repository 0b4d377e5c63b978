/*
 * Works out UI rectangles by climbing from an element to its outermost canvas, then laying out
 * each RectTransform inside its parent's rectangle on the way back down. canvasRect starts the
 * climb, rootRect supplies the rectangle at the top, and rectIn and layout place the levels below.
 * No rectangle is cached, so results follow the current hierarchy and settings.
 */
#include "engine/ui/Canvas.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"

namespace hm::ui {

const reflect::TypeInfo& Canvas::staticType() {
    static const auto info = reflect::TypeBuilder<Canvas>("Canvas")
                                 .field("renderMode", &Canvas::renderMode)
                                 .range(0, 1)
                                 .field("sortingOrder", &Canvas::sortingOrder)
                                 .field("scaleFactor", &Canvas::scaleFactor)
                                 .above(0.0)
                                 .build();
    return info;
}

const reflect::TypeInfo& RectTransform::staticType() {
    static const auto info = reflect::TypeBuilder<RectTransform>("RectTransform")
                                 .field("anchorMin", &RectTransform::anchorMin)
                                 .range(0.0, 1.0)
                                 .field("anchorMax", &RectTransform::anchorMax)
                                 .range(0.0, 1.0)
                                 .field("anchoredPosition", &RectTransform::anchoredPosition)
                                 .field("sizeDelta", &RectTransform::sizeDelta)
                                 .field("pivot", &RectTransform::pivot)
                                 .range(0.0, 1.0)
                                 .build();
    return info;
}

Canvas::Canvas() {
    setHooks(None);
}

namespace {

// On one axis, a parent from 0 to 800 with both anchors at 0.5, an anchoredPosition of 10, a
// sizeDelta of 100 and a pivot of 0.5 puts the pivot at 410 and the element at 360 to 460. A scale
// of 2 keeps the pivot and gives 310 to 510.
Rect layout(const RectTransform& rt, const Rect& parent, glm::vec2 scale) {
    const glm::vec2 span = parent.size();
    const glm::vec2 aMin = parent.min + rt.anchorMin * span;
    const glm::vec2 aMax = parent.min + rt.anchorMax * span;
    const glm::vec2 size = (aMax - aMin + rt.sizeDelta) * scale;
    const glm::vec2 pivotAt = aMin + (aMax - aMin) * rt.pivot + rt.anchoredPosition;
    Rect r;
    r.min = pivotAt - size * rt.pivot;
    r.max = r.min + size;
    // A negative size (scale or sizeDelta) still gives a well-formed rectangle.
    const glm::vec2 lo = glm::min(r.min, r.max), hi = glm::max(r.min, r.max);
    return {lo, hi};
}

Rect elementRect(const core::SceneObject& o, glm::vec2 screenSize) {
    Canvas* root = rootCanvasOf(o);
    // Ends the recursion at the outermost canvas. A nested canvas is laid out by its RectTransform
    // like other elements.
    if (root && &root->object() == &o) return root->rootRect(screenSize);
    // With no canvas above, the topmost object gets the whole screen in pixels as its parent
    // rectangle.
    const Rect parent = o.parent() ? elementRect(*o.parent(), screenSize) : Rect{{0, 0}, screenSize};
    if (auto* rt = o.getComponent<RectTransform>()) return rt->rectIn(parent);
    return parent;
}

} // namespace

Rect Canvas::rootRect(glm::vec2 screenSize) const {
    if (renderMode == RenderMode::ScreenSpace) {
        const float s = scaleFactor > 0.0f ? scaleFactor : 1.0f;
        return {{0.0f, 0.0f}, screenSize / s};
    }
    // The empty parent makes the anchors add nothing. Scale stays at 1 because the canvas
    // Transform applies its own scale when points go to world space.
    if (auto* rt = object().getComponent<RectTransform>()) return layout(*rt, Rect{}, glm::vec2(1.0f));
    return {{-50.0f, -50.0f}, {50.0f, 50.0f}};
}

Rect RectTransform::rectIn(const Rect& parent) const {
    const glm::vec3 s = object().transform().localScale;
    return layout(*this, parent, {s.x, s.y});
}

Rect RectTransform::canvasRect(glm::vec2 screenSize) const {
    return elementRect(object(), screenSize);
}

Canvas* rootCanvasOf(const core::SceneObject& object) {
    Canvas* found = nullptr;
    // Does not stop at the first match, so the last one found, the outermost, wins.
    for (const core::SceneObject* o = &object; o; o = o->parent())
        if (auto* c = o->getComponent<Canvas>()) found = c;
    return found;
}

glm::vec3 worldCenterOf(const core::SceneObject& object, glm::vec2 screenSize) {
    const auto* rt = object.getComponent<RectTransform>();
    const Canvas* canvas = rootCanvasOf(object);
    if (!rt || !canvas || canvas->renderMode != RenderMode::WorldSpace) return object.transform().position();
    const glm::vec2 c = rt->canvasRect(screenSize).center();
    // Canvas units are the canvas's local units, so the centre at z = 0 maps straight through its
    // Transform.
    return canvas->transform().transformPoint({c.x, c.y, 0.0f});
}

} // namespace hm::ui
