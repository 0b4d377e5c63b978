#pragma once
// ExitToMenu: the way out of the third-person scene. Escape (or backToMenu(), for a button)
// loads the menu scene from the catalogue in place of this one. A load already on its way is not
// asked for twice; a load that fails is logged, and the player may press Escape again.

#include "engine/catalogue/Catalogue.hpp"
#include "engine/catalogue/CatalogueReference.hpp"
#include "engine/core/Behaviour.hpp"

#include <memory>

namespace hm::game::thirdperson {

class ExitToMenu : public core::Behaviour {
    HM_COMPONENT(ExitToMenu)
public:
    ExitToMenu() { setHooks(Update); }

    /// The catalogue entry of the menu scene.
    std::shared_ptr<catalogue::CatalogueReference> _scene;

    void backToMenu();

    void onUpdate() override;

private:
    catalogue::SceneHandle load_;
    bool loading_ = false;
};

} // namespace hm::game::thirdperson
