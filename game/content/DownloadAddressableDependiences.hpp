#pragma once
// DownloadAddressableDependiences: the start scene's first-run flow. Picks the content server,
// shows the version line, shows the once-per-version notice until OK is pressed, then asks the
// catalogue how much of "Scenes" is missing, downloads it with a bar and percentages, and hands
// over to the level loading screen.

#include "catalogue/Catalogue.hpp"
#include "content/DownloadProgress.hpp"
#include "foundation/VrSwitch.hpp"
#include "ui/Graphic.hpp"

#include <string>

namespace hm::game::content {

class DownloadAddressableDependiences : public VrSwitchBehaviour {
    HM_COMPONENT(DownloadAddressableDependiences)
public:
    /// Base URLs of the two content servers (build settings, see ContentSettings).
    std::string PROD_URL;
    std::string DEV_URL;

    bool isDev = false;
    Ref<SceneObject> LoadPath;
    Ref<SceneObject> Info;
    Ref<SceneObject> Info2;
    Ref<ui::Image> LoaderImg;
    Ref<SceneObject> RowInfo;
    Ref<SceneObject> RowOk;
    Ref<SceneObject> RowLoader;
    Ref<SceneObject> LEVEL_LOADING;
    bool debugFirstTime = false;
    Ref<DownloadProgress> downloadProgressScript;

    std::string noticeID;
    int noticeStatus = 0;

    /// Seconds before a failed size check or download is tried again.
    float retryDelay = 5.0f;

    void onStart() override;

    /// The notice's OK button.
    void OkButton();
    /// Creates the download routine.
    Routine downloadDependiences();
    /// Clears the first-run flag and loads a scene by name, replacing the current one.
    void loadScene(std::string name);

private:
    void downloadDependenciesComplete(const catalogue::DownloadHandle& handle);
    void setText(const Ref<SceneObject>& o, const std::string& text);
    catalogue::DownloadHandle download_;
};

} // namespace hm::game::content
