#pragma once
// Canvases and rectangles: where UI elements are, enough for hit tests and for the renderer's
// overlay. A screen-space canvas covers the screen (pixels, origin bottom-left, y up); a
// world-space canvas is a rectangle in the XY plane of its own Transform, sized by its
// RectTransform in canvas units (one unit = one local Transform unit).

#include "engine/core/Behaviour.hpp"

#include <glm/glm.hpp>

namespace hm::ui {

/// An axis-aligned rectangle in canvas units.
struct Rect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    bool contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
};

enum class RenderMode : int { ScreenSpace = 0, WorldSpace = 1 };

struct CanvasSettings {
    /// 0 = screen space (overlay), 1 = world space.
    RenderMode renderMode = RenderMode::ScreenSpace;
    /// Screen-space canvases with a higher order are in front. Any int.
    int sortingOrder = 0;
    /// Screen pixels per canvas unit for screen-space canvases; above 0.
    float scaleFactor = 1.0f;
};

class Canvas : public core::Behaviour, public CanvasSettings {
    HM_COMPONENT(Canvas)
public:
    Canvas();

    /// This canvas's own rectangle in canvas units: the screen (divided by scaleFactor) for
    /// screen space, the RectTransform's rectangle for world space.
    Rect rootRect(glm::vec2 screenSize) const;
};

struct RectTransformSettings {
    /// Anchor corners as fractions of the parent rectangle, 0..1.
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    /// Offset of the pivot from the anchor point, canvas units.
    glm::vec2 anchoredPosition{0.0f};
    /// Size added to the anchors' span (the plain size when both anchors meet), canvas units.
    glm::vec2 sizeDelta{100.0f, 100.0f};
    /// Pivot as a fraction of the element's own rectangle, 0..1.
    glm::vec2 pivot{0.5f};
};

/// Layout of a UI element relative to its parent's rectangle (the canvas's for top elements).
class RectTransform : public core::Component, public RectTransformSettings {
    HM_COMPONENT(RectTransform)
public:
    /// The element's rectangle given its parent's. The Transform's local x/y scale shrinks or
    /// grows it about the pivot (a zero scale makes it empty).
    Rect rectIn(const Rect& parent) const;
    /// The rectangle in its canvas's units, walking up to the canvas (elements without a
    /// RectTransform in between take their parent's rectangle).
    Rect canvasRect(glm::vec2 screenSize) const;
};

/// The canvas an object draws on: the outermost Canvas among it and its ancestors.
Canvas* rootCanvasOf(const core::SceneObject& object);

/// Where an element is in the world: the middle of its rectangle on a world-space canvas; for
/// anything else (screen-space elements, world objects) its object's position.
glm::vec3 worldCenterOf(const core::SceneObject& object, glm::vec2 screenSize);

} // namespace hm::ui
