#pragma once
// LoadAddressableScene: a showcase cycle that never ends — download a catalogue scene, add it to
// the open scenes, show it for ten seconds in place of this object's own camera and UI, unload it,
// and five seconds later start over. It keeps its object alive across scene loads.

#include "engine/catalogue/Catalogue.hpp"
#include "game/content/DownloadProgress.hpp"
#include "game/foundation/VrSwitch.hpp"

namespace hm::game::content {

class LoadAddressableScene : public foundation::VrSwitchBehaviour {
    HM_COMPONENT(LoadAddressableScene)
public:
    std::shared_ptr<catalogue::CatalogueReference> _scene;
    core::Ref<core::SceneObject> camera;
    core::Ref<core::SceneObject> uiGameObject;
    core::Ref<core::SceneObject> Info;
    core::Ref<core::SceneObject> Info2;
    core::Ref<DownloadProgress> downloadProgressScript;

    void onCreate() override;
    void onStart() override;

private:
    core::Routine DownloadScene();
    core::Routine UnloadScene();
    void SceneDownloadComplete(const catalogue::SceneHandle& h);
    void unloadComplete(const catalogue::UnloadHandle& h);
    void setInfo(const core::Ref<core::SceneObject>& o, const std::string& text);
    catalogue::SceneHandle handle;
};

} // namespace hm::game::content
