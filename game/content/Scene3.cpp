/*
 * Loads the first production scene from the catalogue in two steps: the load is requested without
 * activation, and once it has succeeded a separate operation activates the scene. Scene3 does just
 * that, while Init first clears the cached content and logs the download size. Both run the work
 * in routines, so the button operations return without waiting for the load.
 */
#include "game/content/Scene3.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/ui/Graphic.hpp"

namespace hm::game::content {

const reflect::TypeInfo& Scene3::staticType() {
    static const auto info =
        reflect::TypeBuilder<Scene3>("Scene3").operation("loadScene", &Scene3::loadScene).build();
    return info;
}

const reflect::TypeInfo& Init::staticType() {
    static const auto info = reflect::TypeBuilder<Init>("Init")
                                 .field("SceneReloader", &Init::SceneReloader)
                                 .operation("reload", &Init::reload)
                                 .operation("DownloadAssets", &Init::DownloadAssets)
                                 .build();
    return info;
}

void Scene3::onStart() {
    // The text component is looked up on this component's own object; without one, nothing
    // happens.
    if (auto* t = object().getComponent<ui::Text>()) t->setText("Text changed");
}

void Scene3::loadScene() {
    startRoutine(DownloadAssets());
}

core::Routine Scene3::DownloadAssets() {
    // Each call has its own handle in its own routine frame, so two loads never share one.
    catalogue::SceneHandle handle = world().service<catalogue::Catalogue>().loadScene(
        std::string(kFirstProductionScene), core::LoadMode::Single, false, 100);
    co_await core::waitFor(handle);
    // The wait also ends when the load fails, so the status is checked before result() is used.
    if (handle.status() != core::OperationStatus::Succeeded) co_return;
    // The load was requested with false for activation, so the scene opens only through this call.
    core::AsyncOperation activation = handle.result().activateAsync();
    co_await core::waitFor(activation);
}

void Init::onStart() {
    DisableVR();
}

void Init::reload() {
    world().log().info("reload");
    world().loadScene("Init");
}

void Init::downloadDependencies() {
    world().log().info("Loaded ?");
    if (SceneReloader) SceneReloader->setActive(true);
}

void Init::DownloadAssets() {
    startRoutine(DownloadAssetsRoutine());
}

core::Routine Init::DownloadAssetsRoutine() {
    auto& cat = world().service<catalogue::Catalogue>();
    world().log().info("Coroutine started ?");
    // The cache is cleared before the size is asked for, so the size and the load that follows
    // both start from content that is no longer cached.
    cat.clearDependencyCache(std::string(kFirstProductionScene));
    auto size = cat.getDownloadSize(std::string(kFirstProductionScene));
    co_await core::waitFor(size);
    // A failed check has no size: saying "0" would read as "everything is on the device".
    if (size.status() == core::OperationStatus::Succeeded)
        world().log().info("getDownloadSize.Result " + std::to_string(size.result()));
    else
        world().log().error("getDownloadSize failed: " + size.error());
    // The size is only logged. A failed size check does not stop the routine, and the load is
    // tried either way.
    load_ = cat.loadScene(std::string(kFirstProductionScene), core::LoadMode::Single, false, 100);
    co_await core::waitFor(load_);
    if (load_.status() != core::OperationStatus::Succeeded) co_return;
    core::AsyncOperation activation = load_.result().activateAsync();
    co_await core::waitFor(activation);
}

} // namespace hm::game::content
