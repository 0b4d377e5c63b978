#include "engine/ui/Graphic.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"

#include <algorithm>
#include <cmath>

namespace hm::ui {

namespace {
template <class T> reflect::TypeBuilder<T> graphicType(const char* name) {
    reflect::TypeBuilder<T> b(name);
    b.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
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
                                 .operation("setText", &Text::setText)
                                 .build();
    return info;
}

const reflect::TypeInfo& Image::staticType() {
    static const auto info = graphicType<Image>("Image")
                                 .field("sprite", &Image::sprite)
                                 .field("fillAmount", &Image::fillAmount_)
                                 .operation("setFillAmount", &Image::setFillAmount)
                                 .build();
    return info;
}

const reflect::TypeInfo& RawImage::staticType() {
    static const auto info = graphicType<RawImage>("RawImage").field("texture", &RawImage::texture).build();
    return info;
}

// Scene files write the field directly, so reads clamp too.
float Image::fillAmount() const {
    return std::isnan(fillAmount_) ? 0.0f : std::clamp(fillAmount_, 0.0f, 1.0f);
}

void Image::setFillAmount(float amount) {
    fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

} // namespace hm::ui
