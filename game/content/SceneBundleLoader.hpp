#pragma once
// The twin scene-package loaders. Each takes a game number, downloads the package at that
// number's URL with a double progress display and opens that number's scene from it. They differ
// only in how they ask (see NetworkGameScript / playGameScript); this base holds the shared flow.

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/web/WebRequest.hpp"

#include <string>
#include <vector>

namespace hm::game::content {

class SceneBundleLoader : public core::Behaviour {
public:
    std::vector<std::string> url;
    std::vector<std::string> sceneNames;
    int game = 8;
    core::Ref<ui::Image> fg;
    core::Ref<ui::Image> fg2;
    core::Ref<ui::Text> percent;
    core::Ref<ui::Text> percent2;

    void onUpdate() override;
    void playGamePressed(int i);
    void loadScene(std::string name);

protected:
    /// The class's name, under which its package is kept for the run.
    virtual std::string loaderName() const = 0;
    virtual web::WebRequest makeRequest(const std::string& address) = 0;
    virtual bool failed(const web::WebRequest& request) const = 0;
    /// Adds the fields shared by both twins, in their declared order.
    template <class T> static reflect::TypeBuilder<T>& describe(reflect::TypeBuilder<T>& b) {
        return b.field("url", &SceneBundleLoader::url)
            .field("sceneNames", &SceneBundleLoader::sceneNames)
            .field("game", &SceneBundleLoader::game)
            .field("fg", &SceneBundleLoader::fg)
            .field("fg2", &SceneBundleLoader::fg2)
            .field("percent", &SceneBundleLoader::percent)
            .field("percent2", &SceneBundleLoader::percent2)
            .operation("playGamePressed", &SceneBundleLoader::playGamePressed)
            .operation("loadScene", &SceneBundleLoader::loadScene);
    }

private:
    core::Routine s(int i);
    web::WebRequest request_;
    bool loadingStart = false;
};

/// Asks with a web request for an asset bundle (cache version 1) and clears the whole bundle
/// cache each time it starts; fails on a network or HTTP error.
class NetworkGameScript : public SceneBundleLoader {
    HM_COMPONENT(NetworkGameScript)
public:
    void onStart() override;

protected:
    std::string loaderName() const override { return "NetworkGameScript"; }
    web::WebRequest makeRequest(const std::string& address) override;
    bool failed(const web::WebRequest& r) const override { return r.isNetworkError() || r.isHttpError(); }
};

/// Asks through the versioned bundle cache (version 3), survives scene loads; fails on any
/// error text.
class playGameScript : public SceneBundleLoader {
    HM_COMPONENT(playGameScript)
public:
    void onCreate() override;
    void onStart() override;

protected:
    std::string loaderName() const override { return "playGameScript"; }
    web::WebRequest makeRequest(const std::string& address) override;
    bool failed(const web::WebRequest& r) const override { return !r.error().empty(); }
};

} // namespace hm::game::content
