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
};

/// What every visible element is set up with (scene-set; a spawn copies it).
struct GraphicSettings {
    /// RGBA, each 0..1.
    glm::vec4 color{1.0f};
    /// Whether pointer ray casts can hit this element.
    bool raycastTarget = true;
};

class Graphic : public core::Behaviour, public GraphicSettings {
public:
    Graphic();
};

struct TextSettings {
    std::string text;
    /// Points, 1 and up.
    int fontSize = 14;
};

class Text : public Graphic, public TextSettings {
    HM_COMPONENT(Text)
public:
    void setText(std::string value) { text = std::move(value); }
};

/// An image's settings; the fill amount is set through Image::setFillAmount, which keeps it in
/// 0..1.
struct ImageSettings {
    std::shared_ptr<Sprite> sprite;

protected:
    float fillAmount_ = 1.0f;
};

class Image : public Graphic, public ImageSettings {
    HM_COMPONENT(Image)
public:
    /// Fraction shown (progress bars, radial timers), 0..1.
    float fillAmount() const;
    /// Clamped to 0..1; NaN reads as 0.
    void setFillAmount(float amount);
};

struct RawImageSettings {
    /// Any texture-like asset; none draws the colour alone.
    std::shared_ptr<core::Asset> texture;
};

class RawImage : public Graphic, public RawImageSettings {
    HM_COMPONENT(RawImage)
};

} // namespace hm::ui
