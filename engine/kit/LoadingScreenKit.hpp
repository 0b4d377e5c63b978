#pragma once
// The loading-screen kit: three button-level actions that scene content wires to UI buttons.
//   LoadSceneWithLoadingScreen — shows a loading screen while it loads a scene by name,
//     replacing the open scenes, with an optional progress bar;
//   OpenUrlButton — opens a web page in the browser;
//   RadialSliderFill — keeps a radial image's fill amount equal to a slider's position, every frame.

#include "core/AsyncOperation.hpp"
#include "core/Behaviour.hpp"
#include "ui/Graphic.hpp"
#include "ui/Selectable.hpp"

#include <string>

namespace hm {

class LoadSceneWithLoadingScreen : public Behaviour {
    HM_COMPONENT(LoadSceneWithLoadingScreen)
public:
    LoadSceneWithLoadingScreen();
    LoadSceneWithLoadingScreen(const LoadSceneWithLoadingScreen& other);

    /// Scene loaded by LoadScene().
    std::string sceneName;
    /// Shown from the moment a load starts; hidden again if the load fails.
    Ref<SceneObject> loadingScreen;
    /// Optional bar whose fill follows the load's progress (0..1).
    Ref<ui::Image> progressBar;

    /// Loads `sceneName`.
    void LoadScene();
    /// Loads the scene `name`. A second call while a load runs is ignored.
    void LoadSceneByName(std::string name);
    bool loading() const { return loading_; }

private:
    Routine follow(AsyncOperation op, std::string name);
    bool loading_ = false;
};

class OpenUrlButton : public Behaviour {
    HM_COMPONENT(OpenUrlButton)
public:
    OpenUrlButton();
    OpenUrlButton(const OpenUrlButton& other);

    /// The web page (http or https).
    std::string url;

    /// Opens `url` in the browser.
    void Open();
    /// Opens `address` in the browser.
    void OpenUrl(std::string address);
};

class RadialSliderFill : public Behaviour {
    HM_COMPONENT(RadialSliderFill)
public:
    RadialSliderFill();
    RadialSliderFill(const RadialSliderFill& other);

    Ref<ui::Slider> slider;
    /// Fill amount := the slider's normalised value (0 at its minimum, 1 at its maximum).
    Ref<ui::Image> image;

    void onUpdate() override;
};

} // namespace hm
