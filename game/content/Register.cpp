#include "content/Register.hpp"

#include "content/BundleWebLoader.hpp"
#include "content/CheckInternet.hpp"
#include "content/DownloadAddressableDependiences.hpp"
#include "content/DownloadProgress.hpp"
#include "content/InitAssetsDownload.hpp"
#include "content/LEVEL_LOADING.hpp"
#include "content/LoadAddressableScene.hpp"
#include "content/Scene3.hpp"
#include "content/SceneBundleLoader.hpp"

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
