#pragma once
// Visible UI elements: text, images (with a fill amount for progress bars and radial timers)
// and raw images. Each is a pointer ray-cast target unless raycastTarget is off.

#include "engine/core/Asset.hpp"
#include "engine/core/Behaviour.hpp"

#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace hm::ui {

/// A picture declared by a scene file ("sprite:ButtonSelected").
class Sprite : public core::Asset {
    HM_ASSET(Sprite)
public:
    /// Natural size in pixels (0 = unknown).
    glm::vec2 size{0.0f};
    /// Optional image file, relative to the content root.
    std::string file;
    /// RGBA, each 0..1, multiplied into the colour of an Image that shows this sprite: how two
    /// looks of one button (default and selected) differ on screen without picture files.
    glm::vec4 color{1.0f};
};

class Graphic : public core::Behaviour {
public:
    Graphic();
    Graphic(const Graphic&) = default;
    /// RGBA, each 0..1.
    glm::vec4 color{1.0f};
    /// Whether pointer ray casts can hit this element.
    bool raycastTarget = true;
};

class Text : public Graphic {
    HM_COMPONENT(Text)
public:
    Text() = default;
    Text(const Text&) = default;
    std::string text;
    /// Points. [Limit: >= 1]
    int fontSize = 14;

    void setText(std::string value) { text = std::move(value); }
};

class Image : public Graphic {
    HM_COMPONENT(Image)
public:
    Image() = default;
    Image(const Image&) = default;
    std::shared_ptr<Sprite> sprite;

    /// The colour drawn: the image's own times its sprite's (the image's own without a sprite).
    glm::vec4 drawnColor() const { return sprite ? color * sprite->color : color; }

    /// Fraction shown (progress bars, radial timers). [Range: 0..1]
    float fillAmount() const;
    /// Clamped to 0..1; NaN reads as 0.
    void setFillAmount(float amount);

private:
    float fillAmount_ = 1.0f;
};

class RawImage : public Graphic {
    HM_COMPONENT(RawImage)
public:
    RawImage() = default;
    RawImage(const RawImage&) = default;
    /// Any texture-like asset; none draws the colour alone.
    std::shared_ptr<core::Asset> texture;
};

} // namespace hm::ui
