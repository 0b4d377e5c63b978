#pragma once
// ImageFill: how a ui::Image on the same object shows its fill amount (without one: horizontal,
// from the left). Progress bars fill horizontally; gaze timers fill radially. The UI module
// knows nothing of drawing, so the fill's shape is a render setting beside the image.

#include "engine/core/Behaviour.hpp"

namespace hm::render {

enum class FillMethod : int { Horizontal = 0, Vertical = 1, Radial360 = 2 };

struct ImageFillSettings {
    FillMethod fillMethod = FillMethod::Horizontal;
    /// Radial fill: turns clockwise from the top when true, counter-clockwise when false.
    bool fillClockwise = true;
};

class ImageFill : public core::Behaviour {
    HM_COMPONENT(ImageFill)
public:
    using Method = FillMethod;
    using Settings = ImageFillSettings;
    ImageFill();

    const Settings& settings() const { return settings_; }
    Method fillMethod() const { return settings_.fillMethod; }
    void setFillMethod(Method method);
    bool fillClockwise() const { return settings_.fillClockwise; }
    void setFillClockwise(bool clockwise) { settings_.fillClockwise = clockwise; }

private:
    Settings settings_;
};

} // namespace hm::render
