/*
 * Moves the game between scenes in three ways: directly by name, through a routine that polls an
 * asynchronous load and draws its progress, and at the end of a five-second countdown. The waiting
 * is done in routines that a component starts on itself, so the call that starts one does not wait
 * for the load. ScenesManager hands the requested name to its routine through the NextScene field,
 * while CountdownBase::onStart leaves the steps of the countdown to the SceneReload override.
 */
#include "game/foundation/SceneSwitching.hpp"

#include "engine/catalogue/Catalogue.hpp"
#include "engine/core/Reflection.hpp"
#include "game/foundation/NumberFormat.hpp"

namespace hm::game::foundation {

const reflect::TypeInfo& Helpers::staticType() {
    // Built on the first call and returned by reference from then on. The strings are given apart
    // from the members, so renaming a member does not change its registered name.
    static const auto info =
        reflect::TypeBuilder<Helpers>("Helpers").operation("loadScene", &Helpers::loadScene).build();
    return info;
}

const reflect::TypeInfo& ScenesManager::staticType() {
    using T = ScenesManager;
    static const auto info = reflect::TypeBuilder<T>("ScenesManager")
                                 .field("CurrentScene", &T::CurrentScene)
                                 .field("NextScene", &T::NextScene)
                                 .field("Canvas", &T::Canvas)
                                 .field("progressBar", &T::progressBar)
                                 .field("progressBarText", &T::progressBarText)
                                 .operation("switchToScene", &T::switchToScene)
                                 .operation("canvasOff", &T::canvasOff)
                                 .build();
    return info;
}

const reflect::TypeInfo& Unloader::staticType() {
    using T = Unloader;
    // The first three fields are inherited from CountdownBase, which has no type description of
    // its own, so each countdown lists them itself.
    static const auto info = reflect::TypeBuilder<T>("Unloader")
                                 .field("sceneName", &T::sceneName)
                                 .field("SceneText", &T::SceneText)
                                 .field("Text", &T::Text)
                                 .field("SceneToUnload", &T::SceneToUnload)
                                 .field("SceneToLoad", &T::SceneToLoad)
                                 .build();
    return info;
}

const reflect::TypeInfo& AutomaticSceneReloader::staticType() {
    using T = AutomaticSceneReloader;
    static const auto info = reflect::TypeBuilder<T>("AutomaticSceneReloader")
                                 .field("sceneName", &T::sceneName)
                                 .field("SceneText", &T::SceneText)
                                 .field("Text", &T::Text)
                                 .field("SceneToLoad", &T::SceneToLoad)
                                 .field("_scene", &T::_scene)
                                 .build();
    return info;
}

void Helpers::loadScene(std::string NextScene) {
    world().loadScene(NextScene);
}

void ScenesManager::onCreate() {
    // The switch goes on after CurrentScene is unloaded, and a routine ends with its behaviour, so
    // this object has to outlive its scene.
    world().keepAlive(object());
}

void ScenesManager::switchToScene(std::string SwitchToScene) {
    if (Canvas) Canvas->setActive(true);
    world().log().info("unloading scene !!!!!!!!!!!!!!!!!!!!!!" + CurrentScene);
    // Unloading a scene that is not open has no effect; the switch goes on.
    world().unloadScene(CurrentScene);
    // Set before the routine starts: switchRoutine takes no parameter and reads the name from this
    // field, after its first wait and again when the load has ended.
    NextScene = SwitchToScene;
    startRoutine(switchRoutine());
}

void ScenesManager::canvasOff() {
    if (Canvas) Canvas->setActive(false);
}

core::Routine ScenesManager::switchRoutine() {
    co_await core::waitFrame();
    core::AsyncOperation load = world().loadSceneAsync(NextScene);
    for (;;) {
        // Tested before the drawing below, so the pass that finds the load done leaves the bar and
        // the text at their last values.
        if (load.isDone()) {
            // A failed load never opens a scene: keep the canvas up, as a stuck load would, but
            // stop polling and say why.
            if (load.status() != core::OperationStatus::Succeeded) {
                world().log().error("Scene '" + NextScene + "' could not be loaded: " + load.error());
                co_return;
            }
            // Changed only after a successful load, so the next switch unloads the scene that was
            // really opened.
            CurrentScene = NextScene;
            if (Canvas) Canvas->setActive(false);
            co_return;
        }
        const float p = load.progress();
        // A fraction of 0.375 becomes "37.5%" and 0.5 becomes "50%"; the bar takes the fraction
        // itself.
        const std::string pct = formatGeneral(p * 100.0f) + "%";
        world().log().info("Loading progress: " + pct);
        if (progressBarText) progressBarText->setText(pct);
        if (progressBar) progressBar->setFillAmount(p);
        co_await core::waitFrame();
    }
}

void CountdownBase::onStart() {
    // SceneText and Text refer to scene objects, not text components; if one is unset or carries
    // no ui::Text, the countdown runs without that display.
    if (SceneText)
        if (auto* t = SceneText->getComponent<ui::Text>()) t->setText(sceneName);
    startRoutine(SceneReload());
}

void CountdownBase::show(const std::string& digit) {
    if (Text)
        if (auto* t = Text->getComponent<ui::Text>()) t->setText(digit);
}

// The unload comes at three seconds, with "2" showing, and the load at five. The component must
// outlive SceneToUnload, or its routine would end before the load.
core::Routine Unloader::SceneReload() {
    show("5");
    co_await core::waitSeconds(1.0f);
    show("4");
    co_await core::waitSeconds(1.0f);
    show("3");
    co_await core::waitSeconds(1.0f);
    show("2");
    world().unloadScene(SceneToUnload);
    co_await core::waitSeconds(1.0f);
    show("1");
    co_await core::waitSeconds(1.0f);
    world().loadScene(SceneToLoad);
    world().log().info("scene to load " + SceneToLoad);
}

core::Routine AutomaticSceneReloader::SceneReload() {
    for (const char* digit : {"5", "4", "3", "2", "1"}) {
        show(digit);
        co_await core::waitSeconds(1.0f);
    }
    // With no catalogue reference the countdown ends without a load; the log line is written
    // either way.
    if (_scene) world().service<catalogue::Catalogue>().loadScene(*_scene, core::LoadMode::Single, true, 100);
    world().log().info("scene to load " + SceneToLoad);
}

} // namespace hm::game::foundation
