/*
 * Cycles one catalogue scene in and out of the open scenes. DownloadScene starts the load and
 * reports progress; its completion callback, SceneDownloadComplete, hides this object's camera and
 * UI and starts UnloadScene, which later starts DownloadScene again. The handle member carries the
 * loaded scene from the callback to the unload.
 */
#include "game/content/LoadAddressableScene.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/ui/Graphic.hpp"
#include "game/foundation/NumberFormat.hpp"

namespace hm::game::content {

const reflect::TypeInfo& LoadAddressableScene::staticType() {
    using T = LoadAddressableScene;
    static const auto info = reflect::TypeBuilder<T>("LoadAddressableScene")
                                 .field("_scene", &T::_scene)
                                 .field("camera", &T::camera)
                                 .field("uiGameObject", &T::uiGameObject)
                                 .field("Info", &T::Info)
                                 .field("Info2", &T::Info2)
                                 .field("downloadProgressScript", &T::downloadProgressScript)
                                 .build();
    return info;
}

// A reference that is not set, or an object without a text component, is skipped, so the info
// objects are optional.
void LoadAddressableScene::setInfo(const core::Ref<core::SceneObject>& o, const std::string& text) {
    if (o)
        if (auto* t = o->getComponent<ui::Text>()) t->setText(text);
}

void LoadAddressableScene::onCreate() {
    world().keepAlive(object());
}

void LoadAddressableScene::onStart() {
    DisableVR();
    startRoutine(DownloadScene());
}

core::Routine LoadAddressableScene::DownloadScene() {
    if (!_scene) {
        world().log().error("LoadAddressableScene on '" + object().name() + "' has no scene to load");
        co_return;
    }
    // Additive mode leaves the scenes that are already open in place, which the later return to
    // this object's own camera and UI depends on.
    auto op = world().service<catalogue::Catalogue>().loadScene(*_scene, core::LoadMode::Additive, true, 100);
    // The callback may run after this component is gone, so it holds a reference and tests it
    // before calling the member.
    op.onCompleted([self = core::Ref<LoadAddressableScene>(this)](const catalogue::SceneHandle& h) {
        if (self) self->SceneDownloadComplete(h);
    });
    world().log().info("Starting scene download");
    setInfo(Info, "Starting scene download");
    for (;;) {
        if (op.isDone()) {
            world().log().info("Download Complete, starting next scene");
            setInfo(Info, "Download Complete, starting next scene");
            if (downloadProgressScript) downloadProgressScript->downloadProgressInput = 100;
            co_return;
        }
        const float p = op.downloadPercent();
        // The text gets the fraction as it is, while the progress script gets whole percent with
        // the rest cut off: 0.509 shows as "progress 0.509" and is passed on as 50.
        setInfo(Info2, "progress " + foundation::formatGeneral(p));
        if (downloadProgressScript)
            downloadProgressScript->downloadProgressInput = static_cast<int>(p * 100.0f);
        co_await core::waitFrame();
    }
}

void LoadAddressableScene::SceneDownloadComplete(const catalogue::SceneHandle& h) {
    // Without success nothing is hidden and no unload is scheduled, so the camera and UI stay as
    // they are.
    if (h.status() != core::OperationStatus::Succeeded) return;
    const std::string line = h.result().name + " successfully loaded.";
    world().log().info(line);
    setInfo(Info, line);
    if (camera) camera->setActive(false);
    if (uiGameObject) uiGameObject->setActive(false);
    // The handle must be stored before the routine starts, because UnloadScene reads it after its
    // first wait.
    handle = h;
    startRoutine(UnloadScene());
}

core::Routine LoadAddressableScene::UnloadScene() {
    co_await core::waitSeconds(10.0f);
    auto unload = world().service<catalogue::Catalogue>().unloadScene(handle, true);
    unload.onCompleted([self = core::Ref<LoadAddressableScene>(this)](const catalogue::UnloadHandle& u) {
        if (self) self->unloadComplete(u);
    });
    // These five seconds run from the unload request, not from its completion; the callback above
    // reports the completion separately.
    co_await core::waitSeconds(5.0f);
    startRoutine(DownloadScene());
}

void LoadAddressableScene::unloadComplete(const catalogue::UnloadHandle& u) {
    // The camera and UI come back only after a successful unload.
    if (u.status() != core::OperationStatus::Succeeded) return;
    if (camera) camera->setActive(true);
    if (uiGameObject) uiGameObject->setActive(true);
    world().log().info("Successfully unloaded the scene");
    setInfo(Info, "Successfully unloaded the scene");
}

} // namespace hm::game::content
