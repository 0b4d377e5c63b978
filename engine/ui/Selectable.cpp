/*
 * Runs the interactive widgets: pointer, selection and interactability changes set flags, state()
 * reduces the flags to one look, and refreshLook() swaps the target image's sprite to match. A
 * handler changes its flag first and calls refreshLook() after, since the look is derived from the
 * flags at that moment. Button turns a click with button 0 or a submit into its bindings, and
 * Slider keeps a number within its range and calls its bindings when it changes. The type info of
 * all three starts from one shared builder.
 */
#include "engine/ui/Selectable.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

#include <algorithm>
#include <cmath>

namespace hm::ui {

namespace {
template <class T> reflect::TypeBuilder<T> selectableType(const char* name) {
    reflect::TypeBuilder<T> b(name);
    b.field("interactable", &Selectable::interactable)
        .field("targetGraphic", &Selectable::targetGraphic)
        .field("highlightedSprite", &Selectable::highlightedSprite)
        .field("pressedSprite", &Selectable::pressedSprite)
        .field("selectedSprite", &Selectable::selectedSprite)
        .field("disabledSprite", &Selectable::disabledSprite)
        .operation("setInteractable", &Selectable::setInteractable)
        .operation("select", &Selectable::select);
    return b;
}
} // namespace

const reflect::TypeInfo& Selectable::staticType() {
    static const auto info = selectableType<Selectable>("Selectable").build();
    return info;
}

const reflect::TypeInfo& Button::staticType() {
    static const auto info = selectableType<Button>("Button").field("onClick", &Button::onClick).build();
    return info;
}

const reflect::TypeInfo& Slider::staticType() {
    static const auto info =
        selectableType<Slider>("Slider")
            .field("minValue", &Slider::minValue)
            .field("maxValue", &Slider::maxValue)
            .field("wholeNumbers", &Slider::wholeNumbers)
            // Set as written and checked against the slider's own
            // range once every field is in: setValue would clamp a bad
            // value out of sight (and call the bindings).
            .field("value", &Slider::value_)
            .field("onValueChanged", &Slider::onValueChanged)
            .check({"value"},
                   [](const Slider& sl) -> std::string {
                       // The two ends may be given in either order, so they are sorted before the
                       // test. A NaN value fails the comparisons and is reported too.
                       const float lo = std::min(sl.minValue, sl.maxValue);
                       const float hi = std::max(sl.minValue, sl.maxValue);
                       const float v = sl.value_;
                       if (v >= lo && v <= hi) return {};
                       return reflect::formatNumber(v) + " is outside the slider's range [" +
                              reflect::formatNumber(lo) + ", " + reflect::formatNumber(hi) + "]";
                   })
            .operation("setValue", &Slider::setValue)
            .operation("setNormalizedValue", &Slider::setNormalizedValue)
            .build();
    return info;
}

// ---- Selectable -------------------------------------------------------------------------------

Selectable::Selectable() {
    setHooks(None);
}

Image* Selectable::graphic() const {
    if (Image* img = targetGraphic.get()) return img;
    return object().getComponent<Image>();
}

// The first match wins, so a pressed widget under the pointer shows Pressed, not Highlighted.
// Disabled depends on the interactable flag alone; an inactive object does not count as Disabled
// here.
SelectionState Selectable::state() const {
    if (!interactable) return SelectionState::Disabled;
    if (pressed_) return SelectionState::Pressed;
    if (hovered_) return SelectionState::Highlighted;
    if (selected_) return SelectionState::Selected;
    return SelectionState::Normal;
}

void Selectable::refreshLook() {
    Image* img = graphic();
    if (!img) return;
    // Someone else (a settings screen marking its choice) changed the sprite: that is the new base.
    if (shownSprite_ && img->sprite != shownSprite_) {
        normalSprite_ = img->sprite;
        shownSprite_.reset();
    }
    std::shared_ptr<Sprite> want;
    switch (state()) {
    case SelectionState::Disabled:
        want = disabledSprite;
        break;
    case SelectionState::Pressed:
        want = pressedSprite;
        break;
    case SelectionState::Highlighted:
        want = highlightedSprite;
        break;
    case SelectionState::Selected:
        want = selectedSprite;
        break;
    case SelectionState::Normal:
        break;
    }
    if (want) {
        // Saves the image's own sprite only when no state sprite is showing. Going from
        // Highlighted to Pressed, the image holds the highlight sprite, and saving that would lose
        // the normal one.
        if (!shownSprite_) normalSprite_ = img->sprite;
        img->sprite = want;
        shownSprite_ = want;
    } else if (shownSprite_) {
        img->sprite = normalSprite_;
        shownSprite_.reset();
        normalSprite_.reset();
    }
}

void Selectable::setInteractable(bool on) {
    if (interactable == on) return;
    interactable = on;
    // Drops a press in progress, so a widget enabled again before the pointer is released does not
    // show as pressed.
    if (!on) pressed_ = false;
    refreshLook();
}

void Selectable::select() {
    if (!isLive()) return;
    world().service<EventSystem>().setSelected(&object());
}

void Selectable::setSelectedState(bool selected) {
    selected_ = selected;
    refreshLook();
}

void Selectable::onPointerEnter(const PointerEvent&) {
    hovered_ = true;
    refreshLook();
}
void Selectable::onPointerExit(const PointerEvent&) {
    hovered_ = false;
    refreshLook();
}
void Selectable::onPointerDown(const PointerEvent&) {
    if (!isInteractable()) return;
    pressed_ = true;
    refreshLook();
}
// Not guarded by isInteractable(), so a widget disabled during a press still lets go.
void Selectable::onPointerUp(const PointerEvent&) {
    pressed_ = false;
    refreshLook();
}
void Selectable::onCreate() {
    refreshLook();
}
// Clears the pointer flags so that a widget hidden under the pointer does not come back
// highlighted or pressed; selected_ is kept.
void Selectable::onDeactivate() {
    hovered_ = false;
    pressed_ = false;
    refreshLook();
}

// ---- Button ----------------------------------------------------------------------------------

bool Button::press() {
    // True means that onClick was run, not that a binding succeeded: an empty list gives true as
    // well.
    if (!isInteractable() || !isLive()) return false;
    invokeBindings(world(), onClick);
    return true;
}
void Button::onPointerClick(const PointerEvent& e) {
    if (e.button == 0) press();
}
void Button::onSubmit() {
    press();
}

// ---- Slider ----------------------------------------------------------------------------------

namespace {
// NaN is replaced first, because std::clamp would let it through, and rounding comes before the
// clamp so that it cannot push the result past an end. In [0, 10] with whole set, 2.5 becomes 3
// and 12 becomes 10; bounds given as 10 and 0 are swapped and give the same.
float fitted(float v, float lo, float hi, bool whole) {
    if (lo > hi) std::swap(lo, hi);
    if (std::isnan(v)) v = lo;
    if (whole) v = std::round(v);
    return std::clamp(v, lo, hi);
}
} // namespace

float Slider::value() const {
    return fitted(value_, minValue, maxValue, wholeNumbers);
}

void Slider::setValue(float v) {
    // The old value is read through the current range too. If 5 is stored and maxValue then drops
    // to 3, setValue(5) compares 3 with 3 and calls no binding.
    const float before = value();
    value_ = fitted(v, minValue, maxValue, wholeNumbers);
    if (value_ != before && isLive()) invokeBindings(world(), onValueChanged, value_);
}

float Slider::normalizedValue() const {
    // The range may be negative: with minValue 10 and maxValue 0, a value of 7.5 gives -2.5 / -10
    // = 0.25, and setNormalizedValue(0.25) leads back to 7.5.
    const float range = maxValue - minValue;
    if (std::abs(range) < 1e-12f) return 0.0f;
    return std::clamp((value() - minValue) / range, 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float n) {
    if (std::isnan(n)) n = 0.0f;
    setValue(minValue + (maxValue - minValue) * std::clamp(n, 0.0f, 1.0f));
}

} // namespace hm::ui
