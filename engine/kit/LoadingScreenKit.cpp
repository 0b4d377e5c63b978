/*
 * Implements three UI actions as components. The scene loader shows its screen, starts an
 * asynchronous load and hands the operation to a routine that feeds the progress bar and cleans up
 * after a failure; a flag held from start to finish keeps loads from overlapping. The page button
 * passes its address to the application service, and the radial fill copies a slider's position in
 * its update hook.
 */
#include "engine/kit/LoadingScreenKit.hpp"

#include "engine/app/Application.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

namespace hm::kit {

// ---- scene change with a loading screen --------------------------------------------------------

const reflect::TypeInfo& LoadSceneWithLoadingScreen::staticType() {
    // Built once, on the first call, and shared afterwards. The strings are separate from the C++
    // names, so renaming a member does not change them.
    static const auto info = reflect::TypeBuilder<LoadSceneWithLoadingScreen>("LoadSceneWithLoadingScreen")
                                 .field("sceneName", &LoadSceneWithLoadingScreen::sceneName)
                                 .field("loadingScreen", &LoadSceneWithLoadingScreen::loadingScreen)
                                 .field("progressBar", &LoadSceneWithLoadingScreen::progressBar)
                                 .operation("LoadScene", &LoadSceneWithLoadingScreen::LoadScene)
                                 .operation("LoadSceneByName", &LoadSceneWithLoadingScreen::LoadSceneByName)
                                 .build();
    return info;
}

LoadSceneWithLoadingScreen::LoadSceneWithLoadingScreen() {
    // Needs no frame hook: work starts when an operation is called, and the waiting is done by a
    // routine.
    setHooks(None);
}

void LoadSceneWithLoadingScreen::LoadScene() {
    LoadSceneByName(sceneName);
}

void LoadSceneWithLoadingScreen::LoadSceneByName(std::string name) {
    if (loading_) return;
    // Tested before loading_ is set, so a refused call leaves the button ready for another try.
    if (!object().activeInHierarchy()) {
        world().log().warning("LoadSceneWithLoadingScreen: '" + object().name() +
                              "' is inactive; not loading '" + name + "'");
        return;
    }
    loading_ = true;
    if (core::SceneObject* screen = loadingScreen.get()) screen->setActive(true);
    if (ui::Image* bar = progressBar.get()) bar->setFillAmount(0.0f);
    core::AsyncOperation op = world().loadSceneAsync(name, core::LoadMode::Single);
    // The routine takes both arguments by value, so they live in its own frame across waits;
    // references to these locals would dangle.
    startRoutine(follow(std::move(op), std::move(name)));
}

core::Routine LoadSceneWithLoadingScreen::follow(core::AsyncOperation op, std::string name) {
    while (!op.isDone()) {
        // The reference is resolved again on each pass, since the bar may be destroyed while the
        // routine waits.
        if (ui::Image* bar = progressBar.get()) bar->setFillAmount(op.progress());
        co_await core::waitFrame();
    }
    // On success this object went with the replaced scene and the routine never gets here.
    if (op.status() == core::OperationStatus::Failed) {
        world().log().error("LoadSceneWithLoadingScreen: could not load '" + name + "'");
        if (core::SceneObject* screen = loadingScreen.get()) screen->setActive(false);
    }
    // Lets the button be used again after a failed load.
    loading_ = false;
}

// ---- open a web page ----------------------------------------------------------------------------

const reflect::TypeInfo& OpenUrlButton::staticType() {
    static const auto info = reflect::TypeBuilder<OpenUrlButton>("OpenUrlButton")
                                 .field("url", &OpenUrlButton::url)
                                 .operation("Open", &OpenUrlButton::Open)
                                 .operation("OpenUrl", &OpenUrlButton::OpenUrl)
                                 .build();
    return info;
}

OpenUrlButton::OpenUrlButton() {
    setHooks(None);
}

void OpenUrlButton::Open() {
    OpenUrl(url);
}

void OpenUrlButton::OpenUrl(std::string address) {
    // Uses the service without a null test, so the world must provide an Application.
    world().service<app::Application>().openURL(address);
}

// ---- radial fill mirroring a slider ---------------------------------------------------------------

const reflect::TypeInfo& RadialSliderFill::staticType() {
    static const auto info = reflect::TypeBuilder<RadialSliderFill>("RadialSliderFill")
                                 .field("slider", &RadialSliderFill::slider)
                                 .field("image", &RadialSliderFill::image)
                                 .build();
    return info;
}

RadialSliderFill::RadialSliderFill() {
    setHooks(Update);
}

void RadialSliderFill::onUpdate() {
    ui::Slider* s = slider.get();
    ui::Image* i = image.get();
    // With either reference missing, the image keeps its last fill.
    if (s && i) i->setFillAmount(s->normalizedValue());
}

} // namespace hm::kit
