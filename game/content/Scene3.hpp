#pragma once
// Scene3 and Init: small catalogue loaders for test and hand-over scenes. Scene3 loads the first
// production scene when a button asks; Init switches VR off and offers a reload of "Init" and a
// fresh download and load of that same scene.

#include "engine/catalogue/Catalogue.hpp"
#include "game/foundation/VrSwitch.hpp"

namespace hm::game::content {

/// The catalogue address of the first production scene.
inline constexpr std::string_view kFirstProductionScene = "Assets/Scenes/Production/Scene1.scene.json";

class Scene3 : public core::Behaviour {
    HM_COMPONENT(Scene3)
public:
    void onStart() override;
    /// Starts a new, independent load of the first production scene.
    void loadScene();

private:
    core::Routine DownloadAssets();
};

class Init : public foundation::VrSwitchBehaviour {
    HM_COMPONENT(Init)
public:
    core::Ref<core::SceneObject> SceneReloader;

    void onStart() override;
    void reload();
    /// Clears the cached content of the first production scene, then downloads and opens it.
    void DownloadAssets();

private:
    void downloadDependencies();
    core::Routine DownloadAssetsRoutine();
    catalogue::SceneHandle load_;
};

} // namespace hm::game::content
