// The banners and the interstitial: what each one asks the network for under every stored
// consent answer and test mode, the lines it logs, and what DestroyBanner and fireInterstitial
// do at each point of a placement's life.

#include "game/ads/AdMobBannerBottom.hpp"
#include "game/ads/AdMobBannerTop.hpp"
#include "game/ads/AdMobInterstitial.hpp"
#include "tests/game/ads/AdsTestWorld.hpp"

using namespace hm;
using namespace hm::test;
using hm::ads::AdFormat;
using hm::ads::AdPosition;
using hm::ads::AdSize;

namespace {

// Builds the scene as JSON text, with the flags written in as literals. AdMobBannerTop's
// AdMobManager field is deliberately wired to the bottom banner: a test that later finds the real
// manager there, or null, knows that the placement looked the object up itself and did not keep
// what the scene gave it.
std::string placementsScene(bool testing, bool incognito, bool withManager = true) {
    // The manager's text carries its own trailing comma, so dropping the whole string when
    // withManager is false still leaves a valid object list.
    std::string manager = R"({"id": "mgr", "name": "AdMobManager",
        "components": [{"type": "AdMobManager", "fields": {"isTesting": )" +
                          std::string(testing ? "true" : "false") + "}}]},";
    return R"({"scene": "Ads", "objects": [)" + (withManager ? manager : std::string()) + R"(
        {"id": "top", "name": "AdMobBannerTop", "components": [{"type": "AdMobBannerTop", "fields": {"AdMobManager": "@bottom"}}]},
        {"id": "bottom", "name": "AdMobBannerBottom",
         "components": [{"type": "AdMobBannerBottom", "fields": {"incognitoMode": )" +
           std::string(incognito ? "true" : "false") + R"(}}]},
        {"id": "inter", "name": "AdMobInterstitial", "components": [{"type": "AdMobInterstitial"}]}
    ]})";
}

// What one placement is expected to do at start.
struct Expect {
    // The text must match the log exactly, since it is compared as a whole line.
    const char* consentLine; // "" when the branch writes none
    bool npa;
};

// Counts interstitial shows only, because the network's list of shows is not limited to one
// format.
long interstitialShows(AdsTestWorld& w) {
    const auto shows = w.network().shows();
    return std::count_if(shows.begin(), shows.end(),
                         [](const auto& s) { return s.format == AdFormat::Interstitial; });
}

} // namespace

// Of the stored answers tried here only -1 counts as a refusal: absent, 0, 1 and 2 all lead to
// personalised requests. Incognito changes the bottom banner alone, and there it has the same
// effect as a refusal, even with GDPR 1 or 2.
TEST(AdPlacements, RequestsAndLogLinesFollowConsentTestModeAndIncognito) {
    struct Case {
        const char* name;
        std::optional<int> gdpr;
        bool testing;
        bool incognito;
        Expect top, bottom, inter;
    };
    // Under a refusal the top banner and the interstitial log nothing about consent, while the
    // bottom banner writes a line of its own, so it needs a separate expectation.
    const Expect personalTop{"targetted ad banner top", false},
        personalBottom{"targetted ad banner bottom", false},
        personalInter{"targetted ad interstitial", false}, refused{"", true},
        refusedBottom{"Not personalized banner", true};
    const Case cases[] = {
        {"GDPR absent", std::nullopt, false, false, personalTop, personalBottom, personalInter},
        {"GDPR 0 (not answered)", 0, false, false, personalTop, personalBottom, personalInter},
        {"GDPR -1", -1, false, false, refused, refusedBottom, refused},
        {"GDPR 1", 1, false, false, personalTop, personalBottom, personalInter},
        {"GDPR 2", 2, false, false, personalTop, personalBottom, personalInter},
        {"GDPR 1, incognito bottom", 1, false, true, personalTop, refusedBottom, personalInter},
        {"GDPR absent, incognito bottom", std::nullopt, false, true, personalTop, refusedBottom,
         personalInter},
        {"GDPR -1, test mode", -1, true, false, refused, refusedBottom, refused},
        {"GDPR 1, test mode", 1, true, false, personalTop, personalBottom, personalInter},
        {"GDPR 2, test mode, incognito", 2, true, true, personalTop, refusedBottom, personalInter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new world, so the log, the requests and the initialisations counted
        // below belong to that case alone.
        AdsTestWorld w(c.gdpr);
        w.open(placementsScene(c.testing, c.incognito));
        // One step starts the placements and sends their requests. The loads would be reported in
        // the following step, so no load event mixes with the lines compared here.
        w.step();

        const std::string mode = std::string("test mode ") + (c.testing ? "True" : "False");
        // In test mode both banners ask for the same unit, but only the top one writes its unit to
        // the log.
        const std::string bannerUnit = c.testing ? "test-banner" : "unit-top";
        Lines expected{mode, "Show banner top " + bannerUnit};
        // Reading the first character of consentLine tells an empty string from a real one, so a
        // branch that logs nothing adds only the load line. For GDPR -1 outside test mode the full
        // log is eight lines: three for the top banner, three for the bottom one and two for the
        // interstitial.
        auto place = [&](const Expect& e) {
            if (*e.consentLine) expected.push_back(e.consentLine);
            expected.push_back("Load bannner");
        };
        // The order top, bottom, interstitial is the order of the objects in the scene, and the
        // requests checked further down are expected in it too. The top banner's mode line is
        // already in the initial list; the other two are added before their placement.
        place(c.top);
        expected.push_back(mode);
        place(c.bottom);
        expected.push_back(mode);
        place(c.inter);
        EXPECT_EQ(w.take(), expected);

        const auto requests = w.network().requests();
        // This has to stop the test on failure, because the loop below indexes three requests.
        ASSERT_EQ(requests.size(), 3u);
        const std::pair<const char*, const char*> units[] = {{"unit-top", "test-banner"},
                                                             {"unit-bottom", "test-banner"},
                                                             {"unit-interstitial", "test-interstitial"}};
        // Kept in the same order as units, so one index picks a placement's unit, its expectation
        // and its request.
        const Expect* expects[] = {&c.top, &c.bottom, &c.inter};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const auto& r = requests[i];
            EXPECT_EQ(r.unitId, c.testing ? units[i].second : units[i].first);
            if (c.testing) {
                // The test-device request replaces the consent request: no "npa" extra.
                EXPECT_TRUE(r.request.extras.empty());
                EXPECT_EQ(r.request.testDevices, Lines{kDevice});
            } else {
                EXPECT_TRUE(r.request.testDevices.empty());
                // The whole map is compared, so a refused request must carry npa and no other
                // extra.
                if (expects[i]->npa)
                    EXPECT_EQ(r.request.extras, (std::map<std::string, std::string>{{"npa", "1"}}));
                else
                    EXPECT_TRUE(r.request.extras.empty());
            }
        }
        // The manager and each placement initialise with the shared app id.
        EXPECT_EQ(w.network().initializations(), (Lines{"app-main", "app-main", "app-main", "app-main"}));
    }
}

// Follows a placement over two steps: the request goes out in the first and the load is reported
// in the second, which is also when the banners appear without any further call.
TEST(AdPlacements, BannersShowOnceLoadedWithTheirSizeAndPosition) {
    AdsTestWorld w;
    w.open(placementsScene(false, false));
    w.step();
    EXPECT_TRUE(w.ads.visibleBanners().empty());
    // Drops the start-up lines so that the next take holds only what the second step logged.
    w.take();
    w.step();
    // Three loads are reported but only two ads are on screen below, since the interstitial waits
    // to be fired.
    EXPECT_EQ(w.take(), (Lines{"HandleAdLoaded event received", "HandleAdLoaded event received",
                               "HandleAdLoaded event received"}));
    const auto onScreen = w.ads.visibleBanners();
    ASSERT_EQ(onScreen.size(), 2u);
    EXPECT_EQ(onScreen[0].unitId, "unit-top");
    EXPECT_EQ(onScreen[0].position, AdPosition::Top);
    EXPECT_EQ(onScreen[0].size, AdSize::banner());
    EXPECT_EQ(onScreen[1].unitId, "unit-bottom");
    EXPECT_EQ(onScreen[1].position, AdPosition::Bottom);
    // The bottom banner's size depends on the screen, so the expected value is resolved for 1920
    // by 1080, whereas the top banner has a fixed size.
    EXPECT_EQ(onScreen[1].size, AdSize::smartBanner().resolved(1920, 1080));
    // The scene-set manager reference is replaced by the object named "AdMobManager".
    EXPECT_EQ(w.component<game::ads::AdMobBannerTop>("AdMobBannerTop").AdMobManager.get(),
              w.world.find("AdMobManager"));
}

TEST(AdPlacements, FailedLoadIsLoggedAndNotRetried) {
    AdsTestWorld w;
    // The behaviour must be set before the first step, because that step sends the requests.
    w.network().changeAll([](ads::AdBehaviour& b) {
        b.fill = false;
        b.noFillMessage = "No fill";
    });
    w.open(placementsScene(false, false));
    w.step();
    w.take();
    // Thirty more frames leave room for a retry. The three messages and the unchanged total of
    // three requests show that none was made.
    w.step(30);
    EXPECT_EQ(w.take(), Lines(3, "HandleFailedToReceiveAd event received with message: No fill"));
    EXPECT_EQ(w.network().requests().size(), 3u);
    EXPECT_TRUE(w.ads.visibleBanners().empty());
    // After a failed load a fire writes its own line and stops there, with nothing handed to the
    // network.
    w.component<game::ads::AdMobInterstitial>("AdMobInterstitial").fireInterstitial();
    EXPECT_EQ(w.take(), Lines{"fireInterstitial"});
    EXPECT_EQ(interstitialShows(w), 0);
}

TEST(AdPlacements, BannerClickEventsAreLogged) {
    AdsTestWorld w;
    ads::AdBehaviour clicked;
    clicked.clickBanner = true;
    clicked.leavesApplication = true;
    w.network().setBehaviour(AdFormat::Banner, clicked);
    w.open(placementsScene(false, false));
    // The first step requests and the second loads and shows, so the click events come in the
    // third, after the log has been emptied.
    w.step(2);
    w.take();
    w.step();
    const Lines oneBanner{"HandleAdOpened event received", "HandleAdLeavingApplication event received",
                          "HandleAdClosed event received"};
    Lines both = oneBanner;
    // All three events of one banner are expected before the first event of the other; they do not
    // interleave.
    both.insert(both.end(), oneBanner.begin(), oneBanner.end());
    EXPECT_EQ(w.take(), both);
}

TEST(AdPlacements, InterstitialIsShownOnceAfterOneLoad) {
    AdsTestWorld w;
    w.open(placementsScene(false, false));
    auto& inter = w.component<game::ads::AdMobInterstitial>("AdMobInterstitial");
    inter.fireInterstitial(); // before it has started: nothing to show
    w.step();
    inter.fireInterstitial(); // requested, not loaded yet
    // Only the last line is compared because the start-up lines are in the same batch. Had the ad
    // been ready, the line about trying to show it would have come last.
    EXPECT_EQ(w.take().back(), "fireInterstitial");
    w.step();
    w.take();
    EXPECT_EQ(interstitialShows(w), 0) << "an early fire is not remembered";

    inter.fireInterstitial();
    // This second fire falls in the same frame, before the opened and closed events arrive, and
    // already finds nothing to show. The ad is therefore used up by the call itself, not by its
    // close event.
    inter.fireInterstitial();
    EXPECT_EQ(w.take(),
              (Lines{"fireInterstitial", "TRY to show interstitial because is ready", "fireInterstitial"}));
    w.step();
    EXPECT_EQ(w.take(), (Lines{"HandleAdOpened event received", "HandleAdClosed event received"}));
    w.step(30);
    inter.fireInterstitial();
    EXPECT_EQ(w.take(), Lines{"fireInterstitial"});
    EXPECT_EQ(interstitialShows(w), 1);
    EXPECT_EQ(w.network().requests(AdFormat::Interstitial).size(), 1u) << "no new request after the show";
}

TEST(AdPlacements, DestroyBannerAtEachPointOfItsLife) {
    enum class When { BeforeStart, WhileLoading, AfterLoaded };
    for (When when : {When::BeforeStart, When::WhileLoading, When::AfterLoaded}) {
        SCOPED_TRACE(static_cast<int>(when));
        AdsTestWorld w;
        w.open(placementsScene(false, false));
        // Looks the components up at the time of the call, so the same lambda serves all three
        // moments.
        auto destroyBoth = [&] {
            w.component<game::ads::AdMobBannerTop>("AdMobBannerTop").DestroyBanner();
            w.component<game::ads::AdMobBannerBottom>("AdMobBannerBottom").DestroyBanner();
        };
        if (when == When::BeforeStart) destroyBoth();
        w.step();
        // At this point the requests are out but their loads have not been reported, which is what
        // separates this case from the other two.
        if (when == When::WhileLoading) destroyBoth();
        w.step();
        if (when == When::AfterLoaded) {
            EXPECT_EQ(w.ads.visibleBanners().size(), 2u);
            destroyBoth();
        }
        w.step(60);
        EXPECT_TRUE(w.ads.visibleBanners().empty());
        // A banner destroyed before its start never asks for an ad, hence 0. In the other cases
        // each banner has made its one request, and the 60 steps above would have revealed a
        // second.
        const std::size_t bannerRequests = w.network().requests(AdFormat::Banner).size();
        EXPECT_EQ(bannerRequests, when == When::BeforeStart ? 0u : 2u)
            << "no new request after DestroyBanner";
        // This test never takes lines from the log, so the count covers everything since the scene
        // opened. Destroying a banner during its load also silences its loaded line, leaving 1
        // instead of 3.
        const Lines log = w.world.log().texts();
        const auto loadedLines = std::count(log.begin(), log.end(), "HandleAdLoaded event received");
        EXPECT_EQ(loadedLines, when == When::AfterLoaded ? 3 : 1); // the interstitial's is always there
    }
}

TEST(AdPlacements, WithoutAManagerNothingIsRequested) {
    AdsTestWorld w;
    w.open(placementsScene(false, false, /*withManager=*/false));
    w.step(3);
    EXPECT_TRUE(w.network().requests().empty());
    const auto& lines = w.world.log().lines();
    // One warning per placement is expected, and the check must stop the test before the first
    // line is read by index.
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& l : lines)
        EXPECT_EQ(l.level, core::LogLevel::Warning);
    EXPECT_NE(lines[0].text.find("AdMobBannerTop"), std::string::npos);
    // The scene had wired this field to the bottom banner, so null shows that a failed lookup
    // overwrites the reference instead of leaving the old one.
    EXPECT_EQ(w.component<game::ads::AdMobBannerTop>("AdMobBannerTop").AdMobManager.get(), nullptr);
}

TEST(AdPlacements, LeavingTheSceneTakesTheBannersOffScreen) {
    AdsTestWorld w;
    w.open(placementsScene(false, false));
    w.step(2);
    ASSERT_EQ(w.ads.visibleBanners().size(), 2u);
    ASSERT_TRUE(w.world.unloadScene("Ads"));
    w.step(2);
    EXPECT_TRUE(w.ads.visibleBanners().empty());
    // Covers the interstitial as well, which was loaded but never shown and so would not appear
    // among the visible banners.
    EXPECT_EQ(w.ads.trackedAds(), 0u);
}
