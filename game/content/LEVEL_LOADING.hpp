#pragma once
// LEVEL_LOADING: the loading screen in front of a catalogue scene. Inactive until someone wants
// the switch; when it starts it can clear the banners and fire the interstitial, then it loads the
// scene of its catalogue reference (replacing every open scene) and shows the progress.

#include "engine/catalogue/Catalogue.hpp"
#include "engine/ui/Graphic.hpp"

#include <string>

namespace hm::game::content {

class LEVEL_LOADING : public core::Behaviour {
    HM_COMPONENT(LEVEL_LOADING)
public:
    bool fireInterstitial = false;
    /// The load starts only when this is not empty; its text is not used otherwise.
    std::string levelToLoad;
    core::Ref<ui::Image> progressBar;
    core::Ref<ui::Text> progressBarText;
    std::shared_ptr<catalogue::CatalogueReference> _scene;

    void onStart() override;

private:
    core::Routine LoadAddresableScene();
    catalogue::SceneHandle load_;
};

/// Calls `operation` on the component `type` of the active object `objectName`; false when
/// either is missing. Used where one screen drives another scene object's public operation.
bool invokeOnNamed(core::World& world, std::string_view objectName, std::string_view type,
                   std::string_view operation);

} // namespace hm::game::content
