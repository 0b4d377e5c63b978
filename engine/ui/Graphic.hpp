#pragma once
// Visible UI elements: text, images (with a fill amount for progress bars and radial timers)
// and raw images. Each is a pointer ray-cast target unless raycastTarget is off.
//
// An image shows only the part of its rectangle that its fill covers: the fill method says how
// the shown part grows with the fill amount (from one edge across, or around the centre like a
// clock hand), the fill origin where it starts. fillOutline() gives that part as a polygon, so
// headless code and the window renderer agree on what is shown.

#include "engine/core/Asset.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/ui/Canvas.hpp"

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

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

/// How an image's fill amount grows its shown part.
enum class FillMethod : int {
    /// Across the width, from the left (origin 0) or the right (origin 1).
    Horizontal = 0,
    /// Across the height, from the bottom (origin 0) or the top (origin 1).
    Vertical = 1,
    /// Around the centre, a full turn at fill 1, from the top (origin 0), right (1), bottom (2)
    /// or left (3).
    Radial360 = 2,
};

/// An image's settings; the fill amount is set through Image::setFillAmount, which keeps it in
/// 0..1.
struct ImageSettings {
    std::shared_ptr<Sprite> sprite;
    FillMethod fillMethod = FillMethod::Horizontal;
    /// Where the fill starts; see FillMethod. Linear methods read 2 and 3 as 0.
    int fillOrigin = 0;
    /// Radial fill: turns clockwise (as seen on screen) when true.
    bool fillClockwise = true;

protected:
    float fillAmount_ = 1.0f;
};

class Image : public Graphic, public ImageSettings {
    HM_COMPONENT(Image)
public:
    /// The colour drawn: the image's own times its sprite's (the image's own without a sprite).
    glm::vec4 drawnColor() const { return sprite ? color * sprite->color : color; }

    /// Fraction shown (progress bars, radial timers), 0..1.
    float fillAmount() const;
    /// Clamped to 0..1; NaN reads as 0.
    void setFillAmount(float amount);

    /// The shown part of `rect` (canvas units), a fan around its first point: a rectangle's four
    /// corners for the linear methods; for radial fill the centre, then the rim from the start
    /// angle to the end, corners included, so the fan covers exactly the swept part. Empty when
    /// nothing is shown.
    std::vector<glm::vec2> fillOutline(const Rect& rect) const;
};

struct RawImageSettings {
    /// Any texture-like asset; none draws the colour alone.
    std::shared_ptr<core::Asset> texture;
};

class RawImage : public Graphic, public RawImageSettings {
    HM_COMPONENT(RawImage)
};

} // namespace hm::ui
