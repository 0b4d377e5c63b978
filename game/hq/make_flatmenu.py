#!/usr/bin/env python3
"""Writes scenes/FlatMenu.scene.json, the flat (touch-operated) front door with the HQ.

The menu is one object whose children are its screens; a MenuStateMachine on it shows one at a
time, MenuManager (the settings flow) and HQMenu (the HQ) sit beside it. Screens share a look and
a dozen kinds of rows, so the file is generated rather than written by hand: change a screen here
and run

    python3 game/hq/make_flatmenu.py            # writes scenes/FlatMenu.scene.json

Layout: a screen-space canvas of 1280 x 720 units (the window's size at scale 1); every element
is anchored to the centre, so a larger screen shows the same layout with more margin. The top
and bottom 60 units stay free for the ad banners.

Texts: labels carry a LocalizedText key; the string table below holds each key in English and
German. Texts the screens' components write (balances, mission descriptions) are keyed by their
English text, so English needs no entry for them.
"""

import argparse
import json
import os

WHITE = [0.9, 0.9, 0.9, 1]
GREY = [0.62, 0.63, 0.68, 1]
RED = [0.72, 0.1, 0.08, 1]
BACKDROP = [0.03, 0.035, 0.05, 1]
BUTTON = [0.45, 0.07, 0.06, 1]
QUIET = [0.2, 0.21, 0.25, 1]  # buttons that lead away from the flow (policy, quit, back)
TOGGLE = [1, 1, 1, 1]  # toggles take their look from the sprite (default or selected)

# ---- the string table -------------------------------------------------------------------------
STRINGS = {}


def tr(key, english, german):
    """Registers a key's two texts and returns the English one (the text before any language)."""
    STRINGS[key] = {"English": english, "German": german}
    return english


# Texts the components write, keyed by their English text (English needs no entry).
DYNAMIC_GERMAN = {
    "Find and secure package. Reward 200.": "Finde und sichere das Paket. Belohnung 200.",
    "Kill all enemies. Reward 1000.": "Töte alle Gegner. Belohnung 1000.",
    "Unlock this mission for 5000 gems. Currently you have {0} gems":
        "Schalte diese Mission für 5000 Edelsteine frei. Du hast gerade {0} Edelsteine",
    "Currently you have {0} gems. Do you want to watch video ad and get 200 gems ?":
        "Du hast gerade {0} Edelsteine. Möchtest du ein Werbevideo ansehen und 200 Edelsteine bekommen?",
    "YOU need to reach level 10 to hire new soldiers": "DU musst Stufe 10 erreichen, um neue Soldaten anzuheuern",
}


# ---- building blocks: instances of the scene's templates -----------------------------------------
def at(pos=None, size=None, anchor=None, pivot=None):
    f = {}
    if anchor is not None:
        f["anchorMin"] = list(anchor)
        f["anchorMax"] = list(anchor)
    if pivot is not None:
        f["pivot"] = list(pivot)
    if pos is not None:
        f["anchoredPosition"] = list(pos)
    if size is not None:
        f["sizeDelta"] = list(size)
    return f


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "fields": {
        "anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
        "anchoredPosition": list(pos), "sizeDelta": list(size)}}


def stretch():
    return {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}


def call(target, method, arg=None):
    c = {"target": target, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def instance(template, name, overrides, id=None, active=None, extra_components=None):
    o = {"instance": "template:" + template}
    if id:
        o["id"] = id
    o["name"] = name
    if active is not None:
        o["active"] = active
    o["overrides"] = overrides
    if extra_components:
        o["components"] = extra_components
    return o


def label(name, key, english, german, pos, size, font=26, color=WHITE, id=None, anchor=(0.5, 0.5),
          pivot=(0.5, 0.5)):
    """A localised text that ignores the pointer."""
    tr(key, english, german)
    ov = {"RectTransform": at(pos, size, None if anchor == (0.5, 0.5) else anchor,
                              None if pivot == (0.5, 0.5) else pivot),
          "LocalizedText/key": key}
    text = {}
    if font != 26:
        text["fontSize"] = font
    if color != WHITE:
        text["color"] = color
    if text:
        ov["Text"] = text
    return instance("Label", name, ov, id)


def value(id, name, pos, size, font=30, color=WHITE, text="", anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    """A text that a component fills in (a balance, a price, a version line)."""
    ov = {"RectTransform": at(pos, size, None if anchor == (0.5, 0.5) else anchor,
                              None if pivot == (0.5, 0.5) else pivot)}
    t = {}
    if font != 30:
        t["fontSize"] = font
    if color != WHITE:
        t["color"] = color
    if text:
        t["text"] = text
    if t:
        ov["Text"] = t
    return instance("Value", name, ov, id)


def button(id, name, calls, pos, size=(320, 76), key=None, english="", german="", color=BUTTON, font=28,
           active=True, extra=None, plain_text=None):
    """A button with its label on the same object; `calls` run in order on a click or a tap."""
    template = "Button" if color == BUTTON else "QuietButton" if color == QUIET else "Toggle"
    if not key:
        template = "NameButton"
    ov = {"RectTransform": at(pos, None if tuple(size) == {"Toggle": (200, 68)}.get(template, (320, 76)) else size),
          "Button/onClick": calls}
    if key:
        tr(key, english, german)
        ov["LocalizedText/key"] = key
    else:
        ov["Text/text"] = plain_text or english
    default_font = 24 if template in ("Toggle",) else 28
    if font != default_font:
        ov["Text/fontSize"] = font
    if template == "NameButton" and color != BUTTON:
        ov["Image/color"] = color
    return instance(template, name, ov, id, None if active else False, extra)


def screen(name, children, components=(), id=None, backdrop=BACKDROP, blocks=False, active=False):
    """A screen: a child of the menu, full size, on its own backdrop. An overlay's backdrop (blocks)
    takes the pointer so the screen under it cannot be pressed through it."""
    o = {"instance": "template:Screen"}
    if id:
        o["id"] = id
    o["name"] = name
    if active:
        o["active"] = True
    if backdrop != BACKDROP or blocks:
        o["overrides"] = {"Backdrop/Image": {"color": backdrop, "raycastTarget": blocks}}
    if components:
        o["components"] = list(components)
    o["children"] = children
    return o


def title(screen_name, key, english, german, font=48, color=RED, y=262):
    tr(key, english, german)
    ov = {"LocalizedText/key": key}
    if font != 48:
        ov["Text/fontSize"] = font
    if y != 262:
        ov["RectTransform/anchoredPosition"] = [0, y]
    return instance("Title", screen_name + " Title", ov)


TEMPLATES = {
    "Screen": {"name": "Screen", "active": False, "components": [stretch()], "children": [
        {"name": "Backdrop", "components": [stretch(), {"type": "Image", "fields": {
            "color": BACKDROP, "raycastTarget": False}}]}]},
    "Title": {"name": "Title", "components": [
        rect((0, 262), (1100, 70)),
        {"type": "Text", "fields": {"fontSize": 48, "color": RED, "raycastTarget": False}},
        {"type": "LocalizedText"}]},
    "Label": {"name": "Label", "components": [
        rect(), {"type": "Text", "fields": {"fontSize": 26, "color": WHITE, "raycastTarget": False}},
        {"type": "LocalizedText"}]},
    "Value": {"name": "Value", "components": [
        rect(), {"type": "Text", "fields": {"fontSize": 30, "color": WHITE, "raycastTarget": False}}]},
    "Button": {"name": "Button", "components": [
        rect((0, 0), (320, 76)), {"type": "Image", "fields": {"color": BUTTON}}, {"type": "Button"},
        {"type": "Text", "fields": {"fontSize": 28, "color": WHITE}}, {"type": "LocalizedText"}]},
    # Buttons that lead away from the flow (back, close, policy, quit).
    "QuietButton": {"instance": "template:Button", "overrides": {"Image/color": QUIET}},
    # Toggles show their state through the sprite (default or selected) that SETTINGS gives them.
    "Toggle": {"instance": "template:Button", "overrides": {
        "RectTransform/sizeDelta": [200, 68], "Image": {"color": TOGGLE, "sprite": "sprite:ButtonDefault"},
        "Text/fontSize": 24}},
    # A button whose label is a name, the same in every language ("English", "Deutsch").
    "NameButton": {"name": "Button", "components": [
        rect((0, 0), (320, 76)), {"type": "Image", "fields": {"color": BUTTON}}, {"type": "Button"},
        {"type": "Text", "fields": {"fontSize": 28, "color": WHITE}}]},
}


MENU = "@menu/MenuStateMachine"
MANAGER = "@menu/MenuManager"
HQ = "@menu/HQMenu"


def hq(method, arg=None):
    return call(HQ, method, arg)


def back_to(state):
    return hq("setState", state)


# ---- the screens ------------------------------------------------------------------------------
def language():
    def choose(lang):
        return [call(MANAGER, "setLanguage", lang), call(MANAGER, "setState", "GDPR_SETTINGS")]
    return screen("LANGUAGE", active=True, children=[
        label("Language Title", "title.game", "HOLLOWMERE", "HOLLOWMERE", (0, 200), (1000, 100), 64, RED),
        label("Language Prompt", "language.prompt", "Choose your language", "Wähle deine Sprache",
              (0, 60), (900, 50), 30),
        button("englishButton", "English Button", choose("English"), (-180, -60), plain_text="English"),
        button("deutschButton", "Deutsch Button", choose("German"), (180, -60), plain_text="Deutsch"),
    ])


def consent():
    def answer(gdpr):
        return [call(MANAGER, "setGDPR", gdpr), call(MANAGER, "setState", "NOTICE")]
    return screen("GDPR_SETTINGS", [
        title("Consent", "consent.title", "Ads and your data", "Werbung und deine Daten"),
        label("Consent Text", "consent.text",
              "Hollowmere is free and shows ads. May the ad network use data about how you use this phone to "
              "show you ads that suit you? Either way you get the same game.",
              "Hollowmere ist kostenlos und zeigt Werbung. Darf das Werbenetzwerk Daten darüber, wie du dieses "
              "Handy nutzt, verwenden, um dir passende Werbung zu zeigen? So oder so bekommst du dasselbe Spiel.",
              (0, 110), (1000, 170), 26),
        button("personalisedButton", "Personalised Ads Button", answer(1), (-240, -70), (440, 80),
               "consent.yes", "Personalised ads", "Personalisierte Werbung", font=26),
        button("nonPersonalisedButton", "Non Personalised Ads Button", answer(-1), (240, -70), (440, 80),
               "consent.no", "Non-personalised ads", "Nicht personalisierte Werbung", font=26),
        button("privacyButton", "Privacy Policy Button", [call(MANAGER, "privacyPolicyRedirect")], (0, -190),
               (360, 64), "consent.privacy", "Privacy policy", "Datenschutzerklärung", QUIET, 24),
    ], [{"type": "GDPR_SETTINGS", "fields": {"menuStateMachine": MENU, "GBPR_DEBUG": False}}])


def notice():
    return screen("NOTICE", [
        title("Notice", "notice.title", "Notice", "Hinweis"),
        label("Notice Text", "notice.text",
              "New in this version: the HQ. Earn gems by watching videos, raise your health in the store and "
              "unlock the mission Kill them all.",
              "Neu in dieser Version: das HQ. Verdiene Edelsteine mit Videos, erhöhe deine Gesundheit im "
              "Laden und schalte die Mission Töte sie alle frei.",
              (0, 90), (1000, 170), 28),
        button("noticeOkButton", "Notice OK Button", [call("@notice/NOTICE", "setNoticeWasShown")], (0, -120),
               (300, 90), "common.ok", "OK", "OK", font=40),
    ], [{"type": "NOTICE", "fields": {"menuStateMachine": MENU}}], id="notice")


QUALITY = [("Very Low", "Sehr niedrig"), ("Low", "Niedrig"), ("Medium", "Mittel"), ("High", "Hoch"),
           ("Very High", "Sehr hoch"), ("Ultra", "Ultra")]


def settings():
    def toggle(id, name, method, arg, x, y, key, en, de, width=200):
        return button(id, name, [call("@settings/SETTINGS", method, arg)], (x, y), (width, 68), key, en, de,
                      TOGGLE, 24)
    quality = [toggle("quality%d" % i, "Quality %d Button" % i, "changeGraphicLevel", i, -490 + 196 * i, 130,
                      "quality.%d" % i, en, de, 184) for i, (en, de) in enumerate(QUALITY)]
    rows = [
        label("Quality Label", "settings.quality", "Graphics quality", "Grafikqualität", (0, 200), (900, 44), 28,
              GREY),
        label("VR Label", "settings.vr", "VR viewer", "VR-Brille", (-320, 20), (320, 44), 28, GREY),
        toggle("vrOn", "VR On Button", "changeVRMode", 1, -40, 20, "common.on", "On", "An"),
        toggle("vrOff", "VR Off Button", "changeVRMode", 0, 180, 20, "common.off", "Off", "Aus"),
        label("Gamepad Label", "settings.gamepad", "Gamepad", "Gamepad", (-320, -80), (320, 44), 28, GREY),
        toggle("padOn", "Gamepad On Button", "changeGamepadMode", 1, -40, -80, "common.on", "On", "An"),
        toggle("padOff", "Gamepad Off Button", "changeGamepadMode", 0, 180, -80, "common.off", "Off", "Aus"),
        button("settingsContinue", "Settings Continue Button",
               [call("@settings/SETTINGS", "setState", "SETTINGS_SUMMARY")], (0, -210), (340, 80),
               "common.continue", "Continue", "Weiter"),
    ]
    return screen("SETTINGS", [title("Settings", "settings.title", "Settings", "Einstellungen")] + quality + rows,
                  [{"type": "SETTINGS", "fields": {
                      "settingsStateMachine": MENU,
                      "qualityLevelButtons": ["@quality%d" % i for i in range(len(QUALITY))],
                      "buttonDefaultSprite": "sprite:ButtonDefault", "buttonSelectedSprite": "sprite:ButtonSelected",
                      "VRButtonOn": "@vrOn", "VRButtonOff": "@vrOff",
                      "GamepadButtonOn": "@padOn", "GamepadButtonOff": "@padOff"}}], id="settings")


def summary():
    def row(id, key, en, de, y):
        o = label(id[0].upper() + id[1:], key, en, de, (0, y), (1000, 60), 24, WHITE, id=id)
        o["active"] = False
        return o
    return screen("SETTINGS_SUMMARY", [
        title("Summary", "summary.title", "Ready", "Bereit"),
        label("Summary Intro", "summary.intro", "Your settings are stored. This is how the levels will play:",
              "Deine Einstellungen sind gespeichert. So werden die Level gespielt:", (0, 180), (1000, 50), 26, GREY),
        label("Summary Touch", "summary.touch",
              "Move and look with the touch controls, or with the viewer's gaze when VR is on.",
              "Bewegen und Umsehen mit der Touch-Steuerung, mit VR über deinen Blick durch die Brille.",
              (0, 115), (1000, 60), 24),
        row("vrRow", "summary.vr", "VR on: put the phone in the viewer when a level starts.",
            "VR an: Lege das Handy in die Brille, wenn ein Level beginnt.", 45),
        row("gyroRow", "summary.gyro",
            "This phone has no gyroscope: the view cannot follow your head, so turn with the touch controls.",
            "Dieses Handy hat kein Gyroskop: Die Ansicht kann deinem Kopf nicht folgen, drehe dich also mit der "
            "Touch-Steuerung.", -25),
        row("padRow", "summary.gamepad", "Gamepad on: connect it before the level starts.",
            "Gamepad an: Verbinde es, bevor das Level beginnt.", -95),
        button("summaryBack", "Summary Back Button", [call(MANAGER, "setState", "SETTINGS")], (-180, -210),
               key="common.back", english="Back", german="Zurück", color=QUIET),
        button("summaryHq", "Summary HQ Button", [back_to("MAIN")], (180, -210), key="summary.hq",
               english="To the HQ", german="Zum HQ"),
    ], [{"type": "SETTINGS_SUMMARY", "fields": {"VRRow": "@vrRow", "GyroscopeRow": "@gyroRow",
                                                 "GamepadRow": "@padRow"}}])


def main():
    col, w = 175, (330, 70)
    return screen("MAIN", [
        title("Main", "main.title", "HQ", "HQ", 56),
        button("missionsButton", "Missions Button", [back_to("MISSIONS")], (-col, 170), w, "main.missions",
               "Missions", "Missionen"),
        button("storeButton", "Store Button", [back_to("STORE")], (col, 170), w, "main.store", "Store", "Laden"),
        button("characterButton", "Character Button", [back_to("CHARACTER_DETAILS")], (-col, 85), w,
               "main.character", "Character", "Charakter"),
        button("hqSettingsButton", "HQ Settings Button", [back_to("SETTINGS")], (col, 85), w, "settings.title",
               "Settings", "Einstellungen"),
        button("freeGemsButton", "Free Gems Button", [hq("showRewardsPanel")], (-col, 0), w, "main.gems",
               "Free gems", "Gratis-Edelsteine"),
        button("otherGamesButton", "Other Games Button", [call("@otherGamesButton/OtherGames", "Redirect")],
               (col, 0), w, "main.other", "Other games", "Weitere Spiele", extra=[{"type": "OtherGames"}]),
        button("vrMenuButton", "VR Menu Button", [call("@vrMenuButton/Helpers", "loadScene", "VRMenu")],
               (-col, -85), w, "main.vrmenu", "VR menu", "VR-Menü", QUIET, extra=[{"type": "Helpers"}]),
        button("quitButton", "Quit Button", [call(MANAGER, "applicationQuit")], (col, -85), w, "main.quit",
               "Quit", "Beenden", QUIET),
        button("hqEnglishButton", "HQ English Button", [hq("setLanguage", "English")], (-110, -175), (200, 56),
               color=QUIET, font=24, plain_text="English"),
        button("hqDeutschButton", "HQ Deutsch Button", [hq("setLanguage", "German")], (110, -175), (200, 56),
               color=QUIET, font=24, plain_text="Deutsch"),
        value("assetsVersion", "AssetsVersion", (0, 72), (1000, 30), 18, GREY, anchor=(0.5, 0), pivot=(0.5, 0)),
    ], [{"type": "MAIN", "fields": {"assetVersion": 11, "AssetsVersion": "@assetsVersion"}}])


def rewards_panel():
    # Over the screen it was opened on (a later sibling draws on top); any screen change hides it.
    return screen("RewardsPanel", [
        {"name": "Rewards Box", "components": [rect((0, 0), (760, 420)), {"type": "Image", "fields": {
            "color": [0.08, 0.09, 0.12, 1], "raycastTarget": False}}]},
        label("Rewards Title", "rewards.title", "Free gems", "Gratis-Edelsteine", (0, 140), (700, 60), 40, RED),
        label("Rewards Text", "rewards.text",
              "Watch a short video and earn 200 gems. The button appears as soon as a video is ready.",
              "Sieh dir ein kurzes Video an und verdiene 200 Edelsteine. Der Knopf erscheint, sobald ein Video "
              "bereit ist.", (0, 45), (680, 110), 24),
        # Back on the main screen and recorded as the one to return to, so the reward screen's OK
        # leads there (the panel is no screen of its own to go back to).
        button("rewardButton1", "Watch Video Button",
               [hq("backToLastState"), back_to("MAIN"), hq("fireRewardedVideo")], (0, -60), (360, 76),
               "rewards.watch", "Watch video", "Video ansehen", active=False),
        button("closeRewards", "Close Rewards Button", [hq("backToLastState")], (0, -150), (260, 60),
               "common.close", "Close", "Schließen", QUIET, 24),
    ], id="rewardsPanel", backdrop=[0, 0, 0, 0.72], blocks=True)


def missions():
    mission = lambda t: [call("@missions/MISSIONS", "checkMission", t), back_to("MISSION_INFO")]
    return screen("MISSIONS", [
        title("Missions", "main.missions", "Missions", "Missionen"),
        label("Missions Text", "missions.text", "Choose your mission.", "Wähle deine Mission.", (0, 180),
              (900, 44), 26, GREY),
        button("getPackageButton", "Get Package Button", mission("GET_PACKAGE"), (0, 90), (460, 80),
               "missions.package", "Get the package", "Hol das Paket"),
        button("killAllButton", "Kill All Button", mission("KILL_ALL"), (0, -10), (460, 80), "missions.killall",
               "Kill them all", "Töte sie alle"),
        button("missionsBack", "Missions Back Button", [hq("backToLastState")], (0, -200), (300, 70),
               "common.back", "Back", "Zurück", QUIET),
    ], [{"type": "MISSIONS", "fields": {"MissionsInfoText": "@missionText", "HQMenu": "@menu"}}], id="missions")


def mission_info():
    return screen("MISSION_INFO", [
        title("Mission Info", "info.title", "Mission", "Mission"),
        value("missionText", "Mission Text", (0, 80), (1000, 120), 32),
        button("startMission", "Start Mission Button", [hq("goToMission")], (-180, -150), key="info.start",
               english="Start", german="Start"),
        button("missionInfoBack", "Mission Info Back Button", [back_to("MISSIONS")], (180, -150), key="common.back",
               english="Back", german="Zurück", color=QUIET),
    ], [{"type": "MISSION_INFO", "fields": {"MISSIONS": "@missions", "HQMenu": "@menu"}}])


def unlock_mission():
    return screen("UNLOCK_MISSION", [
        title("Unlock", "unlock.title", "Locked mission", "Gesperrte Mission"),
        value("unlockText", "Unlock Text", (0, 70), (1000, 130), 30),
        button("unlockButton", "Unlock Button", [call("@missions/MISSIONS", "unlockMission")], (-180, -150),
               key="unlock.button", english="Unlock", german="Freischalten"),
        # Back to the list: back to the information screen would send the player here again.
        button("unlockBack", "Unlock Back Button", [back_to("MISSIONS")], (180, -150), key="common.back",
               english="Back", german="Zurück", color=QUIET),
    ], [{"type": "UNLOCK_MISSION", "fields": {"Text": "@unlockText"}}])


def no_coins():
    return screen("NOCOINS", [
        title("NoCoins", "nocoins.title", "Not enough gems", "Nicht genug Edelsteine"),
        value("noCoinsText", "NoCoins Text", (0, 70), (1000, 130), 30),
        button("rewardButton2", "NoCoins Video Button", [hq("fireRewardedVideo")], (-180, -150),
               key="rewards.watch", english="Watch video", german="Video ansehen", active=False),
        button("noCoinsBack", "NoCoins Back Button", [hq("backToPreviousState")], (180, -150), key="common.back",
               english="Back", german="Zurück", color=QUIET),
    ], [{"type": "NOCOINS", "fields": {"Text": "@noCoinsText"}}])


def max_level():
    return screen("MAXLEVELREACHED", [
        title("Max Level", "max.title", "Highest level", "Höchste Stufe"),
        label("Max Level Text", "max.text", "Your health is at level 10, the highest there is.",
              "Deine Gesundheit ist auf Stufe 10, der höchsten, die es gibt.", (0, 70), (1000, 100), 30),
        button("maxLevelBack", "Max Level Back Button", [hq("backToPreviousState")], (0, -150), key="common.back",
               english="Back", german="Zurück", color=QUIET),
    ])


def balances(prefix, money_id, iron_id):
    return [
        label(prefix + " Gems Label", "common.gems", "Gems", "Edelsteine", (-230, 185), (360, 40), 26, GREY),
        value(money_id, prefix + " Money", (-230, 135), (360, 56), 44),
        label(prefix + " Iron Label", "common.iron", "Iron", "Eisen", (230, 185), (360, 40), 26, GREY),
        value(iron_id, prefix + " Iron", (230, 135), (360, 56), 44),
    ]


def store():
    bar = {"id": "healthBar", "name": "Health Bar", "components": [
        rect((0, 20), (640, 30)), {"type": "Image", "fields": {"color": [0.14, 0.14, 0.17, 1], "raycastTarget": False}},
        {"type": "Slider", "fields": {"minValue": 0, "maxValue": 1}},
        {"type": "SliderRunTo1", "fields": {"speed": 0.6, "isHealth": True}},
        {"type": "RadialSliderFill", "fields": {"slider": "@healthBar/Slider", "image": "@healthFill/Image"}}],
        "children": [{"id": "healthFill", "name": "Health Fill", "components": [
            stretch(), {"type": "Image", "fields": {"color": RED, "fillAmount": 0, "raycastTarget": False}}]}]}
    return screen("STORE", [title("Store", "main.store", "Store", "Laden")] + balances("Store", "storeMoney", "storeIron") + [
        label("Health Label", "store.health", "Health", "Gesundheit", (0, 68), (640, 36), 24, GREY),
        bar,
        button("upgradeHealth", "Upgrade Health Button", [call("@store/STORE", "upgradeHealth")], (-120, -75),
               (400, 76), "store.upgrade", "Upgrade health", "Gesundheit verbessern", font=26),
        label("Price Label", "store.price", "Price", "Preis", (200, -50), (200, 30), 20, GREY),
        value("priceText", "Health Price", (200, -88), (200, 44), 34),
        # Records the store as the screen to return to after the reward.
        button("rewardButtonStore", "Store Video Button", [back_to("STORE"), hq("fireRewardedVideo")], (-180, -190),
               (340, 70),
               "store.watch", "Watch video +200", "Video ansehen +200", active=False, font=26),
        button("storeBack", "Store Back Button", [hq("backToLastState")], (180, -190), (340, 70), "common.back",
               "Back", "Zurück", QUIET),
    ], [{"type": "STORE", "fields": {"Money": "@storeMoney", "Iron": "@storeIron",
                                      "HealtUpdatePriceText": "@priceText", "HQMenu": "@menu"}}], id="store")


def character():
    return screen("CHARACTER_DETAILS", [title("Character", "main.character", "Character", "Charakter")] +
                  balances("Character", "charMoney", "charIron") + [
        button("hireSoldiers", "Hire Soldiers Button", [call("@character/CHARACTER_DETAILS", "infoBox")], (0, 30),
               (400, 76), "character.hire", "Hire soldiers", "Soldaten anheuern"),
        value("infoBoxText", "Info Box Text", (0, -70), (1000, 80), 26, GREY),
        button("characterBack", "Character Back Button", [hq("backToLastState")], (0, -190), (300, 70),
               "common.back", "Back", "Zurück", QUIET),
    ], [{"type": "CHARACTER_DETAILS", "fields": {"Money": "@charMoney", "Iron": "@charIron",
                                                  "InfoBoxText": "@infoBoxText"}}], id="character")


def reward():
    return screen("REWARD", [
        title("Reward", "reward.title", "Reward", "Belohnung"),
        label("Reward Text", "reward.text", "You earned 200 gems!", "Du hast 200 Edelsteine verdient!", (0, 60),
              (1000, 80), 40),
        button("rewardOk", "Reward OK Button", [hq("backToPreviousState")], (0, -120), (300, 90), "common.ok", "OK",
               "OK", font=40),
    ])


def level_loading():
    return screen("LEVEL_LOADING", [
        label("Level Caption", "loading.caption", "Loading the mission", "Die Mission wird geladen", (0, 60),
              (900, 50), 30),
        {"name": "Level Bar Back", "components": [rect((0, 0), (608, 32)), {"type": "Image", "fields": {
            "color": [0.14, 0.14, 0.17, 1], "raycastTarget": False}}]},
        {"id": "levelBar", "name": "Level Bar", "components": [rect((0, 0), (600, 24)), {"type": "Image", "fields": {
            "fillAmount": 0, "color": RED, "raycastTarget": False}}]},
        value("levelPercent", "Level Percent", (0, -50), (300, 40), 26, text="0%"),
    ], [{"type": "LEVEL_LOADING", "fields": {
        # The mission's level: point _scene at another catalogue scene to play the missions there.
        "fireInterstitial": True, "levelToLoad": "Level1", "progressBar": "@levelBar/Image",
        "progressBarText": "@levelPercent/Text", "_scene": "catalogue:Level1"}}])


def ads():
    return [
        {"name": "AdMobManager", "components": [{"type": "AdMobManager", "fields": {"isTesting": False}}]},
        {"name": "AdMobBannerTop", "components": [{"type": "AdMobBannerTop"}]},
        {"name": "AdMobBannerBottom", "components": [{"type": "AdMobBannerBottom"}]},
        {"name": "AdMobInterstitial", "components": [{"type": "AdMobInterstitial"}]},
        {"name": "RewardHandler", "components": [{"type": "RewardHandler", "fields": {
            "menuStateMachine": MENU, "GetRewardButton1": "@rewardButton1", "GetRewardButton2": "@rewardButton2",
            "GetRewardButtonStore": "@rewardButtonStore"}}]},
        {"name": "AdMobRewardedVideo", "components": [{"type": "AdMobRewardedVideo"}]},
    ]


def scene():
    screens = [language(), consent(), notice(), settings(), summary(), main(), missions(), mission_info(),
               unlock_mission(), no_coins(), max_level(), store(), character(), reward(), level_loading(),
               rewards_panel()]
    menu = {"id": "menu", "name": "Menu", "components": [
        {"type": "Canvas"},
        {"type": "MenuStateMachine", "fields": {"initialState": "LANGUAGE"}},
        {"type": "MenuManager", "fields": {"menuStateMachine": MENU, "debugMode": False}},
        {"type": "HQMenu", "fields": {"menuStateMachine": MENU, "debugMode": False, "RewardsPanel": "@rewardsPanel"}},
    ], "children": screens}
    entries = []
    for key, texts in STRINGS.items():
        for lang, text in texts.items():
            entries.append({"language": lang, "key": key, "text": text})
    for english, german in DYNAMIC_GERMAN.items():
        entries.append({"language": "German", "key": english, "text": german})
    return {
        "scene": "FlatMenu",
        "content": {"address": "FlatMenu", "labels": ["Scenes"]},
        "assets": {
            "sprite:ButtonDefault": {"color": [0.2, 0.21, 0.25, 1]},
            "sprite:ButtonSelected": {"color": [0.72, 0.1, 0.08, 1]},
        },
        "templates": TEMPLATES,
        "objects": [
            # First, so the string table is filled before any text asks it.
            {"name": "Localization", "components": [{"type": "LocalizationTable", "fields": {
                "defaultLanguage": "English", "entries": entries}}]},
            {"name": "Main Camera", "tag": "MainCamera", "components": [
                {"type": "Camera", "fields": {"backgroundColor": BACKDROP}}]},
        ] + ads() + [menu],
    }


def main_():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--out", default=os.path.join(here, "..", "..", "scenes", "FlatMenu.scene.json"))
    args = p.parse_args()
    doc = scene()
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(dump(doc) + "\n")


def dump(v, indent=0, width=118):
    """JSON as people read it: a value on one line when it fits, else one entry a line."""
    flat = json.dumps(v, ensure_ascii=False, separators=(", ", ": "))
    if len(flat) + indent <= width or not isinstance(v, (dict, list)) or not v:
        return flat
    pad = " " * (indent + 2)
    if isinstance(v, dict):
        items = [pad + json.dumps(k, ensure_ascii=False) + ": " + dump(x, indent + 2, width).lstrip()
                 for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + dump(x, indent + 2, width).lstrip() for x in v]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


if __name__ == "__main__":
    main_()
