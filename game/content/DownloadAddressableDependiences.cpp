/*
 * Drives the start screen that fetches the game's content before play. onStart picks the server,
 * then either starts the download routine or waits for the player to confirm a notice through
 * OkButton. The routine checks the size, downloads what is missing and repeats after a delay until
 * it succeeds. Progress is polled by the routine, while the outcome arrives through
 * downloadDependenciesComplete. Both share the download_ handle, and both can reveal
 * LEVEL_LOADING, the sign that content is ready.
 */
#include "game/content/DownloadAddressableDependiences.hpp"

#include "engine/app/Application.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/prefs/Prefs.hpp"
#include "game/content/ContentSettings.hpp"
#include "game/content/NetworkSettings.hpp"
#include "game/foundation/NumberFormat.hpp"
#include "game/foundation/PrefKeys.hpp"

#include <algorithm>
#include <cmath>

namespace hm::game::content {

namespace keys = hm::game::foundation::prefkeys;

// OkButton and loadScene are registered as operations so that they can be called by name, just as
// the fields can be set by name.
const reflect::TypeInfo& DownloadAddressableDependiences::staticType() {
    using T = DownloadAddressableDependiences;
    static const auto info = reflect::TypeBuilder<T>("DownloadAddressableDependiences")
                                 .field("isDev", &T::isDev)
                                 .field("LoadPath", &T::LoadPath)
                                 .field("Info", &T::Info)
                                 .field("Info2", &T::Info2)
                                 .field("LoaderImg", &T::LoaderImg)
                                 .field("RowInfo", &T::RowInfo)
                                 .field("RowOk", &T::RowOk)
                                 .field("RowLoader", &T::RowLoader)
                                 .field("LEVEL_LOADING", &T::LEVEL_LOADING)
                                 .field("debugFirstTime", &T::debugFirstTime)
                                 .field("downloadProgressScript", &T::downloadProgressScript)
                                 .field("noticeID", &T::noticeID)
                                 .field("noticeStatus", &T::noticeStatus)
                                 .field("retryDelay", &T::retryDelay)
                                 .operation("OkButton", &T::OkButton)
                                 .operation("loadScene", &T::loadScene)
                                 .build();
    return info;
}

void DownloadAddressableDependiences::setText(const core::Ref<core::SceneObject>& o,
                                              const std::string& text) {
    if (o)
        if (auto* t = o->getComponent<ui::Text>()) t->setText(text);
}

std::string DownloadAddressableDependiences::retryText() const {
    // Rounds to the nearest second but never below one, so the message does not promise zero
    // seconds: 0.2 reads "1 second" and 2.6 reads "3 seconds". The real wait still uses retryDelay
    // unrounded.
    const int seconds = std::max(1, static_cast<int>(std::lround(retryDelay)));
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

void DownloadAddressableDependiences::onStart() {
    auto& settings = world().service<ContentSettings>();
    PROD_URL = settings.productionUrl;
    DEV_URL = settings.developmentUrl;
    // The run's setting can only switch the development server on; when it is false, the scene's
    // own isDev stands.
    if (settings.useDevelopmentServer) isDev = true;
    auto& prefs = world().service<prefs::Prefs>();
    const std::string& version = world().service<app::Application>().version();

    const std::string& baseUrl = isDev ? DEV_URL : PROD_URL;
    const std::string prefix = isDev ? "DEV " : "App version ";
    // Must come before downloadDependiences is started below, so that the catalogue's work begins
    // with the chosen server already set.
    NetworkSettings::setAddressablesLoadPath(world(), baseUrl);
    setText(LoadPath, prefix + version);
    prefs.setInt(std::string(keys::kDev), isDev ? 1 : 0);
    world().log().info("NetworkSettings.AddressablesLoadPath " + baseUrl);

    // The key is built from the app version, so the answer is looked up for the version now
    // running.
    noticeID = keys::noticeKey(version);
    noticeStatus = prefs.getInt(noticeID, keys::kNoticeDefault);
    if (RowOk) RowOk->setActive(false);
    if (RowLoader) RowLoader->setActive(false);
    if (debugFirstTime) {
        prefs.deleteAll();
        world().log().info("SET FIRST RUN");
        noticeStatus = 1;
    }
    DisableVR();
    // Any nonzero status counts as confirmed and downloads at once. Zero shows the notice, and
    // nothing is fetched until OkButton runs.
    if (noticeStatus != 0) {
        if (RowLoader) RowLoader->setActive(true);
        startRoutine(downloadDependiences());
    } else {
        world().log().info("FIRST RUN !!!!!!!!!!!");
        if (RowInfo) RowInfo->setActive(true);
        if (RowOk) RowOk->setActive(true);
    }
}

// Stores the confirmation under noticeID, so a later start that looks up the same key goes
// straight to the download. Each call starts another routine working on the same download_, which
// is why the button is hidden first.
void DownloadAddressableDependiences::OkButton() {
    if (RowOk) RowOk->setActive(false);
    if (RowLoader) RowLoader->setActive(true);
    world().service<prefs::Prefs>().setInt(noticeID, 1);
    startRoutine(downloadDependiences());
}

// Marks the first run as over before leaving, which also covers the case where everything was
// cached and no completion callback ran.
void DownloadAddressableDependiences::loadScene(std::string name) {
    world().service<prefs::Prefs>().setInt(std::string(keys::kFirstRun), 0);
    world().loadScene(name);
}

core::Routine DownloadAddressableDependiences::downloadDependiences() {
    auto& cat = world().service<catalogue::Catalogue>();
    for (;;) {
        // Asked anew on every pass, so after a failed download the size and the decision to
        // download come from a fresh check.
        auto size = cat.getDownloadSize("Scenes");
        co_await core::waitFor(size);
        if (size.status() != core::OperationStatus::Succeeded) {
            // A failed check is not "everything is cached": say so and try again shortly.
            world().log().error("Content size check failed: " + size.error());
            setText(Info2, "Can't reach the content server. Trying again in " + retryText() + ".");
            co_await core::waitSeconds(retryDelay);
            continue;
        }
        const std::int64_t bytes = size.result();
        // Nothing is left to fetch, so no download starts and downloadDependenciesComplete will
        // not run; LEVEL_LOADING has to be activated here instead.
        if (bytes <= 0) {
            setText(Info2, "Data loaded from storage");
            if (LEVEL_LOADING) LEVEL_LOADING->setActive(true);
            co_return;
        }
        // Decimal megabytes, rounded down by the integer division: 2,750,000 bytes reads "2 MB"
        // and 900,000 reads "0 MB".
        setText(Info, "Assets to download " + std::to_string(bytes / 1000000) + " MB");

        // Kept in a member so that the handle stays reachable while the routine is suspended
        // between frames.
        download_ = cat.downloadDependencies("Scenes", false);
        // The callback may outlive this screen (the scene can be replaced first): hold it weakly.
        download_.onCompleted(
            [self = core::Ref<DownloadAddressableDependiences>(this)](const catalogue::DownloadHandle& h) {
                if (self) self->downloadDependenciesComplete(h);
            });
        // Runs once per frame. The fraction p fills the image as it is, while the script gets a
        // whole percentage cut off, not rounded: 0.256 gives 25.
        while (!download_.isDone()) {
            const float p = download_.downloadPercent();
            if (LoaderImg) LoaderImg->setFillAmount(p);
            setText(Info2, "progress " + foundation::formatGeneral(p * 100.0f));
            if (downloadProgressScript)
                downloadProgressScript->downloadProgressInput = static_cast<int>(p * 100.0f);
            co_await core::waitFrame();
        }
        // The status must be read before the handle is cleared on the next line. On success the
        // routine simply ends, because the completion callback does the remaining work; on failure
        // it waits and starts over from the size check.
        const bool ok = download_.status() == core::OperationStatus::Succeeded;
        download_ = {};
        if (ok) co_return;
        co_await core::waitSeconds(retryDelay);
    }
}

// Called through the download's completion callback, once per attempt. Only a successful attempt
// clears the first-run flag and reveals LEVEL_LOADING; a failed one changes nothing but the
// message, leaving the retry to the routine.
void DownloadAddressableDependiences::downloadDependenciesComplete(const catalogue::DownloadHandle& handle) {
    if (handle.status() != core::OperationStatus::Succeeded) {
        // A failed download is neither "downloaded" nor the end of the first run: the routine
        // shows the error and tries again.
        world().log().error("Dependiences download failed: " + handle.error());
        setText(Info2, "The download did not finish. Trying again in " + retryText() + ".");
        return;
    }
    world().log().info("REMOVE FIRST RUN !!!!!!!!!!!");
    world().log().info("Dependiences downloades");
    world().service<prefs::Prefs>().setInt(std::string(keys::kFirstRun), 0);
    if (LEVEL_LOADING) LEVEL_LOADING->setActive(true);
}

} // namespace hm::game::content
