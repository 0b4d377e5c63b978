#pragma once
// What a screen-space UI puts where, measured as the window renderer draws it: every visible
// text's glyphs (laid out with the renderer's font, at its pixel size, wrapped in its rectangle)
// and every visible image's rectangle, at a given screen size. layoutProblems() lists, in words,
// every text that leaves the screen, touches another text, or lies across an image it is not a
// label on. A canvas with a full-screen opaque background hides the canvases below it.

#include "engine/core/World.hpp"
#include "engine/render/window/Font.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace hm::test {

struct DrawnElement {
    std::string path; // "StartCanvas/RowLoader/Info2"
    std::string text; // empty for images
    ui::Rect box;     // screen pixels, origin bottom-left
    int order = 0;    // the canvas's sortingOrder
    bool background = false;
};

inline std::string objectPath(const core::SceneObject& o) {
    return o.parent() ? objectPath(*o.parent()) + "/" + o.name() : o.name();
}

inline bool covers(const ui::Rect& r, glm::vec2 screen) {
    return r.min.x <= 0.5f && r.min.y <= 0.5f && r.max.x >= screen.x - 0.5f && r.max.y >= screen.y - 0.5f;
}

/// The visible texts and images of the open scenes' screen-space canvases, as drawn on a
/// screen of `screen` pixels.
inline std::vector<DrawnElement> drawnElements(core::World& world, glm::vec2 screen, render::Font& font) {
    std::vector<DrawnElement> out;
    world.forEachActiveObject([&](core::SceneObject& o) {
        ui::Canvas* canvas = ui::rootCanvasOf(o);
        if (!canvas || !canvas->isActiveAndEnabled() || canvas->renderMode != ui::RenderMode::ScreenSpace)
            return;
        const float scale = std::max(canvas->scaleFactor, 1e-3f);
        // An element without a RectTransform of its own takes the nearest ancestor's.
        ui::Rect r = canvas->rootRect(screen);
        for (const core::SceneObject* p = &o; p && p != &canvas->object(); p = p->parent())
            if (auto* rt = p->getComponent<ui::RectTransform>()) {
                r = rt->canvasRect(screen);
                break;
            }
        auto toScreen = [&](ui::Rect c) { return ui::Rect{c.min * scale, c.max * scale}; };
        if (auto* img = o.getComponent<ui::Image>();
            img && img->isActiveAndEnabled() && img->color.a > 0.0f && img->fillAmount() > 0.0f) {
            DrawnElement e{objectPath(o), "", toScreen(r), canvas->sortingOrder, false};
            e.background = covers(e.box, screen);
            // Only an opaque backdrop hides what is below it.
            if (e.background && img->color.a < 1.0f) e.background = false;
            out.push_back(e);
        }
        if (auto* t = o.getComponent<ui::Text>(); t && t->isActiveAndEnabled() && !t->text.empty()) {
            const int px =
                std::clamp(static_cast<int>(std::lround(static_cast<float>(t->fontSize) * scale)), 1, 256);
            float height = 0.0f;
            const auto glyphs = font.layout(t->text, px, r.size().x * scale, &height);
            const float top = r.center().y + height / scale * 0.5f;
            ui::Rect box{glm::vec2(1e9f), glm::vec2(-1e9f)};
            for (const auto& g : glyphs) {
                if (g.glyph->size.x == 0 || g.glyph->size.y == 0) continue;
                const glm::vec2 a(r.min.x + g.topLeft.x / scale,
                                  top - (g.topLeft.y + static_cast<float>(g.glyph->size.y)) / scale);
                const glm::vec2 b = a + glm::vec2(g.glyph->size) / scale;
                box.min = glm::min(box.min, a);
                box.max = glm::max(box.max, b);
            }
            if (box.min.x <= box.max.x)
                out.push_back({objectPath(o), t->text, toScreen(box), canvas->sortingOrder});
        }
    });
    // What lies under a higher canvas's full-screen backdrop is not seen.
    int hiddenBelow = std::numeric_limits<int>::min();
    for (const auto& e : out)
        if (e.background) hiddenBelow = std::max(hiddenBelow, e.order);
    std::erase_if(out, [&](const DrawnElement& e) { return e.order < hiddenBelow; });
    return out;
}

inline bool overlap(const ui::Rect& a, const ui::Rect& b) {
    constexpr float kSlack = 0.5f; // pixels: glyph boxes that merely touch do not overlap
    return a.min.x + kSlack < b.max.x && b.min.x + kSlack < a.max.x && a.min.y + kSlack < b.max.y &&
           b.min.y + kSlack < a.max.y;
}

inline bool inside(const ui::Rect& inner, const ui::Rect& outer) {
    return inner.min.x >= outer.min.x - 0.5f && inner.min.y >= outer.min.y - 0.5f &&
           inner.max.x <= outer.max.x + 0.5f && inner.max.y <= outer.max.y + 0.5f;
}

/// Everything wrong with a layout, one line each (empty: nothing overlaps, nothing is cut off).
inline std::vector<std::string> layoutProblems(const std::vector<DrawnElement>& drawn, glm::vec2 screen) {
    std::vector<std::string> problems;
    auto name = [](const DrawnElement& e) {
        return "'" + e.path + "'" + (e.text.empty() ? "" : " (\"" + e.text.substr(0, 40) + "\")");
    };
    const ui::Rect whole{{0.0f, 0.0f}, screen};
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const DrawnElement& a = drawn[i];
        if (a.text.empty()) continue;
        if (!inside(a.box, whole)) problems.push_back(name(a) + " runs off the screen");
        for (std::size_t j = 0; j < drawn.size(); ++j) {
            const DrawnElement& b = drawn[j];
            if (i == j || b.background || !overlap(a.box, b.box)) continue;
            if (!b.text.empty()) {
                if (j > i) problems.push_back(name(a) + " overlaps " + name(b));
            } else if (!inside(a.box, b.box)) {
                problems.push_back(name(a) + " lies across the image " + name(b));
            }
        }
    }
    return problems;
}

} // namespace hm::test
