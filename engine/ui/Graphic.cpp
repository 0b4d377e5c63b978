/*
 * Registers the fields of sprites, texts, images and raw images with reflection, and works out
 * which part of an image its fill leaves visible. Each staticType() builds its table once, on
 * first use, and the three elements start from the same graphicType() builder. The fill amount is
 * bounded by setFillAmount() when it is set; fillOutline() later combines it with the fill method,
 * origin and direction into a polygon in the rectangle's own coordinates.
 */
#include "engine/ui/Graphic.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace hm::ui {

namespace {
// Starts the table of a type derived from Graphic with the shared fields, so each element's
// staticType() appends just its own.
template <class T> reflect::TypeBuilder<T> graphicType(const char* name) {
    reflect::TypeBuilder<T> b(name);
    b.field("color", &Graphic::color).range(0.0, 1.0).field("raycastTarget", &Graphic::raycastTarget);
    return b;
}
} // namespace

const reflect::TypeInfo& Sprite::staticType() {
    static const auto info = reflect::TypeBuilder<Sprite>("Sprite")
                                 .field("size", &Sprite::size)
                                 .field("file", &Sprite::file)
                                 .field("color", &Sprite::color)
                                 .range(0.0, 1.0)
                                 .build();
    return info;
}

Graphic::Graphic() {
    setHooks(None);
}

const reflect::TypeInfo& Text::staticType() {
    static const auto info = graphicType<Text>("Text")
                                 .field("text", &Text::text)
                                 .field("fontSize", &Text::fontSize)
                                 .atLeast(1, "pt")
                                 .operation("setText", &Text::setText)
                                 .build();
    return info;
}

const reflect::TypeInfo& Image::staticType() {
    // fillAmount_ is protected, so the field is registered as a getter and setter pair and a write
    // goes through the bounding in setFillAmount().
    static const auto info = graphicType<Image>("Image")
                                 .field("sprite", &Image::sprite)
                                 // No range: a file's fill above 1 reads as a full bar.
                                 .field("fillAmount", &Image::fillAmount, &Image::setFillAmount)
                                 .field("fillMethod", &Image::fillMethod)
                                 .range(0, 2)
                                 .field("fillOrigin", &Image::fillOrigin)
                                 .range(0, 3)
                                 .field("fillClockwise", &Image::fillClockwise)
                                 .operation("setFillAmount", &Image::setFillAmount)
                                 .build();
    return info;
}

const reflect::TypeInfo& RawImage::staticType() {
    static const auto info = graphicType<RawImage>("RawImage").field("texture", &RawImage::texture).build();
    return info;
}

float Image::fillAmount() const {
    return fillAmount_;
}

void Image::setFillAmount(float amount) {
    // std::clamp would hand NaN back unchanged, because its comparisons with NaN are false, so NaN
    // is caught first.
    fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

std::vector<glm::vec2> Image::fillOutline(const Rect& r) const {
    const float amount = fillAmount();
    const glm::vec2 size = r.size();
    if (amount <= 0.0f || size.x <= 0.0f || size.y <= 0.0f) return {};
    auto box = [](glm::vec2 a, glm::vec2 b) { return std::vector<glm::vec2>{a, {b.x, a.y}, b, {a.x, b.y}}; };
    const bool fromFar = fillOrigin == 1; // right / top
    switch (fillMethod) {
    case FillMethod::Vertical:
        // With a height of 40, fill 0.25 and origin 1, the box runs from 30 to 40 above the bottom
        // edge.
        return fromFar ? box({r.min.x, r.max.y - size.y * amount}, r.max)
                       : box(r.min, {r.max.x, r.min.y + size.y * amount});
    case FillMethod::Radial360:
        break;
    case FillMethod::Horizontal:
    // A method value outside the enum is drawn as horizontal.
    default:
        return fromFar ? box({r.max.x - size.x * amount, r.min.y}, r.max)
                       : box(r.min, {r.min.x + size.x * amount, r.max.y});
    }

    // Angles run clockwise from the top, in radians; the rim point of an angle is where the ray
    // from the centre in that direction leaves the rectangle.
    const glm::vec2 centre = r.center(), half = size * 0.5f;
    const float turn = glm::two_pi<float>();
    // Each origin step is a quarter turn: origin 1 starts at pi/2, where (sin, cos) is (1, 0), the
    // right side.
    const float start = static_cast<float>(std::clamp(fillOrigin, 0, 3)) * glm::half_pi<float>();
    const float sweep = turn * amount * (fillClockwise ? 1.0f : -1.0f);
    auto rim = [&](float a) {
        const glm::vec2 d(std::sin(a), std::cos(a));
        // The nearer of the vertical and horizontal edges ends the ray. A component close to zero
        // gets a huge distance instead of a division by zero, and the other component then
        // decides.
        const float t = std::min(std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f,
                                 std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f);
        return centre + d * t;
    };
    // The corners, as angles from the start in the direction of the sweep.
    const float corner = std::atan2(half.x, half.y); // top-right
    std::vector<float> steps;
    for (float c : {corner, glm::pi<float>() - corner, glm::pi<float>() + corner, turn - corner}) {
        float along = fillClockwise ? c - start : start - c;
        // Two added turns keep the value positive before fmod. From the left origin, clockwise, a
        // square's top-right corner gives pi/4 - 3pi/2 = -5pi/4, which becomes 3pi/4.
        along = std::fmod(along + 2.0f * turn, turn);
        // A corner lying right at the start or end is left out, since the first and last rim
        // points already give it.
        if (along > 1e-6f && along < std::abs(sweep)) steps.push_back(along);
    }
    // The corners are listed clockwise from the top, so another origin or direction meets them in
    // a different order.
    std::sort(steps.begin(), steps.end());
    // A square filled 0.25 clockwise from the top gives the centre, the middle of the top edge,
    // the top-right corner and the middle of the right edge.
    std::vector<glm::vec2> out{centre, rim(start)};
    for (float s : steps)
        out.push_back(rim(start + (fillClockwise ? s : -s)));
    out.push_back(rim(start + sweep));
    return out;
}

} // namespace hm::ui
