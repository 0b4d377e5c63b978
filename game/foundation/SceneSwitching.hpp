#pragma once
// The small scene-switching helpers that scene content wires to buttons or places in test and
// hand-over scenes: a button that loads a scene by name (Helpers), a switcher that survives scene
// loads and shows a loading canvas (ScenesManager), and two five-second countdowns that end in a
// load — of an installed scene (Unloader) or of a catalogue scene (AutomaticSceneReloader).

#include "catalogue/CatalogueReference.hpp"
#include "core/World.hpp"
#include "ui/Graphic.hpp"

#include <memory>
#include <string>

namespace hm::game {

class Helpers : public Behaviour {
    HM_COMPONENT(Helpers)
public:
    Helpers() { setHooks(None); }
    /// Loads the scene named `NextScene`, replacing the current one.
    void loadScene(std::string NextScene);
};

class ScenesManager : public Behaviour {
    HM_COMPONENT(ScenesManager)
public:
    std::string CurrentScene;
    std::string NextScene;
    Ref<SceneObject> Canvas;
    Ref<ui::Image> progressBar;
    Ref<ui::Text> progressBarText;

    ScenesManager() { setHooks(None); }
    void onCreate() override;
    /// Shows the canvas, unloads CurrentScene and loads SwitchToScene over the next frames.
    void switchToScene(std::string SwitchToScene);
    void canvasOff();

private:
    Routine switchRoutine();
};

/// Shared by the two countdowns: shows sceneName, then counts 5..1 a second each.
class CountdownBase : public Behaviour {
public:
    std::string sceneName;
    Ref<SceneObject> SceneText;
    Ref<SceneObject> Text;

    CountdownBase() { setHooks(None); }
    void onStart() override;
    /// Creates the countdown routine (each component starts its own when it starts).
    virtual Routine SceneReload() = 0;

protected:
    void show(const std::string& digit);
};

class Unloader : public CountdownBase {
    HM_COMPONENT(Unloader)
public:
    std::string SceneToUnload;
    std::string SceneToLoad;
    Routine SceneReload() override;
};

class AutomaticSceneReloader : public CountdownBase {
    HM_COMPONENT(AutomaticSceneReloader)
public:
    /// Used only in the log line.
    std::string SceneToLoad;
    std::shared_ptr<catalogue::CatalogueReference> _scene;
    Routine SceneReload() override;
};

} // namespace hm::game
