/*
 * Registers the fill shape and direction of an image with reflection and guards changes to the
 * shape.
 */
#include "engine/render/ImageFill.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"

namespace hm::render {

const reflect::TypeInfo& ImageFill::staticType() {
    static const auto info =
        reflect::TypeBuilder<ImageFill>("ImageFill")
            .field("fillMethod", &ImageFill::fillMethod, &ImageFill::setFillMethod)
            .range(0, 2)
            .field("fillClockwise", &ImageFill::fillClockwise, &ImageFill::setFillClockwise)
            .build();
    return info;
}

ImageFill::ImageFill() {
    setHooks(None);
}

// The enum goes to the check as its integer, matching the registered range 0..2 (Horizontal to
// Radial360); a refused value leaves the old method.
void ImageFill::setFillMethod(Method method) {
    if (acceptsValue("fillMethod", static_cast<int>(method))) settings_.fillMethod = method;
}

} // namespace hm::render
