#pragma once
// InitAssetsDownload: a start screen that fetches one scene package from a URL through the
// versioned bundle cache and opens a named scene from it, with a first-run notice, a progress bar
// with a whole-number percentage, and the bottom banner shown while the download runs.

#include "engine/ui/Graphic.hpp"
#include "engine/web/WebRequest.hpp"
#include "game/foundation/VrSwitch.hpp"

#include <string>
#include <vector>

namespace hm::game::content {

class InitAssetsDownload : public foundation::VrSwitchBehaviour {
    HM_COMPONENT(InitAssetsDownload)
public:
    std::vector<std::string> url;
    std::vector<std::string> sceneNames;
    int game = 8;
    core::Ref<ui::Image> LoaderImg;
    core::Ref<ui::Text> LoaderText;
    core::Ref<core::SceneObject> RowInfo;
    core::Ref<core::SceneObject> RowOk;
    core::Ref<core::SceneObject> RowLoader;
    core::Ref<core::SceneObject> BannerBottom;
    bool debugFirstTime = false;
    int debugVersion = 0;
    int currentVersion = 0;
    bool debugNoDownload = false;
    std::string debugSceneLoad;
    bool bottomBanerActive = false;

    void onStart() override;
    void onUpdate() override;

    void OkButton();
    void playGamePressed(int i);
    /// Clears the first-run flag and opens a scene of the loaded package by name.
    void loadScene(std::string name);

private:
    core::Routine loadFromUrl(int i);
    web::WebRequest www;
    bool loadingStart = false;
};

} // namespace hm::game::content
