// The consent screen in front of the VR main menu, and the flat menu's consent state.

#include "game/frontend/Consent.hpp"

#include "engine/ui/MenuStateMachine.hpp"
#include "game/frontend/GDPR_SETTINGS.hpp"
#include "game/frontend/MainMenu.hpp"
#include "game/frontend/PolicyPages.hpp"
#include "tests/game/frontend/FrontendFixture.hpp"

namespace hm::test {
namespace {

using game::frontend::Consent;
using game::frontend::MainMenu;

// The consent screen with its two panels and the (inactive) main menu it hands over to.
const char* kDoor = R"({
  "scene": "Door",
  "objects": [
    { "id": "consent", "name": "Consent",
      "components": [ { "type": "Consent",
                        "fields": { "MainMenu": "@menu", "Localization": "@first", "AdsChoose": "@choice" } } ],
      "children": [ { "id": "first", "name": "Localization" }, { "id": "choice", "name": "AdsChoose" } ] },
    { "id": "menu", "name": "MainMenu", "active": false,
      "components": [ { "type": "MainMenu",
                        "fields": { "Consent": "@consent", "GDPRSettings": "@entry", "Elements": ["@title"] } } ],
      "children": [
        { "id": "entry", "name": "ConsentSettingsEntry" },
        { "id": "title", "name": "Title",
          "components": [ { "type": "MainMenuElement", "fields": { "condition1": "Start" } } ] },
        { "name": "Loading", "components": [ { "type": "Text", "fields": { "text": "5" } } ] } ] }
  ]
})";

// No GDPR value is passed to the world, so both keys are missing and read as 0. The test then
// walks the whole first run: manageConsent swaps the panels, then setConsent stores the answer and
// hands over to the menu.
TEST(Consent, AFreshInstallAsksAndTheAnswerOpensTheMenu) {
    FrontendWorld w;
    // VR has to be on beforehand, or the check that the consent screen turned it off would prove
    // nothing.
    w.xr().loadDevice("cardboard");
    w.xr().setEnabled(true);
    w.open(kDoor);
    w.step();
    EXPECT_TRUE(w.logged("GDPR 0"));
    EXPECT_TRUE(w.logged("EuropeUser 0"));
    EXPECT_FALSE(w.shown("MainMenu"));
    EXPECT_FALSE(w.shown("AdsChoose"));
    EXPECT_TRUE(w.shown("Localization"));
    EXPECT_TRUE(w.xr().enabled()) << "VR goes off one frame after the empty device is asked for";
    w.step();
    EXPECT_EQ(w.xr().loadedDeviceName(), "");
    EXPECT_FALSE(w.xr().enabled());

    w.call<Consent>("Consent", "manageConsent");
    EXPECT_FALSE(w.shown("Localization"));
    EXPECT_TRUE(w.shown("AdsChoose"));
    w.call<Consent>("Consent", "setConsent", -1);
    // The fallback 99 differs from the expected answer, so a missing key cannot pass for a stored
    // -1.
    EXPECT_EQ(w.prefs().getInt("GDPR", 99), -1);
    EXPECT_FALSE(w.prefs().hasKey("EuropeUser")) << "the direct path leaves the Europe flag alone";
    EXPECT_TRUE(w.shown("MainMenu"));
    EXPECT_FALSE(w.shown("Consent"));
    // setConsent has just made the menu active; this frame lets it start before its state and
    // title are checked.
    w.step();
    EXPECT_EQ(w.component<MainMenu>("MainMenu").state, "Graphic") << "the menu started";
    EXPECT_TRUE(w.shown("Title"));
}

// europeMenu opens the same AdsChoose panel as manageConsent but changes what setConsent writes:
// EuropeUser becomes 1 alongside the answer.
TEST(Consent, TheEuropePathIsRememberedWithTheAnswer) {
    FrontendWorld w;
    w.open(kDoor);
    w.step();
    w.call<Consent>("Consent", "europeMenu");
    EXPECT_FALSE(w.shown("Localization"));
    EXPECT_TRUE(w.shown("AdsChoose"));
    w.call<Consent>("Consent", "setConsent", 1);
    EXPECT_EQ(w.prefs().getInt("EuropeUser"), 1);
    EXPECT_EQ(w.prefs().getInt("GDPR"), 1);
}

// A later start skips the question in its first frame; the consent-settings entry of the menu
// is there only for players who allowed personalised ads. With no answer (0) the question is
// asked, and the menu opens once it is answered (here with 0 again, which still counts as none).
struct StoredAnswer {
    // Value under "GDPR" before the scene opens, and the answer given again when the question is
    // asked.
    int gdpr;
    // True when the first frame already hides Consent and shows MainMenu.
    bool skipsTheQuestion;
    bool showsTheEntry;
};

class ASecondStart : public ::testing::TestWithParam<StoredAnswer> {};

TEST_P(ASecondStart, SkipsTheQuestionAndShowsTheEntryOnlyForConsent) {
    const StoredAnswer& c = GetParam();
    // The constructor writes the value before the scene is opened, so the very first frame can
    // already find it.
    FrontendWorld w(c.gdpr);
    w.open(kDoor);
    w.step();
    EXPECT_TRUE(w.logged("GDPR " + std::to_string(c.gdpr)));
    EXPECT_EQ(!w.shown("Consent"), c.skipsTheQuestion);
    EXPECT_EQ(w.shown("MainMenu"), c.skipsTheQuestion);
    // With 0 the menu is still hidden here, so the question is answered and one more frame run.
    // Both kinds of case then meet the same checks below; the skipping ones have had a single
    // frame in total.
    if (!c.skipsTheQuestion) {
        w.call<Consent>("Consent", "setConsent", c.gdpr);
        w.step();
    }
    EXPECT_EQ(w.component<MainMenu>("MainMenu").state, "Graphic") << "the menu started in that frame";
    EXPECT_TRUE(w.shown("Title"));
    EXPECT_EQ(w.shown("ConsentSettingsEntry"), c.showsTheEntry);
}

// The values 2 and 7 separate two rules: a nonzero answer is enough to skip the question, while
// the settings entry needs exactly 1.
INSTANTIATE_TEST_SUITE_P(Consent, ASecondStart,
                         ::testing::Values(StoredAnswer{-1, true, false}, StoredAnswer{0, false, false},
                                           StoredAnswer{1, true, true}, StoredAnswer{2, true, false},
                                           StoredAnswer{7, true, false}),
                         [](const auto& info) {
                             const int g = info.param.gdpr;
                             // Test names may not contain a minus sign, so -1 becomes "minus1".
                             return g < 0 ? "minus" + std::to_string(-g) : std::to_string(g);
                         });

TEST(Consent, TheMenuReopensTheChoiceAndANewAnswerReplacesTheOld) {
    // The stored answer has to be 1, since the settings entry that leads back to the choice is
    // hidden for the other answers.
    FrontendWorld w(1);
    w.open(kDoor);
    w.step();
    ASSERT_TRUE(w.shown("ConsentSettingsEntry"));
    // No frame runs after this call: the screens have swapped by the time it returns. It goes
    // straight to AdsChoose, past the Localization panel that a first run begins with.
    w.call<MainMenu>("MainMenu", "consentSettings");
    EXPECT_TRUE(w.shown("Consent"));
    EXPECT_TRUE(w.shown("AdsChoose"));
    EXPECT_FALSE(w.shown("Localization"));
    w.call<Consent>("Consent", "setConsent", -1);
    EXPECT_EQ(w.prefs().getInt("GDPR"), -1);
    EXPECT_FALSE(w.shown("Consent"));
    EXPECT_TRUE(w.shown("MainMenu"));
}

TEST(Consent, ThePolicyLinksOpenThePagesOnTheConfiguredSites) {
    FrontendWorld w;
    auto& pages = w.world.service<game::frontend::PolicyPages>();
    // The sites are given without a trailing slash because the page paths appended to them begin
    // with one.
    pages.adNetworkSite = "https://ads.example.org";
    pages.makerSite = "https://maker.example.net";
    w.open(kDoor);
    w.step();
    w.call<Consent>("Consent", "admobGDPRPolicyRedirect");
    w.call<Consent>("Consent", "privacyPolicy");
    // The list is compared whole, so the order of the two calls counts and an extra page would
    // fail the test.
    EXPECT_EQ(w.world.service<app::Application>().openedUrls(),
              (std::vector<std::string>{"https://ads.example.org/about/company/user-consent-policy/",
                                        "https://maker.example.net/privacy/privacy_policy.html"}));
}

// ---- the flat menu's consent state ---------------------------------------------------------------

const char* kFlatMenu = R"({
  "scene": "Flat",
  "objects": [
    { "id": "menu", "name": "Menu",
      "components": [ { "type": "MenuStateMachine", "fields": { "initialState": "LANGUAGE" } } ],
      "children": [
        { "name": "LANGUAGE" },
        { "name": "GDPR_SETTINGS",
          "components": [ { "type": "GDPR_SETTINGS", "fields": { "menuStateMachine": "@menu/MenuStateMachine" } } ] },
        { "name": "NOTICE" } ] }
  ]
})";

struct FlatCase {
    // Unset means the key is not written at all, which is a different case from a stored 0
    // although both are logged as 0.
    std::optional<int> gdpr;
    bool debug;
    // The state expected once GDPR_SETTINGS has been entered: itself when it waits for an answer,
    // NOTICE when it passes on.
    const char* stateAfter;
};

class FlatConsentState : public ::testing::TestWithParam<FlatCase> {};

TEST_P(FlatConsentState, PassesOnToTheNoticeOnceAnswered) {
    const FlatCase& c = GetParam();
    FrontendWorld w(c.gdpr);
    w.open(kFlatMenu);
    // Set before the state is entered, because the decision falls on entry.
    w.component<game::frontend::GDPR_SETTINGS>("GDPR_SETTINGS").GBPR_DEBUG = c.debug;
    w.step();
    auto& menu = w.component<ui::MenuStateMachine>("Menu");
    EXPECT_EQ(menu.currentState(), "LANGUAGE");
    // Drops what was logged so far, so the "GDPR" line checked below must come from entering the
    // state.
    w.world.log().clearCaptured();
    menu.setState("GDPR_SETTINGS");
    // Checked before another frame runs: passing on to NOTICE happens inside the setState call
    // itself.
    EXPECT_EQ(menu.currentState(), c.stateAfter);
    EXPECT_TRUE(w.logged("GDPR " + std::to_string(c.gdpr.value_or(0))));
    // A further frame must change nothing: a waiting state keeps waiting, and NOTICE is not left
    // again.
    w.step();
    EXPECT_EQ(menu.currentState(), c.stateAfter);
}

// Here -1, 1 and 2 count as answers and 5 does not, unlike the consent screen above, where even 7
// skips the question. The debug flag holds the state although 2 is stored.
INSTANTIATE_TEST_SUITE_P(Consent, FlatConsentState,
                         ::testing::Values(FlatCase{std::nullopt, false, "GDPR_SETTINGS"},
                                           FlatCase{0, false, "GDPR_SETTINGS"}, FlatCase{-1, false, "NOTICE"},
                                           FlatCase{1, false, "NOTICE"}, FlatCase{2, false, "NOTICE"},
                                           FlatCase{2, true, "GDPR_SETTINGS"},
                                           FlatCase{5, false, "GDPR_SETTINGS"}),
                         [](const auto& info) {
                             const auto& g = info.param.gdpr;
                             const std::string stored = !g       ? "Unset"
                                                        : *g < 0 ? "Minus" + std::to_string(-*g)
                                                                 : std::to_string(*g);
                             // Names must be unique within the suite, and 2 occurs twice: the
                             // suffix gives "Gdpr2" and "Gdpr2Debug". A stored -1 gives
                             // "GdprMinus1".
                             return "Gdpr" + stored + (info.param.debug ? "Debug" : "");
                         });

} // namespace
} // namespace hm::test
