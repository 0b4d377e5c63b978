#pragma once
// DownloadAddressableDependiences: the start scene's first-run flow. Picks the content server,
// shows the version line, shows the once-per-version notice until OK is pressed, then asks the
// catalogue how much of "Scenes" is missing, downloads it with a bar and percentages, and hands
// over to the level loading screen.

#include "engine/catalogue/Catalogue.hpp"
#include "engine/ui/Graphic.hpp"
#include "game/content/DownloadProgress.hpp"
#include "game/foundation/VrSwitch.hpp"

#include <string>

namespace hm::game::content {

class DownloadAddressableDependiences : public foundation::VrSwitchBehaviour {
    HM_COMPONENT(DownloadAddressableDependiences)
public:
    /// Base URLs of the two content servers (build settings, see ContentSettings).
    std::string PROD_URL;
    std::string DEV_URL;

    bool isDev = false;
    core::Ref<core::SceneObject> LoadPath;
    core::Ref<core::SceneObject> Info;
    core::Ref<core::SceneObject> Info2;
    core::Ref<ui::Image> LoaderImg;
    core::Ref<core::SceneObject> RowInfo;
    core::Ref<core::SceneObject> RowOk;
    core::Ref<core::SceneObject> RowLoader;
    core::Ref<core::SceneObject> LEVEL_LOADING;
    bool debugFirstTime = false;
    core::Ref<DownloadProgress> downloadProgressScript;

    std::string noticeID;
    int noticeStatus = 0;

    /// Seconds before a failed size check or download is tried again. The screen says so in
    /// plain words (the log keeps what went wrong).
    float retryDelay = 5.0f;

    void onStart() override;

    /// The notice's OK button.
    void OkButton();
    /// Creates the download routine.
    core::Routine downloadDependiences();
    /// Clears the first-run flag and loads a scene by name, replacing the current one.
    void loadScene(std::string name);

private:
    void downloadDependenciesComplete(const catalogue::DownloadHandle& handle);
    void setText(const core::Ref<core::SceneObject>& o, const std::string& text);
    /// "5 seconds": the retry delay as the screen says it.
    std::string retryText() const;
    catalogue::DownloadHandle download_;
};

} // namespace hm::game::content
