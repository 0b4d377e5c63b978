#include "engine/ui/Graphic.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"

#include <algorithm>
#include <cmath>

namespace hm::ui {

namespace {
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
    static const auto info = graphicType<Image>("Image")
                                 .field("sprite", &Image::sprite)
                                 // No range: a file's fill above 1 reads as a full bar.
                                 .field("fillAmount", &Image::fillAmount, &Image::setFillAmount)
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
    fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

} // namespace hm::ui
