#pragma once
// InitAssetsDownload: a start screen that fetches one scene package from a URL through the
// versioned bundle cache and opens a named scene from it, with a first-run notice, a progress bar
// with a whole-number percentage, and the bottom banner shown while the download runs.

#include "foundation/VrSwitch.hpp"
#include "ui/Graphic.hpp"
#include "web/WebRequest.hpp"

#include <string>
#include <vector>

namespace hm::game::content {

class InitAssetsDownload : public VrSwitchBehaviour {
    HM_COMPONENT(InitAssetsDownload)
public:
    std::vector<std::string> url;
    std::vector<std::string> sceneNames;
    int game = 8;
    Ref<ui::Image> LoaderImg;
    Ref<ui::Text> LoaderText;
    Ref<SceneObject> RowInfo;
    Ref<SceneObject> RowOk;
    Ref<SceneObject> RowLoader;
    Ref<SceneObject> BannerBottom;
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
    Routine loadFromUrl(int i);
    web::WebRequest www;
    bool loadingStart = false;
};

} // namespace hm::game::content
