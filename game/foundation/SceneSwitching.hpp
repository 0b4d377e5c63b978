#pragma once
// The small scene-switching helpers that scene content wires to buttons or places in test and
// hand-over scenes: a button that loads a scene by name (Helpers), a switcher that survives scene
// loads and shows a loading canvas (ScenesManager), and two five-second countdowns that end in a
// load — of an installed scene (Unloader) or of a catalogue scene (AutomaticSceneReloader).

#include "engine/catalogue/CatalogueReference.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Graphic.hpp"

#include <memory>
#include <string>

namespace hm::game::foundation {

class Helpers : public core::Behaviour {
    HM_COMPONENT(Helpers)
public:
    Helpers() { setHooks(None); }
    /// Loads the scene named `NextScene`, replacing the current one.
    void loadScene(std::string NextScene);
};

class ScenesManager : public core::Behaviour {
    HM_COMPONENT(ScenesManager)
public:
    std::string CurrentScene;
    std::string NextScene;
    core::Ref<core::SceneObject> Canvas;
    core::Ref<ui::Image> progressBar;
    core::Ref<ui::Text> progressBarText;

    ScenesManager() { setHooks(None); }
    void onCreate() override;
    /// Shows the canvas, unloads CurrentScene and loads SwitchToScene over the next frames.
    void switchToScene(std::string SwitchToScene);
    void canvasOff();

private:
    core::Routine switchRoutine();
};

/// Shared by the two countdowns: shows sceneName, then counts 5..1 a second each.
class CountdownBase : public core::Behaviour {
public:
    std::string sceneName;
    core::Ref<core::SceneObject> SceneText;
    core::Ref<core::SceneObject> Text;

    CountdownBase() { setHooks(None); }
    void onStart() override;
    /// Creates the countdown routine (each component starts its own when it starts).
    virtual core::Routine SceneReload() = 0;

protected:
    void show(const std::string& digit);
};

class Unloader : public CountdownBase {
    HM_COMPONENT(Unloader)
public:
    std::string SceneToUnload;
    std::string SceneToLoad;
    core::Routine SceneReload() override;
};

class AutomaticSceneReloader : public CountdownBase {
    HM_COMPONENT(AutomaticSceneReloader)
public:
    /// Used only in the log line.
    std::string SceneToLoad;
    std::shared_ptr<catalogue::CatalogueReference> _scene;
    core::Routine SceneReload() override;
};

} // namespace hm::game::foundation
