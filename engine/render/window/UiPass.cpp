// The UI: canvases turned into triangles (images, fills, raw images, text) in canvas units, and
// the screen-space ones drawn over a view at full resolution.

#include "engine/core/SceneObject.hpp"
#include "engine/render/window/Frame.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace hm::render::detail {

namespace {

constexpr glm::vec2 kPlain{-1.0f}; // uv of untextured vertices

// The rectangle of a UI element in its canvas's units: its own RectTransform's, else the
// nearest ancestor's (the canvas's own at the top).
ui::Rect elementRect(const core::SceneObject& o, const ui::Canvas& canvas, glm::vec2 screen) {
    for (const core::SceneObject* p = &o; p; p = p->parent()) {
        if (p == &canvas.object()) return canvas.rootRect(screen);
        if (auto* rt = p->getComponent<ui::RectTransform>()) return rt->canvasRect(screen);
    }
    return canvas.rootRect(screen);
}

void quad(std::vector<UiVertex>& out, glm::vec2 a, glm::vec2 b, glm::vec2 uvA, glm::vec2 uvB, glm::vec4 c) {
    const UiVertex v00{a, uvA, c}, v10{{b.x, a.y}, {uvB.x, uvA.y}, c}, v11{b, uvB, c},
        v01{{a.x, b.y}, {uvA.x, uvB.y}, c};
    out.insert(out.end(), {v00, v10, v11, v00, v11, v01});
}

// The shown part of an image, a fan around its first point (ui::Image::fillOutline).
void image(const ui::Image& img, const ui::Rect& r, std::vector<UiVertex>& out) {
    const std::vector<glm::vec2> fan = img.fillOutline(r);
    const glm::vec4 c = img.drawnColor();
    for (std::size_t i = 1; i + 1 < fan.size(); ++i)
        out.insert(out.end(), {UiVertex{fan[0], kPlain, c}, UiVertex{fan[i], kPlain, c},
                               UiVertex{fan[i + 1], kPlain, c}});
}

// Rasterised at the pixels the text covers on screen (world canvases: a fixed density), laid
// out in those pixels, placed in canvas units.
void text(const ui::Text& t, const ui::Rect& r, float pxPerUnit, bool onScreen, Font& font,
          std::vector<UiVertex>& out) {
    const float raster =
        onScreen ? pxPerUnit : std::max(1.0f, 32.0f / static_cast<float>(std::max(t.fontSize, 1)));
    const int px = std::clamp(static_cast<int>(std::lround(static_cast<float>(t.fontSize) * raster)), 1, 256);
    float height = 0.0f;
    const auto glyphs = font.layout(t.text, px, r.size().x * raster, &height);
    const float top = r.center().y + height / raster * 0.5f; // centred vertically
    const float inv = 1.0f / Font::kAtlasSize;
    for (const auto& pg : glyphs) {
        const Glyph& g = *pg.glyph;
        const glm::vec2 a(r.min.x + pg.topLeft.x / raster,
                          top - (pg.topLeft.y + static_cast<float>(g.size.y)) / raster);
        const glm::vec2 b = a + glm::vec2(g.size) / raster;
        const glm::vec2 uvTop(glm::vec2(g.atlasPos) * inv), uvBottom(glm::vec2(g.atlasPos + g.size) * inv);
        quad(out, a, b, {uvTop.x, uvBottom.y}, {uvBottom.x, uvTop.y}, t.color);
    }
}

} // namespace

void tessellateCanvas(const ui::Canvas& canvas, glm::vec2 screen, Font* font, std::vector<UiVertex>& out) {
    const bool onScreen = canvas.renderMode == ui::RenderMode::ScreenSpace;
    const float pxPerUnit = onScreen ? std::max(canvas.scaleFactor, 1e-3f) : 1.0f;
    canvas.object().forEachInTree([&](core::SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        const ui::Rect r = elementRect(o, canvas, screen);
        if (auto* img = o.getComponent<ui::Image>(); img && img->isActiveAndEnabled()) image(*img, r, out);
        if (auto* raw = o.getComponent<ui::RawImage>(); raw && raw->isActiveAndEnabled())
            quad(out, r.min, r.max, kPlain, kPlain, raw->color);
        if (auto* t = o.getComponent<ui::Text>(); t && t->isActiveAndEnabled() && font && !t->text.empty())
            text(*t, r, pxPerUnit, onScreen, *font, out);
    });
}

void drawScreenUi(const Gpu& gpu, const Frame& frame, glm::ivec2 size) {
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    if (frame.screenUi.empty()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(gpu.ui.program.get());
    glUniform1i(gpu.ui.atlas, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gpu.atlas.get());
    glBindVertexArray(gpu.uiVao.get());
    const glm::vec2 screen(size);
    for (const UiBatch& b : frame.screenUi) {
        const float s = std::max(b.canvas->scaleFactor, 1e-3f);
        const glm::mat4 matrix =
            glm::ortho(0.0f, screen.x, 0.0f, screen.y) * glm::scale(glm::mat4(1.0f), glm::vec3(s, s, 1.0f));
        glUniformMatrix4fv(gpu.ui.matrix, 1, GL_FALSE, glm::value_ptr(matrix));
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    }
    glDisable(GL_BLEND);
}

} // namespace hm::render::detail
