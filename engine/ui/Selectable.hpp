#pragma once
// Interactive widgets. A Selectable tracks hover/press/selection and, when given sprites, swaps
// its target image's sprite to show its state (the "selected look" of toggle buttons). Button
// calls its onClick bindings when clicked or submitted; Slider holds a value between a minimum
// and a maximum and calls onValueChanged when it changes.

#include "engine/core/Behaviour.hpp"
#include "engine/core/NotCopied.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/UiBinding.hpp"

#include <memory>
#include <vector>

namespace hm::ui {

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

/// What every widget is set up with (scene-set; a spawn copies it).
struct SelectableSettings {
    /// Whether the widget reacts; a non-interactable widget still blocks rays.
    bool interactable = true;
    /// The image whose sprite shows the state (default: the Image on this object).
    core::Ref<Image> targetGraphic;
    /// Sprites for the states; none keeps the image's own sprite in that state.
    std::shared_ptr<Sprite> highlightedSprite;
    std::shared_ptr<Sprite> pressedSprite;
    std::shared_ptr<Sprite> selectedSprite;
    std::shared_ptr<Sprite> disabledSprite;
};

namespace detail {
/// Hover, press and selection, and the sprite bookkeeping of the look they give: the original's
/// own, so a copy starts untouched.
struct SelectableLook {
    bool hovered_ = false;
    bool pressed_ = false;
    bool selected_ = false;
    std::shared_ptr<Sprite> normalSprite_; // the image's own sprite while a state sprite shows
    std::shared_ptr<Sprite> shownSprite_;  // the state sprite we put there
};
} // namespace detail

class Selectable : public core::Behaviour,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public SelectableSettings,
                   private core::NotCopied<detail::SelectableLook> {
    HM_COMPONENT(Selectable)
public:
    Selectable();

    bool isInteractable() const { return interactable && isActiveAndEnabled(); }
    void setInteractable(bool on);
    /// Makes this the event system's selected object.
    void select();
    bool isSelected() const { return selected_; }
    bool isHovered() const { return hovered_; }
    bool isPressed() const { return pressed_; }
    SelectionState state() const;

    void onPointerEnter(const PointerEvent& e) override;
    void onPointerExit(const PointerEvent& e) override;
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onCreate() override;
    void onDeactivate() override;

    /// Called by the event system when selection moves to or away from this object.
    void setSelectedState(bool selected);

protected:
    void refreshLook();

private:
    Image* graphic() const;
};

struct ButtonSettings {
    /// Called in order on every click or submit while interactable.
    std::vector<UiBinding> onClick;
};

class Button : public Selectable, public PointerClickHandler, public SubmitHandler, public ButtonSettings {
    HM_COMPONENT(Button)
public:
    /// Presses the button from code: runs onClick when interactable. True when it ran.
    bool press();
    void onPointerClick(const PointerEvent& e) override;
    void onSubmit() override;
};

/// A slider's settings. The value is set through Slider::setValue; a scene file's value must lie
/// between the minimum and the maximum.
struct SliderSettings {
    float minValue = 0.0f;
    float maxValue = 1.0f;
    /// Round values to whole numbers.
    bool wholeNumbers = false;
    /// Called with the new value (bindings without an argument get it) when the value changes.
    std::vector<UiBinding> onValueChanged;

protected:
    float value_ = 0.0f;
};

class Slider : public Selectable, public SliderSettings {
    HM_COMPONENT(Slider)
public:
    /// The value, within [minValue, maxValue].
    float value() const;
    /// Clamps (and rounds when wholeNumbers); calls onValueChanged when the value changed.
    void setValue(float v);
    /// Value as a fraction of the range: 0 at minValue, 1 at maxValue (0 for an empty range).
    float normalizedValue() const;
    /// Sets the value at a fraction of the range (clamped to 0..1).
    void setNormalizedValue(float n);
};

} // namespace hm::ui
