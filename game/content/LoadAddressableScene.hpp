#pragma once
// LoadAddressableScene: a showcase cycle that never ends — download a catalogue scene, add it to
// the open scenes, show it for ten seconds in place of this object's own camera and UI, unload it,
// and five seconds later start over. It keeps its object alive across scene loads.

#include "catalogue/Catalogue.hpp"
#include "content/DownloadProgress.hpp"
#include "foundation/VrSwitch.hpp"

namespace hm::game::content {

class LoadAddressableScene : public VrSwitchBehaviour {
    HM_COMPONENT(LoadAddressableScene)
public:
    std::shared_ptr<catalogue::CatalogueReference> _scene;
    Ref<SceneObject> camera;
    Ref<SceneObject> uiGameObject;
    Ref<SceneObject> Info;
    Ref<SceneObject> Info2;
    Ref<DownloadProgress> downloadProgressScript;

    void onCreate() override;
    void onStart() override;

private:
    Routine DownloadScene();
    Routine UnloadScene();
    void SceneDownloadComplete(const catalogue::SceneHandle& h);
    void unloadComplete(const catalogue::UnloadHandle& h);
    void setInfo(const Ref<SceneObject>& o, const std::string& text);
    catalogue::SceneHandle handle;
};

} // namespace hm::game::content
