#pragma once
// The loading-screen kit: three button-level actions that scene content wires to UI buttons.
//   LoadSceneWithLoadingScreen — shows a loading screen while it loads a scene by name,
//     replacing the open scenes, with an optional progress bar;
//   OpenUrlButton — opens a web page in the browser;
//   RadialSliderFill — keeps a radial image's fill amount equal to a slider's position, every frame.

#include "engine/core/AsyncOperation.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/core/NotCopied.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Selectable.hpp"

#include <string>

namespace hm::kit {

struct LoadSceneWithLoadingScreenSettings {
    /// Scene loaded by LoadScene().
    std::string sceneName;
    /// Shown from the moment a load starts; hidden again if the load fails.
    core::Ref<core::SceneObject> loadingScreen;
    /// Optional bar whose fill follows the load's progress (0..1).
    core::Ref<ui::Image> progressBar;
};

namespace detail {
/// Whether this button's load is running; a copy has started none.
struct LoadInProgress {
    bool loading_ = false;
};
} // namespace detail

class LoadSceneWithLoadingScreen : public core::Behaviour,
                                   public LoadSceneWithLoadingScreenSettings,
                                   private core::NotCopied<detail::LoadInProgress> {
    HM_COMPONENT(LoadSceneWithLoadingScreen)
public:
    LoadSceneWithLoadingScreen();

    /// Loads `sceneName`.
    void LoadScene();
    /// Loads the scene `name`. A second call while a load runs is ignored.
    void LoadSceneByName(std::string name);
    bool loading() const { return loading_; }

private:
    core::Routine follow(core::AsyncOperation op, std::string name);
};

struct OpenUrlButtonSettings {
    /// The web page (http or https).
    std::string url;
};

class OpenUrlButton : public core::Behaviour, public OpenUrlButtonSettings {
    HM_COMPONENT(OpenUrlButton)
public:
    OpenUrlButton();

    /// Opens `url` in the browser.
    void Open();
    /// Opens `address` in the browser.
    void OpenUrl(std::string address);
};

struct RadialSliderFillSettings {
    core::Ref<ui::Slider> slider;
    /// Fill amount := the slider's normalised value (0 at its minimum, 1 at its maximum).
    core::Ref<ui::Image> image;
};

class RadialSliderFill : public core::Behaviour, public RadialSliderFillSettings {
    HM_COMPONENT(RadialSliderFill)
public:
    RadialSliderFill();

    void onUpdate() override;
};

} // namespace hm::kit
