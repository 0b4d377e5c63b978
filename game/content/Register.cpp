/*
 * Adds the component classes of content delivery and start-up to the reflection registry handed in
 * by the caller. A new component class of this group needs its own line here. SceneBundleLoader is
 * not added itself; the two loaders that share its code, NetworkGameScript and playGameScript,
 * are.
 */
#include "game/content/Register.hpp"

#include "game/content/BundleWebLoader.hpp"
#include "game/content/CheckInternet.hpp"
#include "game/content/DownloadAddressableDependiences.hpp"
#include "game/content/DownloadProgress.hpp"
#include "game/content/InitAssetsDownload.hpp"
#include "game/content/LEVEL_LOADING.hpp"
#include "game/content/LoadAddressableScene.hpp"
#include "game/content/Scene3.hpp"
#include "game/content/SceneBundleLoader.hpp"

namespace hm::game::content {

void registerTypes(reflect::Registry& r) {
    r.add<DownloadProgress>();
    r.add<DownloadAddressableDependiences>();
    r.add<LoadAddressableScene>();
    r.add<LEVEL_LOADING>();
    r.add<Scene3>();
    r.add<Init>();
    r.add<InitAssetsDownload>();
    r.add<NetworkGameScript>();
    r.add<playGameScript>();
    r.add<BundleWebLoader>();
    r.add<CheckInternet>();
}

} // namespace hm::game::content
