#!/usr/bin/env python3
"""Writes scenes/VRMenu.scene.json, the VR front door: the consent screen, then the gaze main menu.

The menu is operated by looking: every control lies on a world-space canvas (or, for the flat-menu
sign, is a world object with a collider) in front of the player, who presses it by holding the view
centre on it. Controls come in two kinds so both gaze mechanisms are used: buttons pressed by the
EyeRaycaster (the indicator under the reticle fills, then the button is submitted) and GazeButtons
(their own ring fills, then their GazeClick runs). Change the layout here and run

    python3 game/frontend/make_vrmenu.py           # writes scenes/VRMenu.scene.json
    python3 game/frontend/make_vrmenu.py --angles  # prints where to look for each control

Layout: the player's eye is at (0, 1.6, 0) looking down +Z. The consent screen and the menu share
one canvas plane 4 m ahead; a canvas unit is 5 mm. Screens that follow one another never put a
control where the previous screen's control was pressed, so a held gaze never presses on by itself.
"""

import argparse
import json
import math
import os

EYE = (0.0, 1.6, 0.0)
PLANE_Z = 4.0
UNIT = 0.005  # metres per canvas unit
DWELL = 1.5  # seconds, both kinds of control

WHITE = [0.92, 0.92, 0.9, 1]
DIM = [0.62, 0.64, 0.68, 1]
RED = [0.72, 0.1, 0.08, 1]
PANEL = [0.05, 0.06, 0.08, 1]
BUTTON = [0.2, 0.07, 0.06, 1]
GAZE_BUTTON = [0.09, 0.16, 0.22, 1]
RING = [1, 1, 1, 0.28]

# Where each control sits on the canvas, units from its centre (x right, y up); also read by
# --angles and by the tests' gaze script.
CONTROLS = {}
CONSENT_Z = PLANE_Z - 0.05  # the consent screen, a little nearer than the menu


def rect(pos, size, **extra):
    f = {"anchoredPosition": list(pos), "sizeDelta": list(size)}
    f.update(extra)
    return {"type": "RectTransform", "fields": f}


def text(name, pos, size, words, font, color=WHITE, **obj):
    o = {"name": name, "components": [rect(pos, size), {"type": "Text", "fields": {
        "text": words, "fontSize": font, "color": color, "raycastTarget": False}}]}
    o.update(obj)
    return o


def label(words, size, font):
    return text(words + " Label", (0, 0), size, words, font)


def element(*conditions):
    f = {"condition%d" % (i + 1): c for i, c in enumerate(conditions)}
    return {"type": "MainMenuElement", "fields": f}


def eye_button(oid, name, pos, size, words, calls, font=30):
    """A button the EyeRaycaster presses: `calls` are (target, method, arg) bindings."""
    CONTROLS[name] = pos
    return {"id": oid, "name": name, "components": [
        rect(pos, size), {"type": "Image", "fields": {"color": BUTTON}},
        {"type": "Button", "fields": {"onClick": [binding(*c) for c in calls]}}],
        "children": [label(words, size, font)]}


def gaze_button(oid, name, pos, size, words, calls, font=30):
    """A GazeButton on a canvas: the gaze pointer's enter and exit start and stop it; its ring fills
    over the dwell; after its calls it stops itself, so one dwell is one press."""
    CONTROLS[name] = pos
    me = "@" + oid + "/GazeButton"
    return {"id": oid, "name": name, "components": [
        rect(pos, size), {"type": "Image", "fields": {"color": GAZE_BUTTON}},
        {"type": "EventTrigger", "fields": {
            "pointerEnter": [binding(me, "GazeOn")], "pointerExit": [binding(me, "GazeOff")]}},
        {"type": "GazeButton", "fields": {
            "imgCircle": "@" + oid + "Ring/Image", "totalTime": DWELL,
            "GazeClick": [binding(*c) for c in calls] + [binding(me, "GazeOff")]}}],
        "children": [
            {"id": oid + "Ring", "name": name + " Ring", "components": [
                rect((0, 0), size), {"type": "Image", "fields": {
                    "color": RING, "fillAmount": 0, "fillMethod": 2, "raycastTarget": False}}]},
            label(words, size, font)]}


def binding(target, method, arg=None):
    b = {"target": target, "method": method}
    if arg is not None:
        b["arg"] = arg
    return b


def screen(oid, name, conditions, children):
    return {"id": oid, "name": name, "active": False, "components": [rect((0, 0), (0, 0)), element(*conditions)],
            "children": children}


def canvas(oid, name, size, children, components=(), z=PLANE_Z, order=0):
    o = {"id": oid, "name": name, "position": [EYE[0], EYE[1], z], "scale": [UNIT, UNIT, UNIT],
         "components": [{"type": "Canvas", "fields": {"renderMode": 1, "sortingOrder": order}},
                        rect((0, 0), size)] + list(components),
         "children": [{"name": name + " Backdrop", "components": [
             # The backdrop stops the gaze: nothing behind a screen is pressed through it.
             rect((0, 0), size), {"type": "Image", "fields": {"color": PANEL}}]}] + children}
    return o


def consent():
    me = "@consent/Consent"
    first = {"id": "first", "name": "Localization", "components": [rect((0, 0), (0, 0))], "children": [
        text("Consent Title", (0, 170), (700, 60), "Before you play", 44),
        text("Consent Body", (0, 60), (640, 140),
             "Hollowmere is free and shows ads. If you live in the European Economic Area, the UK "
             "or Switzerland, tell us, and choose whether ads may be personalised for you.", 24, DIM),
        eye_button("europe", "Europe Button", (-170, -120), (300, 80), "I live in Europe", [(me, "europeMenu")]),
        eye_button("continue", "Continue Button", (170, -120), (300, 80), "Continue", [(me, "manageConsent")]),
    ]}
    choose = {"id": "choice", "name": "AdsChoose", "components": [rect((0, 0), (0, 0))], "children": [
        text("Choice Title", (0, 170), (700, 60), "May ads be personalised?", 40),
        text("Choice Body", (0, 85), (640, 110),
             "Personalised ads use data about this phone to pick ads for you; non-personalised ads "
             "do not. You can change this later from the menu.", 22, DIM),
        eye_button("npa", "Non-personalised Button", (-170, -35), (300, 90), "Non-personalised ads",
                   [(me, "setConsent", -1)], 26),
        eye_button("pa", "Personalised Button", (170, -35), (300, 90), "Personalised ads",
                   [(me, "setConsent", 1)], 26),
        gaze_button("adPolicy", "Ad Policy Link", (-170, -175), (300, 56), "How our ad partner uses data",
                    [(me, "admobGDPRPolicyRedirect")], 20),
        gaze_button("privacy", "Privacy Link", (170, -175), (300, 56), "Privacy policy", [(me, "privacyPolicy")], 20),
    ]}
    # A little nearer than the menu: reopened from the menu, it covers it.
    return canvas("consent", "Consent", (760, 480), [first, choose], z=CONSENT_Z, order=2,
                  components=[{"type": "Consent", "fields": {
                      "MainMenu": "@menu", "Localization": "@first", "AdsChoose": "@choice"}}])


QUALITY = ["Very Low", "Low", "Medium", "High", "Very High", "Ultra"]


def menu_canvas():
    graphic = "@qualityRow/MainMenuGraphic"
    vr = "@menuCanvas/MainMenuVRmode"
    move = "@menuCanvas/MainMenuMoveMode"
    quality = [eye_button("quality%d" % i, q + " Button", (-325 + 130 * i, -130), (120, 70), q,
                          [(graphic, "SetGraphicQualityLevel", i)], 20) for i, q in enumerate(QUALITY)]
    screens = [
        screen("startTitle", "Start Title", ["Start"], [
            text("Start Name", (0, 165), (700, 80), "HOLLOWMERE", 60, RED),
            text("Start Hint", (0, 100), (700, 40), "Look at a choice and hold your gaze on it", 24, DIM)]),
        {"id": "qualityRow", "name": "Quality Row", "active": False,
         "components": [rect((0, 0), (0, 0)), element("Graphic", "Start"),
                        {"type": "MainMenuGraphic", "fields": {"newState": "VRMode"}}],
         "children": quality},
        screen("graphicTitle", "Graphic Title", ["Graphic"], [
            text("Graphic Name", (0, 150), (700, 60), "Picture quality", 44),
            text("Graphic Hint", (0, 90), (700, 40), "Lower levels run smoother on older phones", 22, DIM)]),
        screen("vrScreen", "VR Mode Screen", ["VRMode"], [
            text("VR Name", (0, 150), (700, 60), "Play in the viewer?", 44),
            text("VR Hint", (0, 95), (700, 40), "VR on splits the view for a phone viewer in the level", 22, DIM),
            gaze_button("vrOn", "VR On Button", (-220, 10), (190, 100), "VR on", [(vr, "ChooseVRMode", 1)], 32),
            gaze_button("vrOff", "VR Off Button", (220, 10), (190, 100), "VR off", [(vr, "ChooseVRMode", 0)], 32),
            eye_button("vrBack", "VR Back Button", (0, -215), (160, 56), "Back", [(vr, "ChooseVRMode", 2)], 24)]),
        screen("moveScreen", "Move Mode Screen", ["MoveMode"], [
            text("Move Name", (0, 150), (700, 60), "How do you want to walk?", 44),
            eye_button("gazeMove", "Gaze Move Button", (-220, -130), (190, 80), "Look to walk",
                       [(move, "ChooseMoveMode", 1)], 26),
            eye_button("joyMove", "Joystick Move Button", (0, -130), (190, 80), "Gamepad",
                       [(move, "ChooseMoveMode", 2)], 26),
            eye_button("moveBack", "Move Back Button", (0, -215), (160, 56), "Back", [(move, "ChooseMoveMode", 0)], 24)]),
        {"id": "gazeScreen", "name": "Gaze Move Mode Screen", "active": False,
         "components": [rect((0, 0), (0, 0)), element("GazeMoveMode"),
                        {"type": "MainMenuGazeMoveMode", "fields": {"newState": "Speed"}}],
         "children": [
             text("Auto Name", (0, 150), (700, 60), "Walk forward by yourself?", 44),
             text("Auto Hint", (0, 95), (700, 40), "Or walk only while you look at the walk sign", 22, DIM),
             gaze_button("autoOn", "Auto Move On Button", (-150, 10), (190, 100), "Yes",
                         [("@gazeScreen/MainMenuGazeMoveMode", "gazeModeMove", 1)], 32),
             gaze_button("autoOff", "Auto Move Off Button", (150, 10), (190, 100), "No",
                         [("@gazeScreen/MainMenuGazeMoveMode", "gazeModeMove", 0)], 32)]},
        {"id": "joyScreen", "name": "Joystick Movement Screen", "active": False,
         "components": [rect((0, 0), (0, 0)), element("JoystickMovement"),
                        {"type": "MainMenuJoystickMovement", "fields": {"newState": "Speed"}}],
         "children": [
             text("Joystick Name", (0, 150), (700, 60), "Connect a gamepad", 44),
             text("Joystick Hint", (0, 95), (700, 40), "The left stick walks, the trigger shoots", 22, DIM),
             eye_button("joyOk", "Joystick Continue Button", (0, 10), (220, 90), "Continue",
                        [("@joyScreen/MainMenuJoystickMovement", "ProcceedWithJoystick")], 30)]},
        {"id": "speedScreen", "name": "Speed Screen", "active": False,
         "components": [rect((0, 0), (0, 0)), element("Speed"),
                        {"type": "MainMenuSpeed", "fields": {"newState": "Go"}}],
         "children": [text("Speed Name", (0, 150), (700, 60), "Walking speed", 44)] + [
             eye_button("speed%d" % level, words + " Button", (-220 + 220 * (level - 1), -130), (190, 80), words,
                        [("@speedScreen/MainMenuSpeed", "SpeedLevel", level)], 28)
             for level, words in [(1, "Slow"), (2, "Normal"), (3, "Fast")]]},
        {"id": "goScreen", "name": "Go Screen", "active": False,
         "components": [rect((0, 0), (0, 0)), element("Go"),
                        {"type": "MainMenuGo", "fields": {"newState": "Level"}}],
         "children": [
             text("Go Name", (0, 150), (700, 60), "Ready", 48),
             text("Go Hint", (0, 95), (700, 40), "The first night waits", 22, DIM),
             gaze_button("play", "Play Button", (0, 10), (220, 110), "Play", [("@goScreen/MainMenuGo", "LoadLevel")], 40),
             eye_button("again", "Start Over Button", (0, -215), (200, 56), "Start over",
                        [(vr, "ChooseVRMode", 2)], 24)]},
        {"id": "levelScreen", "name": "Level Loading Screen", "active": False,
         "components": [rect((0, 0), (0, 0)), element("Level"),
                        {"type": "LEVEL_LOADING", "fields": {
                            "fireInterstitial": False, "levelToLoad": "Level1", "progressBar": "@levelBar/Image",
                            "progressBarText": "@levelPercent/Text", "_scene": "catalogue:Level1"}}],
         "children": [
             text("Level Caption", (0, 60), (700, 50), "Loading the level", 36),
             {"name": "Level Bar Track", "components": [
                 rect((0, 0), (508, 32)), {"type": "Image", "fields": {"color": [0.14, 0.14, 0.17, 1], "raycastTarget": False}}]},
             {"id": "levelBar", "name": "Level Bar", "components": [
                 rect((0, 0), (500, 24)), {"type": "Image", "fields": {"fillAmount": 0, "color": RED, "raycastTarget": False}}]},
             text("Level Percent", (0, -50), (300, 40), "0%", 26, id="levelPercent")]},
    ]
    extras = [
        # Shown by the menu only to players who allowed personalised ads.
        eye_button("adSettings", "Ad Settings Button", (-330, 215), (120, 44), "Ad settings",
                   [("@menu/MainMenu", "consentSettings")], 18),
    ]
    # The countdown is a curtain over the choices of the start screen: drawn after them and hit
    # before them, it hides and guards them until the countdown ends and the menu hides it for
    # good. A later return to "Start" finds the choices uncovered: the way on.
    curtain = {"name": "Loading", "components": [
        rect((0, -130), (800, 130)), {"type": "Image", "fields": {"color": [0.05, 0.06, 0.08, 1]}},
        {"type": "Text", "fields": {"text": "5", "fontSize": 56, "color": WHITE, "raycastTarget": False}}],
        "children": [text("Countdown Caption", (0, 48), (400, 30), "Starting in", 22, DIM)]}
    c = canvas("menuCanvas", "Menu Canvas", (800, 500), extras + screens + [curtain], components=[
        {"type": "MainMenuVRmode"}, {"type": "MainMenuMoveMode"}])
    return c, [s["id"] for s in screens]


SIGN = (2.65, 1.6, 3.6)  # the flat-menu sign, world position, right of the menu


def flat_menu_sign():
    me = "@sign/GazeButton"
    return {"id": "sign", "name": "Flat Menu Sign", "active": False, "position": list(SIGN), "rotation": [0, 36, 0],
            "components": [
                {"type": "MeshRenderer", "fields": {"mesh": "mesh:Sign", "materials": ["material:Sign"]}},
                {"type": "BoxCollider", "fields": {"size": [0.9, 0.5, 0.08]}},
                element("Start", "Graphic"),
                {"type": "Helpers"},
                {"type": "EventTrigger", "fields": {
                    "pointerEnter": [binding(me, "GazeOn")], "pointerExit": [binding(me, "GazeOff")]}},
                {"type": "GazeButton", "fields": {
                    "imgCircle": "@signRing/Image", "totalTime": DWELL, "materialHover": True,
                    "inactiveMaterial": "material:Sign", "gazedAtMaterial": "material:SignLit",
                    "GazeClick": [binding("@sign/Helpers", "loadScene", "FlatMenu"), binding(me, "GazeOff")]}}],
            "children": [{"name": "Sign Face", "position": [0, 0, -0.05], "scale": [UNIT, UNIT, UNIT],
                          "components": [{"type": "Canvas", "fields": {"renderMode": 1, "sortingOrder": 1}},
                                         rect((0, 0), (170, 90))],
                          "children": [
                              {"id": "signRing", "name": "Sign Ring", "components": [
                                  rect((0, 0), (170, 90)), {"type": "Image", "fields": {
                                      "color": RING, "fillAmount": 0, "fillMethod": 2, "raycastTarget": False}}]},
                              text("Sign Label", (0, 0), (170, 90), "Flat menu", 24)]}]}


def camera():
    return {"id": "cam", "name": "Main Camera", "tag": "MainCamera", "position": list(EYE), "components": [
        {"type": "Camera", "fields": {"backgroundColor": [0.015, 0.02, 0.03, 1], "nearClipPlane": 0.05}},
        {"type": "GazePointer", "fields": {"maxDistance": 20, "reticleDistance": 2, "hoverScale": 1}}],
        "children": [{"name": "Reticle", "scale": [0.001, 0.001, 0.001], "components": [
            {"type": "Canvas", "fields": {"renderMode": 1, "sortingOrder": 10}}, rect((0, 0), (100, 100))],
            "children": [{"name": "Gaze Indicator", "components": [
                rect((0, 0), (100, 100)),
                {"type": "EyeRaycaster", "fields": {
                    "loadingTime": DWELL, "sliderIncrement": 0.1, "activeColor": [0.85, 0.15, 0.1, 1],
                    "curve": {"keys": [{"time": 0, "value": 0, "outTangent": 0.5},
                                       {"time": 1, "value": 1, "inTangent": 1.5}]}}}],
                "children": [
                    {"name": "IndicatorFill", "components": [
                        rect((0, 0), (100, 100), pivot=[0.5, 0.5]),
                        {"type": "RawImage", "fields": {"color": [1, 1, 1, 0], "raycastTarget": False}}]},
                    {"name": "Center", "components": [
                        rect((0, 0), (34, 34)),
                        {"type": "RawImage", "fields": {"color": [0.5, 0.5, 0.5, 1], "raycastTarget": False}}]}]}]}]}


def scene():
    menu_c, screen_ids = menu_canvas()
    elements = ["@" + i for i in screen_ids] + ["@sign"]
    menu = {"id": "menu", "name": "MainMenu", "active": False, "components": [
        {"type": "MainMenu", "fields": {"Consent": "@consent", "GDPRSettings": "@adSettings",
                                        "Elements": elements}}],
        "children": [
            menu_c, flat_menu_sign(),
            # The placements start with the menu, so every request made here already knows the answer.
            {"name": "AdMobBannerTop", "components": [{"type": "AdMobBannerTop"}]},
            {"name": "AdMobBannerBottom", "components": [{"type": "AdMobBannerBottom"}]},
            {"name": "AdMobInterstitial", "components": [{"type": "AdMobInterstitial"}]}]}
    return {
        "scene": "VRMenu",
        "content": {"address": "VRMenu", "labels": ["Scenes"]},
        "assets": {
            "mesh:Ground": {"shape": 3, "size": [60, 1, 60]},
            "mesh:Sign": {"shape": 0, "size": [0.9, 0.5, 0.08]},
            "material:Ground": {"color": [0.07, 0.08, 0.07, 1]},
            "material:Sign": {"color": [0.18, 0.2, 0.24, 1]},
            "material:SignLit": {"color": [0.3, 0.34, 0.4, 1], "emissionColor": [0.1, 0.12, 0.16, 1],
                                 "keywords": ["_EMISSION"]},
        },
        "objects": [
            camera(),
            {"name": "Environment", "components": [{"type": "RenderSettings", "fields": {
                "ambientLight": [0.22, 0.24, 0.3, 1], "fog": True, "fogColor": [0.015, 0.02, 0.03, 1],
                "fogMode": 2, "fogDensity": 0.04}}]},
            {"name": "Moon", "rotation": [40, -20, 0], "components": [
                {"type": "Light", "fields": {"type": 0, "intensity": 0.8, "color": [0.7, 0.75, 0.9, 1]}}]},
            {"name": "Ground", "components": [
                {"type": "MeshRenderer", "fields": {"mesh": "mesh:Ground", "materials": ["material:Ground"]}}]},
            {"name": "AdMobManager", "components": [{"type": "AdMobManager", "fields": {"isTesting": False}}]},
            consent(),
            menu,
        ],
    }


def look_at(world_point):
    """Head pose (pitch down, yaw right), degrees, that puts the view centre on a world point."""
    d = [world_point[i] - EYE[i] for i in range(3)]
    yaw = math.degrees(math.atan2(d[0], d[2]))
    pitch = -math.degrees(math.asin(d[1] / math.sqrt(sum(x * x for x in d))))
    return round(pitch, 2), round(yaw, 2)


def control_point(name):
    if name == "Flat Menu Sign":
        return SIGN
    x, y = CONTROLS[name]
    consent_controls = {"Europe Button", "Continue Button", "Non-personalised Button", "Personalised Button",
                        "Ad Policy Link", "Privacy Link"}
    return (EYE[0] + x * UNIT, EYE[1] + y * UNIT, CONSENT_Z if name in consent_controls else PLANE_Z)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(root, "scenes", "VRMenu.scene.json"))
    ap.add_argument("--angles", action="store_true", help="print the look angles of every control")
    args = ap.parse_args()
    doc = scene()
    if args.angles:
        for name in list(CONTROLS) + ["Flat Menu Sign"]:
            p, y = look_at(control_point(name))
            print("look %6.2f %7.2f 0   # %s" % (p, y, name))
        return
    with open(args.out, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
